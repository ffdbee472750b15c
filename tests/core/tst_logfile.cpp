#include "app/dataNext.h"
#include "node/error.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

} // namespace

class TestLogFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void linesAreUtf8WithBomAndCrLf();
    void noLineNoFile();
    void nameIsFixedAtTheFirstLine();
    void newRunEmptiesTheFile();
    void uncreatableFileRaisesAndIsTriedAgain();
    void failedWriteRaises();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLogFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLogFile::linesAreUtf8WithBomAndCrLf()
{
    TDataNxt data{m_dir->path()};
    data.InsLog(u"3 setting ok"_s);
    data.InsLog(u"开手牌 ok"_s);
    data.InsLog(u"first\r\nsecond"_s);
    data.InsLog(QString());
    // Written through: complete while the run is still going.
    QCOMPARE(readAll(m_dir->filePath(u"0.log"_s)),
             kBom + "3 setting ok\r\n" + u"开手牌 ok"_s.toUtf8() + "\r\nfirst\r\nsecond\r\n\r\n");
}

void TestLogFile::noLineNoFile()
{
    QFile old(m_dir->filePath(u"0.log"_s));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier run\r\n");
    old.close();
    { TDataNxt data{m_dir->path()}; }
    QCOMPARE(readAll(old.fileName()), QByteArray("earlier run\r\n"));
}

void TestLogFile::nameIsFixedAtTheFirstLine()
{
    TDataNxt data{m_dir->path()};
    data.nLog = 3;
    data.InsLog(u"3 setting ok"_s);
    data.nLog = 5;
    data.InsLog(u"5 setting ok"_s);
    QCOMPARE(readAll(m_dir->filePath(u"3.log"_s)), kBom + "3 setting ok\r\n5 setting ok\r\n");
    QVERIFY(!QFile::exists(m_dir->filePath(u"5.log"_s)));
}

void TestLogFile::newRunEmptiesTheFile()
{
    {
        TDataNxt first{m_dir->path()};
        first.InsLog(u"one"_s);
        first.InsLog(u"two"_s);
    }
    TDataNxt second{m_dir->path()};
    second.InsLog(u"three"_s);
    QCOMPARE(readAll(m_dir->filePath(u"0.log"_s)), kBom + "three\r\n");
}

void TestLogFile::uncreatableFileRaisesAndIsTriedAgain()
{
    const QString path = m_dir->filePath(u"0.log"_s);
    QVERIFY(QDir().mkdir(path));
    TDataNxt data{m_dir->path()};
    try {
        data.InsLog(u"lost"_s);
        QFAIL("no EFileError");
    } catch (const EFileError &e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QVERIFY(!data.LogStream);

    QVERIFY(QDir().rmdir(path));
    data.InsLog(u"kept"_s);
    QCOMPARE(readAll(path), kBom + "kept\r\n");
}

void TestLogFile::failedWriteRaises()
{
    if (!QFile::exists(u"/dev/full"_s))
        QSKIP("needs /dev/full");
    QVERIFY(QFile::link(u"/dev/full"_s, m_dir->filePath(u"0.log"_s)));
    TDataNxt data{m_dir->path()};
    QVERIFY_THROWS_EXCEPTION(EFileError, data.InsLog(u"no room"_s));
    QVERIFY(!data.LogStream);
}

QTEST_APPLESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
