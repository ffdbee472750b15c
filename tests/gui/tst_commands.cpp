// The main window's own commands driven through their buttons: Exit, Button1's POST test, appending
// a text file to Memo1 and "Help".
#include "app/dataNext.h"
#include "app/textShuffle.h"
#include "node/httpclient.h"
#include "node/posttest.h"
#include "testnodeprocess.h"
#include "testprogram.h"
#include "widgets/memo.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>

#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// initTestCase starts one node process that every test shares; init builds a fresh program and
// clears the node's record, so each test counts only the requests it caused.
class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exitEndsTheRunAndClosesTheLog();
    void button1PostsGetTimeToTheLocalNode();
    void button1WithNoNodeSaysLoginFailed();
    void openFileAppendsItsLinesEachTime();
    void openFileCancelledChangesNothing();
    void openFileThatCannotBeOpenedKeepsTheMemo();
    void openFileRefusesAFifoAtOnce();
    void help_data();
    void help();

private:
    TMemo *memo1() const { return m_app->find<TMemo>(u"Memo1"_s); }
    // Clicks the button with the given object name in the main window; the name must exist,
    // because the pointer is used without a check.
    void click(const QString &button) const { QTest::mouseClick(m_app->find<QAbstractButton>(button), Qt::LeftButton); }

    std::unique_ptr<TestNodeProcess> m_node;
    std::unique_ptr<TestProgram> m_app;
    // Holds the files the open-file tests create; each test uses its own file name.
    QTemporaryDir m_files;
};

void TestCommands::initTestCase()
{
    m_node = std::make_unique<TestNodeProcess>();
    QVERIFY2(m_node->start(), qPrintable(m_node->errorString()));
}

void TestCommands::init()
{
    m_app = std::make_unique<TestProgram>();
    m_node->clearRecord();
}

void TestCommands::cleanup()
{
    m_app.reset();
}

// Exit stops the message loop; freeing the program afterwards, as main() does, closes the log file.
void TestCommands::exitEndsTheRunAndClosesTheLog()
{
    // Builds its own program instead of using m_app, because the test has to run exec, free the
    // program itself and read the log from a directory it chose.
    CapturingSeams seams;
    QTemporaryDir logDir;
    auto program = std::make_unique<TProgram>(seams.messages(), seams.errors(), logDir.path());
    program->Show();
    program->DataNxt().InsLog(u"before exit"_s);
    auto *exit = TestProgram::findIn<QToolButton>(program->Form1(), u"ToolButton4"_s);
    // A zero-delay single shot, so the click happens inside the loop that exec starts below, which
    // is the loop Exit has to stop.
    QTimer::singleShot(0, exit, [exit] { QTest::mouseClick(exit, Qt::LeftButton); });
    // Should Exit not end the loop, this ends it and the test fails.
    QTimer guard;
    guard.setSingleShot(true);
    // The guard ends the loop with code 1, which makes the comparison with 0 below fail instead of
    // hanging the test.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);

    QCOMPARE(QCoreApplication::exec(), 0);
    program.reset();

    QVERIFY(seams.shown().isEmpty());
    // The log written by this program is "0.log" in the chosen directory.
    QFile log(QDir(logDir.path()).filePath(u"0.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // A UTF-8 byte order mark, then the logged line ending in CR LF.
    QCOMPARE(log.readAll(), QByteArray("\xEF\xBB\xBF" "before exit\r\n"));
}

void TestCommands::button1PostsGetTimeToTheLocalNode()
{
    QCOMPARE(LocalNodePostUrl(), u"http://127.0.0.1:6876/nxt"_s);
    m_app->program.Form1().SetPostTestUrl(m_node->baseUrl() + u"/nxt"_s);
    // A documentation-range address that nothing answers; the request recorded at the test node
    // shows that Button1 does not use myHttp.
    m_app->program.DataNxt().myHttp = u"http://192.0.2.1:6876/nxt?"_s; // the settings play no part
    memo1()->setPlainText(u"before"_s);

    click(u"Button1"_s);

    const QList<QJsonObject> requests = m_node->recordedRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0][u"method"_s].toString(), u"POST"_s);
    QCOMPARE(requests[0][u"path"_s].toString(), u"/nxt"_s);
    // No query string: the parameters travel in the form-encoded body.
    QCOMPARE(requests[0][u"query"_s].toString(), QString());
    QCOMPARE(requests[0][u"body"_s].toString(), u"requestType=getTime"_s);
    QCOMPARE(requests[0][u"headers"_s][u"Content-Type"_s].toString(), u"application/x-www-form-urlencoded"_s);

    const QStringList shown = m_app->seams.messageTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].startsWith(u"{\"time\":"_s), qPrintable(shown[0]));
    // The reply is shown once as a message and added to Memo1 as a new line after the text already
    // there.
    QCOMPARE(memo1()->toPlainText(), u"before\n"_s + shown[0]);
    QVERIFY(m_app->seams.errorTexts().isEmpty());

    // The content type stays on the shared client for every later request.
    HttpClient &http = *m_app->program.DataNxt().IdHTTP1;
    QCOMPARE(http.Request.ContentType, u"application/x-www-form-urlencoded"_s);
    http.Get(m_node->baseUrl() + u"/nxt?requestType=getState"_s);
    QCOMPARE(m_node->recordedRequests().last()[u"headers"_s][u"Content-Type"_s].toString(),
             u"application/x-www-form-urlencoded"_s);
}

