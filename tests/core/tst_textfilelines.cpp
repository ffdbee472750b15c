// Reading a text file into lines: UTF-8 with replacement characters, the three line breaks, and a
// clear failure for a file that cannot be opened.
#include "app/textFileLines.h"

#include <QtTest>

#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The cases cover decoding and line splitting, failures to open, non-regular files that must be
// refused without waiting, and the size limit from both sides.
class TestTextFileLines : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void fileThatCannotBeOpened();
    void folderIsNoTextFile();
    void refusedAtOnce_data();
    void refusedAtOnce();
    void largestFileIsRead();
};

void TestTextFileLines::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{u"a"_s, u"b"_s};
    // A lone CR counts as a line break of its own, so "a\rb" yields two lines, just as "a\nb"
    // does.
    QTest::newRow("CR alone") << QByteArray("a\rb") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("no break at the end") << QByteArray("a\nb") << QStringList{u"a"_s, u"b"_s};
    // Empty lines between breaks are kept as empty strings, but the final break only ends the last
    // line. "\n\na\n\n" gives four lines, not five.
    QTest::newRow("blank lines kept") << QByteArray("\n\na\n\n") << QStringList{{}, {}, u"a"_s, {}};
    QTest::newRow("empty file") << QByteArray() << QStringList();
    // The three bytes EF BB BF at the very start are dropped and not turned into a character.
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF" "a") << QStringList{u"a"_s};
    QTest::newRow("UTF-8 letters") << QByteArray("\xE2\x82\xAC \xC3\xA9") << QStringList{u"\u20ac \u00e9"_s};
    // Each byte that is not valid UTF-8 becomes its own U+FFFD. The two bytes FF FE give two
    // marks, and each lone E9 gives one.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("a\xFF\xFE" "b\n\xE9t\xE9") << QStringList{u"a\ufffd\ufffdb"_s, u"\ufffdt\ufffd"_s};
    // A multi-byte sequence cut off by the end of the file gives one replacement mark per leftover
    // byte, here two for E2 82.
    QTest::newRow("cut sequence at the end, a mark per byte") << QByteArray("a\xE2\x82") << QStringList{u"a\ufffd\ufffd"_s};
    // The length 3 is passed because a plain C-string constructor would stop at the NUL. The NUL
    // must come through as a character and not end the line.
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QStringList{u"a\u0000b"_s};
}

void TestTextFileLines::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    // Each row writes into its own temporary folder, which is removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"text.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file is closed before it is read, so all of its bytes are on disk when ReadTextFileLines
    // opens it by path.
    file.close();

    const TextFileLines read = ReadTextFileLines(path);
    QCOMPARE(read.lines, lines);
    // Success is signalled by an empty failure text, with no separate flag.
    QCOMPARE(read.failure, QString());
}

void TestTextFileLines::fileThatCannotBeOpened()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing.txt"_s);
    const TextFileLines read = ReadTextFileLines(path);
    QVERIFY(read.lines.isEmpty());
    // Only the start of the message is fixed: the quoted path followed by ": ". The reason after
    // it is left free.
    QVERIFY2(read.failure.startsWith(u"Cannot open the file \""_s + path + u"\": "_s), qPrintable(read.failure));
}

void TestTextFileLines::folderIsNoTextFile()
{
    QTemporaryDir dir;
    const TextFileLines read = ReadTextFileLines(dir.path());
    QVERIFY(read.lines.isEmpty());
    // A folder must be reported as a failure, never read as a file with no lines.
    QVERIFY2(!read.failure.isEmpty(), "a folder read as an empty file");
}

void TestTextFileLines::refusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    // The expected message is this fixed prefix with the path in quotes, followed by the reason.
    QTest::addColumn<QString>("reason"); // after "Cannot read \"PATH\" as a text file: "
    QTest::newRow("FIFO without a writer") << u"fifo"_s << u"it is a FIFO, not a regular file"_s;
    QTest::newRow("/dev/zero, which never ends") << u"/dev/zero"_s << u"it is a character device, not a regular file"_s;
    QTest::newRow("folder") << u"folder"_s << u"it is a folder, not a regular file"_s;
    // 65 * 1024 * 1024 is 68157440 bytes, and the same number must appear in the reason.
    QTest::newRow("sparse file of 65 MiB")
        << u"sparse %1"_s.arg(65 * 1024 * 1024) << u"it is larger than 64 MiB (%1 bytes)"_s.arg(65 * 1024 * 1024);
    // One byte past kMaxTextFileBytes is already refused, so the limit admits files of exactly
    // that size, as largestFileIsRead checks.
    QTest::newRow("a byte over 64 MiB")
        << u"sparse %1"_s.arg(kMaxTextFileBytes + 1) << u"it is larger than 64 MiB (%1 bytes)"_s.arg(kMaxTextFileBytes + 1);
}

// Nothing is read from what is not a regular text file of at most 64 MiB, and nothing waits for it.
void TestTextFileLines::refusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // For "/dev/zero" the path made here is replaced further down by the device path itself.
    QString path = dir.filePath(kind);
    if (kind == u"fifo"_s) {
        // A FIFO with no writer would block any reader that opens it first, so the type must be
        // checked before the file is opened.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind.startsWith(u"sparse "_s)) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Growing the file by resize writes no blocks. The size can only be known from the file's
        // metadata, and reading that much would be slow.
        QVERIFY(file.resize(kind.section(u' ', 1).toLongLong())); // a hole: no block written
    } else if (kind == u"folder"_s) {
        QVERIFY(QDir(dir.path()).mkdir(kind));
    } else {
        // "/dev/zero" is used as it stands: a character device that never reaches its end.
        path = kind;
    }

    // Reading on a separate thread lets the test notice a read that blocks, instead of hanging
    // itself.
    std::future<TextFileLines> reading = std::async(std::launch::async, [path] { return ReadTextFileLines(path); });
    // Ten seconds is the limit for being refused "at once". A read still running after that counts
    // as waiting.
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Give the blocked open its writer, so the test can end.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        // The async task has to finish before QFAIL leaves, because the future from std::async
        // would otherwise block when it is destroyed.
        reading.wait();
        QFAIL("the read waited");
    }
    const TextFileLines read = reading.get();
    QVERIFY(read.lines.isEmpty());
    // The whole message is compared, so the prefix, the quoted path and the reason must all match
    // exactly.
    QCOMPARE(read.failure, u"Cannot read \"%1\" as a text file: "_s.arg(path) + reason);
}

// 64 MiB is within the limit: a file of that size is read, its one long line whole.
void TestTextFileLines::largestFileIsRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"largest.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // After the resize there are kMaxTextFileBytes - 1 zero bytes, and the newline at that offset
    // makes the file exactly kMaxTextFileBytes long.
    QVERIFY(file.resize(kMaxTextFileBytes - 1));
    QVERIFY(file.seek(kMaxTextFileBytes - 1));
    QVERIFY(file.putChar('\n'));
    file.close();
    const TextFileLines read = ReadTextFileLines(path);
    QCOMPARE(read.failure, QString());
    QCOMPARE(read.lines.size(), 1);
    // The zero bytes are kept as NUL characters and the final break is dropped, so the one line is
    // one character shorter than the file.
    QCOMPARE(read.lines[0].size(), kMaxTextFileBytes - 1);
}

QTEST_APPLESS_MAIN(TestTextFileLines)
#include "tst_textfilelines.moc"
