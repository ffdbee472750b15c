// Reading a text file into lines: UTF-8 with replacement characters, the three line breaks, and a
// clear failure for a file that cannot be opened.
#include "app/textFileLines.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestTextFileLines : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void fileThatCannotBeOpened();
    void folderIsNoTextFile();
};

void TestTextFileLines::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("CR alone") << QByteArray("a\rb") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("no break at the end") << QByteArray("a\nb") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("blank lines kept") << QByteArray("\n\na\n\n") << QStringList{{}, {}, u"a"_s, {}};
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF" "a") << QStringList{u"a"_s};
    QTest::newRow("UTF-8 letters") << QByteArray("\xE2\x82\xAC \xC3\xA9") << QStringList{u"\u20ac \u00e9"_s};
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("a\xFF\xFE" "b\n\xE9t\xE9") << QStringList{u"a\ufffd\ufffdb"_s, u"\ufffdt\ufffd"_s};
    QTest::newRow("cut sequence at the end, a mark per byte") << QByteArray("a\xE2\x82") << QStringList{u"a\ufffd\ufffd"_s};
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QStringList{u"a\u0000b"_s};
}

void TestTextFileLines::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"text.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const TextFileLines read = ReadTextFileLines(path);
    QCOMPARE(read.lines, lines);
    QCOMPARE(read.failure, QString());
}

void TestTextFileLines::fileThatCannotBeOpened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing.txt"_s);
    const TextFileLines read = ReadTextFileLines(path);
    QVERIFY(read.lines.isEmpty());
    QVERIFY2(read.failure.startsWith(u"Cannot open the file \""_s + path + u"\": "_s), qPrintable(read.failure));
}

void TestTextFileLines::folderIsNoTextFile()
{
    QTemporaryDir dir;
    const TextFileLines read = ReadTextFileLines(dir.path());
    QVERIFY(read.lines.isEmpty());
    QVERIFY2(!read.failure.isEmpty(), "a folder read as an empty file");
}

QTEST_APPLESS_MAIN(TestTextFileLines)
#include "tst_textfilelines.moc"
