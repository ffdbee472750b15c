/*
 * Tests the log file that TDataNxt writes through InsLog, in a fresh temporary folder for each
 * test. Each line is written as UTF-8 ending in CR LF, the file starts with a BOM, and its name
 * comes from nLog at the first line. A new run's first line empties the file, the file is
 * owner-only, and a second running copy cannot take a file already held. After a failed write the
 * file holds only whole lines. Failures raise EFileError with text naming the file; afterwards
 * LogStream is null and the next InsLog tries again. Some tests use /dev/full, a small tmpfs or a
 * file size limit from filefaults.h.
 */
#include "app/dataNext.h"
#include "app/logwriter.h"
#include "node/error.h"

#include "filefaults.h"

#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file also fails any
// comparison with expected content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The UTF-8 byte order mark, which each log file written here starts with.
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
    void fileIsReadableByItsOwnerOnly();
    void fileHeldByAnotherProgramIsLeftAlone();
    void failedLineLeavesOnlyWholeLines_data();
    void failedLineLeavesOnlyWholeLines();

private:
    // Held by pointer so that init can replace it with a new folder for every test; the old one is
    // removed when it is replaced.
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
    // An embedded CR LF is kept as is, and an empty line still gets its own CR LF.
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
    // Changing nLog after the first line does not move the log to another file.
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
    // The new run's first line empties the file the earlier run left.
    TDataNxt second{m_dir->path()};
    second.InsLog(u"three"_s);
    QCOMPARE(readAll(m_dir->filePath(u"0.log"_s)), kBom + "three\r\n");
}

void TestLogFile::uncreatableFileRaisesAndIsTriedAgain()
{
    const QString path = m_dir->filePath(u"0.log"_s);
    // A folder at the log's path makes creating the file fail.
    QVERIFY(QDir().mkdir(path));
    TDataNxt data{m_dir->path()};
    try {
        data.InsLog(u"lost"_s);
        QFAIL("no EFileError");
    } catch (const EFileError &e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    // A null LogStream after the failure is what lets the next InsLog try again.
    QVERIFY(!data.LogStream);

    QVERIFY(QDir().rmdir(path));
    data.InsLog(u"kept"_s);
    QCOMPARE(readAll(path), kBom + "kept\r\n");
}

void TestLogFile::failedWriteRaises()
{
    if (!QFile::exists(u"/dev/full"_s))
        QSKIP("needs /dev/full");
    // Opening the link succeeds, but writing fails with "No space left on device".
    QVERIFY(QFile::link(u"/dev/full"_s, m_dir->filePath(u"0.log"_s)));
    TDataNxt data{m_dir->path()};
    try {
        data.InsLog(u"no room"_s);
        QFAIL("no EFileError");
    } catch (const EFileError &e) {
        QVERIFY2(e.message().endsWith(u": No space left on device"_s), qPrintable(e.message()));
    }
    QVERIFY(!data.LogStream);
}

void TestLogFile::fileIsReadableByItsOwnerOnly()
{
    // A umask of 0 means any mode narrower than 0644 below comes from the code, not from the
    // process mask; the guard restores the mask afterwards.
    const mode_t umaskBefore = ::umask(0);
    const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    const auto modeOf = [](const QString &path) {
        struct stat status {};
        // Returns 07777 when stat fails, so the comparison fails too.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 07777;
    };
    TDataNxt fresh{m_dir->path()};
    fresh.InsLog(u"new"_s);
    QCOMPARE(modeOf(m_dir->filePath(u"0.log"_s)), mode_t(0600));

    // An earlier run's file that anyone may read is emptied and made private.
    QFile old(m_dir->filePath(u"4.log"_s));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("1 {\"transaction\":\"1\"}\r\n");
    old.close();
    // That is 0644, readable by group and others.
    QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    TDataNxt again{m_dir->path()};
    again.nLog = 4;
    again.InsLog(u"4 setting ok"_s);
    QCOMPARE(modeOf(old.fileName()), mode_t(0600));
    QCOMPARE(readAll(old.fileName()), kBom + "4 setting ok\r\n");
}

// Two programs in one folder with the same log number: the second one's lines, the profile line
// included, fail with a text that names the file and the way out, and the first one's file stays
// whole. Another log number works at once, and the file is free again once the first has ended.
void TestLogFile::fileHeldByAnotherProgramIsLeftAlone()
{
    const QString path = m_dir->filePath(u"0.log"_s);
    auto first = std::make_unique<TDataNxt>(m_dir->path());
    first->InsLog(u"1 {\"transaction\":\"11\"}"_s);
    TDataNxt second{m_dir->path()};
    // Done twice to show that a refusal changes nothing and repeats the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            second.InsLog(u"0 setting ok"_s);
            QFAIL("no EFileError");
        } catch (const EFileError &e) {
            QCOMPARE(e.message(), u"The log file \"%1\" is in use by another running copy of this program: nothing is "
                                  u"written to it and no order is placed. Choose another log number (a node profile "
                                  u"in the settings) and try again."_s.arg(path));
        }
        // ClaimLog refuses on its own too, without a line being written.
        QVERIFY_THROWS_EXCEPTION(EFileError, second.ClaimLog());
        QVERIFY(!second.LogStream);
    }
    first->InsLog(u"2 {\"transaction\":\"12\"}"_s);
    QCOMPARE(readAll(path), kBom + "1 {\"transaction\":\"11\"}\r\n2 {\"transaction\":\"12\"}\r\n");

    TDataNxt third{m_dir->path()};
    third.nLog = 3;
    third.InsLog(u"3 setting ok"_s);
    QCOMPARE(readAll(m_dir->filePath(u"3.log"_s)), kBom + "3 setting ok\r\n");

    // Once the first program's object is destroyed, the file is free for the second.
    first.reset();
    second.InsLog(u"after"_s);
    QCOMPARE(readAll(path), kBom + "after\r\n");
}