void TestCommands::button1WithNoNodeSaysLoginFailed()
{
    // A port where nothing listens any more.
    TestNodeProcess gone;
    QVERIFY2(gone.start(), qPrintable(gone.errorString()));
    const QString url = gone.baseUrl() + u"/nxt"_s;
    gone.stop();
    m_app->program.Form1().SetPostTestUrl(url);
    memo1()->setPlainText(u"before"_s);

    click(u"Button1"_s);

    // The failure text and then an empty message, in that order; no error goes through the error
    // seam.
    QCOMPARE(m_app->seams.messageTexts(), (QStringList{u"登陆失败"_s, QString()}));
    QVERIFY(m_app->seams.errorTexts().isEmpty());
    // Memo1 still receives a new line, with no reply text after it.
    QCOMPARE(memo1()->toPlainText(), u"before\n"_s);
    QCOMPARE(m_app->program.DataNxt().IdHTTP1->Request.ContentType, u"application/x-www-form-urlencoded"_s);
}

void TestCommands::openFileAppendsItsLinesEachTime()
{
    const QString path = m_files.filePath(u"lines.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A byte order mark, a CR LF and an LF line end, a UTF-8 euro sign and a byte 0xFF that is not
    // valid UTF-8.
    file.write("\xEF\xBB\xBF" "first\r\n**second \xE2\x82\xAC\nbad \xFF byte\r\n");
    file.close();
    QString filter;
    // The stub records the filter it was given and returns the path, as if the user had chosen
    // that file.
    m_app->program.Form1().SetFileChooser([&](const QString &asked) {
        filter = asked;
        return std::optional<QString>(path);
    });
    memo1()->setPlainText(u"kept"_s);

    click(u"cmdOpenfile"_s);
    click(u"cmdOpenfile"_s);

    QCOMPARE(filter, u"Text Files (*.txt)"_s);
    // The mark is dropped, both kinds of line end split lines, and the invalid byte becomes
    // U+FFFD.
    const QString lines = u"first\n**second \u20ac\nbad \ufffd byte"_s;
    // Each click appends every line after what Memo1 already holds, so two clicks give the lines
    // twice after "kept".
    QCOMPARE(memo1()->toPlainText(), u"kept\n"_s + lines + u'\n' + lines);
    QVERIFY(m_app->seams.shown().isEmpty());
}

void TestCommands::openFileCancelledChangesNothing()
{
    // An empty optional stands for a cancelled chooser.
    m_app->program.Form1().SetFileChooser([](const QString &) { return std::optional<QString>(); });
    memo1()->setPlainText(u"kept"_s);
    click(u"cmdOpenfile"_s);
    QCOMPARE(memo1()->toPlainText(), u"kept"_s);
    QVERIFY(m_app->seams.shown().isEmpty());
}

void TestCommands::openFileThatCannotBeOpenedKeepsTheMemo()
{
    const QString path = m_files.filePath(u"typed but missing.txt"_s);
    m_app->program.Form1().SetFileChooser([&](const QString &) { return std::optional<QString>(path); });
    memo1()->setPlainText(u"kept"_s);

    click(u"cmdOpenfile"_s);

    QCOMPARE(memo1()->toPlainText(), u"kept"_s);
    const QStringList errors = m_app->seams.errorTexts();
    QCOMPARE(errors.size(), 1);
    // Only the start of the error is compared: the quoted path and a colon; the system's reason
    // that follows is not checked.
    QVERIFY2(errors[0].startsWith(u"Cannot open the file \""_s + path + u"\": "_s), qPrintable(errors[0]));
}

// A FIFO that nobody writes to would hold the window until someone did: it is refused unread.
void TestCommands::openFileRefusesAFifoAtOnce()
{
    const QString path = m_files.filePath(u"pipe.txt"_s);
    // Creates a named pipe, readable and writable by its owner only; the test needs a POSIX
    // system.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    m_app->program.Form1().SetFileChooser([&](const QString &) { return std::optional<QString>(path); });
    memo1()->setPlainText(u"kept"_s);

    click(u"cmdOpenfile"_s);

    QCOMPARE(memo1()->toPlainText(), u"kept"_s);
    QCOMPARE(m_app->seams.errorTexts(),
             QStringList{u"Cannot read \"%1\" as a text file: it is a FIFO, not a regular file"_s.arg(path)});
}

void TestCommands::help_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("joined");

    // Each row gives Memo1's text and the prefix the command is expected to build from it; a memo
    // with no line starting "**", or an empty one, gives an empty prefix.
    QTest::newRow("two marked lines, no pass") << u"**ab\n**cd"_s << u"**ab**cd"_s;
    QTest::newRow("four marked lines, three passes") << u"**ab\n**cd\n**ef\n**g"_s << u"**ef**cd**ab"_s;
    QTest::newRow("an unmarked line between") << u"**a\nx\n**b\n**c\n**d"_s << u"*c**b**a*"_s;
    QTest::newRow("third line without a fourth") << u"**a\n*b\n**b\n**c"_s << u"**a**b"_s;
    QTest::newRow("no marked lines") << u"a\n*\n *"_s << QString();
    QTest::newRow("empty memo") << QString() << QString();
}

void TestCommands::help()
{
    QFETCH(QString, memo);
    QFETCH(QString, joined);
    memo1()->setPlainText(memo);

    click(u"ToolButton12"_s);

    // Help replaces all of Memo1 with a single line.
    QCOMPARE(memo1()->document()->blockCount(), 1);
    // The expected text is built with the same StringAddNum call, so this checks how the command
    // combines the prefix with its result, not StringAddNum itself.
    QCOMPARE(memo1()->toPlainText(), joined + StringAddNum(joined, 120, 2));
    QVERIFY(m_app->seams.shown().isEmpty());
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