void TestLogFile::failedLineLeavesOnlyWholeLines_data()
{
    QTest::addColumn<bool>("diskFull"); // a tiny tmpfs, else a file size limit on this process
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << true << u"No space left on device"_s;
    QTest::newRow("file size limit") << false << u"File too large"_s;
}

// Lines of 100 bytes until the 41st no longer fits (a part of it does): the file keeps the 40
// whole lines, the error names the system's reason, and once there is room again the next line
// starts on a line of its own.
void TestLogFile::failedLineLeavesOnlyWholeLines()
{
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    std::unique_ptr<TinyFilesystem> disk;
    std::unique_ptr<FileSizeLimit> limit;
    QString dir = m_dir->path();
    if (diskFull) {
        // Two 4096-byte pages; the filler takes one of them.
        disk = std::make_unique<TinyFilesystem>(2 * 4096);
        if (!disk->isMounted())
            QSKIP(qPrintable(disk->errorString()));
        dir = disk->path();
        QFile filler(disk->filePath(u"filler"_s)); // one of the two pages: the log gets the other
        QVERIFY(filler.open(QIODevice::WriteOnly));
        QCOMPARE(filler.write(QByteArray(4096, 'f')), 4096);
    } else {
        // 3 BOM bytes + 40 × 100 = 4003 bytes fit under 4050; a 41st line would reach 4103, which
        // is over this limit and over the log's single page on the tmpfs.
        limit = std::make_unique<FileSizeLimit>(4050);
        QVERIFY(limit->isSet());
    }
    const QString path = QDir(dir).filePath(u"0.log"_s);
    // 98 characters plus CR LF make 100 bytes per line.
    const QString line(98, u'x');
    TDataNxt data{dir};
    int written = 0;
    QString error;
    // written also counts the attempt that failed, so 40 whole lines show up as written - 1.
    for (; written < 100 && error.isEmpty(); ++written) {
        try {
            data.InsLog(line);
        } catch (const EFileError &e) {
            error = e.message();
        }
    }
    QCOMPARE(written - 1, 40);
    QCOMPARE(error, u"Cannot write to the log file \"%1\": %2"_s.arg(path, reason));
    QCOMPARE(QFileInfo(path).size(), 3 + 40 * 100);
    // While there is still no room, a further line fails and adds nothing.
    QVERIFY_THROWS_EXCEPTION(EFileError, data.InsLog(line));
    QCOMPARE(QFileInfo(path).size(), 3 + 40 * 100);

    if (diskFull)
        QVERIFY(QFile::remove(disk->filePath(u"filler"_s)));
    // Lifts the file size limit; in the disk-full row the pointer is null and reset does nothing.
    limit.reset();
    data.InsLog(u"after"_s);
    const QByteArray text = readAll(path);
    // The 7 extra bytes are "after" (5) plus CR LF (2).
    QCOMPARE(text.size(), 3 + 40 * 100 + 7);
    QVERIFY(text.endsWith(QByteArray(line.toLatin1() + "\r\nafter\r\n")));
}

QTEST_APPLESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
