// Every command that talks to the node against every way a node can fail, through the real
// buttons: each cell shows a clear message or error, leaves the grids as they were, and the same
// command works again once the node is healthy. The whole matrix is printed for the record.
// The signed commands (and the trades) then walk success, a refusal, a failed GET and replies that
// quote the phrase back with the secret phrase set: it reaches the node and nothing a user or a
// log could read. Hostile typed text last: each edit
// that reaches a request, with the characters that break queries, reaches the node as typed, or
// the user is told and the node acts on nothing.
#include "daytimeclock.h"
#include "demoids.h"
#include "dialogs/issueAsset.h"
#include "dialogs/placeorder.h"
#include "dialogs/transfer.h"
#include "app/setting.h"
#include "marketviews.h"
#include "node/httpclient.h"
#include "node/nxtthread.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QTemporaryFile>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Every read time-out of the program (30 s, fixed for the node client object and the issue
// command) is cut to this; the slow node answers well after it.
constexpr auto kReadTimeout = 300ms;
constexpr int kSlowReplyMs = 2500;

const QStringList kFaults{u"down"_s,   u"close"_s, u"delay"_s, u"reset"_s,  u"http500"_s, u"nonjson"_s,
                          u"array"_s,  u"types"_s, u"huge"_s,  u"empty"_s,  u"marker"_s};

const QStringList kCommands{u"Get Assetids"_s,       u"Refresh Ask"_s,        u"Refresh Bid"_s,
                            u"Cancel Ask"_s,         u"Trades"_s,             u"Trades with accounts"_s,
                            u"Transactions"_s,       u"Place Order at once"_s, u"Place Order timed"_s,
                            u"Issue Asset"_s,        u"Answer-Transfer"_s,    u"Button1 (POST)"_s,
                            u"network time"_s};

// Calls seen for each event of one type that reaches watched.
class EventCounter final : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type, std::function<void()> seen)
        : m_type(type), m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_seen();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

QString shortText(QString text, int length)
{
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    return text.size() > length ? text.left(length) + u"…"_s : text;
}

// command -> fault -> outcome, for the printed matrix.
QMap<QString, QMap<QString, QString>> &matrix()
{
    static QMap<QString, QMap<QString, QString>> cells;
    return cells;
}

} // namespace

class TestFaultMatrix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void commandSurvivesFault_data();
    void commandSurvivesFault();
    void nodeSilentMidLoopKeepsRowsAndEndsAtTheTimeOut();
    void tricklingNodeEndsTheCommandAtTheWholeRequestLimit();
    void longReplyIsCutInTheMemo_data();
    void longReplyIsCutInTheMemo();
    void closeAskedForDuringAWaitClosesAfterTheCommand();
    void secretPhraseOnlyInTheRequest();
    void typedTextReachesTheNodeAsTyped_data();
    void typedTextReachesTheNodeAsTyped();

private:
    // Points every road to the node (views, placements, POST test, time source) at base.
    void pointAll(const QString &base, bool timeFromApi);
    void prepare(const QString &command);
    // Runs the command as a user does; returns what it showed beyond the boxes (dialog memo lines).
    QString run(const QString &command);
    QString dialogMemoTail(QWidget &dialog) const;
    QStringList logLines() const;
    QString closedPortUrl() const;
    QList<QStringList> gridSnapshot() const;
    QString summary(const QString &extra) const;
    QStringList everythingShown() const;

    MarketViewsFixture f;
    std::chrono::nanoseconds m_monotonic{0};
    int m_issued = 0;
};

void TestFaultMatrix::initTestCase()
{
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    options.dateHeader = true; // the node is the time source too
    f.node = std::make_unique<TestNodeProcess>(options);
    QVERIFY2(f.node->start(), qPrintable(f.node->errorString()));
    SetReadTimeoutCeiling(kReadTimeout);
}

void TestFaultMatrix::init()
{
    f.app = std::make_unique<TestProgram>();
    TDataNxt &data = f.data();
    data.Account = latin(demo::alice);
    data.SecretPhrase = latin(demo::alicePhrase);
    data.nMax = 2;
    SetSecretPhraseSource([&data] { return data.SecretPhrase; });
    m_monotonic = 1000s;
    TimeClocks clocks = SystemClocks();
    clocks.local = &DaytimeLocalNow;
    clocks.monotonic = [this] { return m_monotonic; };
    clocks.hold = [this](std::chrono::nanoseconds span) { m_monotonic += span; };
    f.app->program.PlaceOrderFrm().UseClocks(clocks);
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
}

void TestFaultMatrix::cleanup()
{
    f.node->admin(u"/admin/fault?mode=none"_s);
    f.app.reset();
    SetSecretPhraseSource({});
}

void TestFaultMatrix::cleanupTestCase()
{
    SetReadTimeoutCeiling(0ms);
    QString table = u"\nFault matrix (js: \"error: js not assigned!\"; reply: the node's reply text in a box; "
                    u"E: the general error handler's text; memo: the dialog's journal)\n"
                    u"| command | fault | outcome |\n|---|---|---|\n"_s;
    for (const QString &command : kCommands) {
        for (const QString &fault : kFaults) {
            if (matrix()[command].contains(fault))
                table += u"| %1 | %2 | %3 |\n"_s.arg(command, fault, matrix()[command][fault]);
        }
    }
    qInfo().noquote() << table;
    f.stop();
}

void TestFaultMatrix::pointAll(const QString &base, bool timeFromApi)
{
    TDataNxt &data = f.data();
    data.NxtNode = base;
    data.myHttp = base + u"/nxt?"_s;
    // The API path answers with the node's faults; any other path is a plain 404 with a Date.
    data.TimeSourceURL = timeFromApi ? base + u"/nxt"_s : base;
    f.form().SetPostTestUrl(base + u"/nxt"_s);
}

QString TestFaultMatrix::closedPortUrl() const
{
    // A port the system just handed out and nobody listens on any more.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return u"http://127.0.0.1:%1"_s.arg(ntohs(address.sin_port));
}

QStringList TestFaultMatrix::logLines() const
{
    QFile file(QDir(f.app->logDir.path()).filePath(u"0.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_s);
    lines.removeAll(QString());
    return lines;
}

QString TestFaultMatrix::dialogMemoTail(QWidget &dialog) const
{
    QStringList lines = TestProgram::findIn<QPlainTextEdit>(dialog, u"Memo1"_s)->toPlainText().split(u'\n');
    lines.removeAll(u"Memo1"_s);
    return lines.join(u" / "_s);
}

void TestFaultMatrix::prepare(const QString &command)
{
    // The asset row the views and dialogs work on, and one order of each book.
    const QStringList asset{latin(demo::zgold), u"ZGOLD"_s, latin(demo::alice), u"1000"_s};
    for (int col = 0; col < asset.size(); ++col)
        f.grid(u"sGrid"_s)->SetCells(col, 1, asset[col]);
    const QStringList ask{latin(demo::zgoldDaveAsk), latin(demo::zgold), latin(demo::dave), u"200"_s, u"400"_s};
    for (int col = 0; col < ask.size(); ++col)
        f.grid(u"sGridAsk"_s)->SetCells(col, 1, ask[col]);
    f.select(u"sGrid"_s, 1, 1);
    f.app->find<QCheckBox>(u"chkTradeAccount"_s)->setChecked(command == u"Trades with accounts"_s);
    // The views fill their grids once while the node is healthy, so a fault has rows to keep.
    if (command == u"Get Assetids"_s || command.startsWith(u"Refresh"_s) || command.startsWith(u"Trades"_s)
        || command == u"Transactions"_s)
        run(command);
    if (command == u"Cancel Ask"_s)
        f.select(u"sGridAsk"_s, 1);
}

QString TestFaultMatrix::run(const QString &command)
{
    if (command == u"Get Assetids"_s)
        f.click(u"btnAssetIds"_s);
    else if (command == u"Refresh Ask"_s)
        f.click(u"btnGetAsk"_s);
    else if (command == u"Refresh Bid"_s)
        f.click(u"btnBid"_s);
    else if (command == u"Cancel Ask"_s)
        f.click(u"cmdCancelAskOrder"_s);
    else if (command.startsWith(u"Trades"_s))
        f.click(u"cmdTrade"_s);
    else if (command == u"Transactions"_s)
        f.click(u"cmdTrans"_s);
    else if (command == u"Button1 (POST)"_s)
        f.click(u"Button1"_s);
    else if (command == u"Issue Asset"_s) {
        TIssueAssetFrm &dialog = f.app->program.IssueAssetFrm();
        ClickIntoDialog(f.app->find<QToolButton>(u"btnTelReser"_s), dialog, [&] {
            TypeInto(dialog, u"edtName"_s, u"ZF%1"_s.arg(++m_issued));
            TypeInto(dialog, u"edtQty"_s, u"10"_s);
            TypeInto(dialog, u"edtfee"_s, u"1000"_s);
            Press(dialog, u"cmdOk"_s);
        });
    } else if (command == u"Answer-Transfer"_s) {
        TtransferFrm &dialog = f.app->program.transferFrm();
        ClickIntoDialog(f.app->find<QToolButton>(u"ToolButton5"_s), dialog, [&] {
            TypeInto(dialog, u"edtQty"_s, u"1"_s);
            TypeInto(dialog, u"edtfee"_s, u"1"_s);
            Press(dialog, u"cmdOk"_s);
        });
    } else {
        // The place-order dialog: a run at once, a timed run, or only its network-time reading.
        TPlaceOrderFrm &dialog = f.app->program.PlaceOrderFrm();
        const qsizetype logged = logLines().size();
        QString extra;
        ClickIntoDialog(f.app->find<QToolButton>(u"ToolButton10"_s), dialog, [&] {
            TypeInto(dialog, u"edtQty"_s, u"1"_s);
            TypeInto(dialog, u"edtPrice"_s, u"5"_s);
            TypeInto(dialog, u"edtfee"_s, u"1"_s);
            TestProgram::findIn<QPlainTextEdit>(dialog, u"Memo1"_s)->setPlainText(u"Memo1"_s);
            if (command == u"Place Order at once"_s) {
                Press(dialog, u"cmdOk"_s);
                extra = dialogMemoTail(dialog);
                return;
            }
            TypeInto(dialog, u"edtGMT"_s, QDateTime::currentDateTimeUtc().addSecs(30).toString(u"HH:mm:ss"_s));
            // The single Date reading of the count-down; the precise reading's own failures are
            // tested with it, and its dozen timed requests would only slow every cell here.
            TestProgram::findIn<QCheckBox>(dialog, u"chkPreciseTime"_s)->setChecked(false);
            Press(dialog, u"cmdGMT"_s);
            if (command == u"network time"_s) {
                extra = dialog.CountDown().sLastGMT.isEmpty() ? QString() : u"read"_s;
                return;
            }
            if (dialog.findChild<QTimer *>(u"Timer1"_s)->isActive()) {
                m_monotonic += 40s;
                QTRY_COMPARE_WITH_TIMEOUT(dialog.CountDown().nTimerStep, 3, 10000);
            }
            extra = dialogMemoTail(dialog);
        });
        // The run's totals go to the log file; its last line says them.
        const QStringList lines = logLines();
        if (command != u"network time"_s && lines.size() > logged)
            extra += (extra.isEmpty() ? u"log: "_s : u" / log: "_s) + 
                     lines.last().mid(lines.last().indexOf(QRegularExpression(u"\\d+ succeed trans"_s)));
        return extra;
    }
    return {};
}

QList<QStringList> TestFaultMatrix::gridSnapshot() const
{
    QList<QStringList> cells;
    for (const QString &name : {u"sGrid"_s, u"sGridAsk"_s, u"sGridBid"_s, u"sgridTrade"_s, u"sgridTransaction"_s}) {
        const TStringGrid *grid = f.grid(name);
        QStringList texts;
        for (int row = 0; row < qMin(grid->RowCount(), 40); ++row) {
            for (int col = 0; col < grid->ColCount(); ++col)
                texts << grid->Cells(col, row);
        }
        cells << texts;
    }
    return cells;
}

QString TestFaultMatrix::summary(const QString &extra) const
{
    QStringList parts;
    for (const CapturingSeams::Shown &shown : f.app->seams.shown()) {
        if (shown.kind == CapturingSeams::Kind::Error)
            parts << u"E: "_s + shortText(shown.text, 60);
        else if (shown.text == u"error: js not assigned!"_s)
            parts << u"js"_s;
        else if (shown.text.startsWith(u'{'))
            parts << u"reply "_s + shortText(shown.text, 40);
        else
            parts << u"\""_s + shortText(shown.text, 40) + u"\""_s;
    }
    if (!extra.isEmpty())
        parts << u"memo: "_s + shortText(extra, 60);
    return parts.join(u"; "_s);
}

void TestFaultMatrix::commandSurvivesFault_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fault");
    for (const QString &command : kCommands) {
        for (const QString &fault : kFaults)
            QTest::newRow(qPrintable(command + u" / "_s + fault)) << command << fault;
    }
}

void TestFaultMatrix::commandSurvivesFault()
{
    QFETCH(QString, command);
    QFETCH(QString, fault);
    const bool timeFromApi = command == u"network time"_s;
    pointAll(f.node->baseUrl(), timeFromApi);
    prepare(command);
    const QList<QStringList> before = gridSnapshot();

    if (fault == u"down"_s)
        pointAll(closedPortUrl(), timeFromApi);
    else if (fault == u"delay"_s)
        f.node->admin(u"/admin/fault?mode=delay&ms=%1"_s.arg(kSlowReplyMs));
    else
        f.node->admin(u"/admin/fault?mode="_s + fault);
    f.app->seams.clear();
    const QString extra = run(command);
    const QString outcome = summary(extra);
    matrix()[command][fault] = outcome;
    f.node->admin(u"/admin/fault?mode=none"_s);
    pointAll(f.node->baseUrl(), timeFromApi);

    // A sign for the user, the program still here, the rows it had kept.
    QVERIFY2(!outcome.isEmpty(), "the fault passed without a word");
    QVERIFY(f.form().isVisible());
    QCOMPARE(gridSnapshot(), before);

    // Healthy again: the same command reaches the node and ends without an error.
    f.node->clearRecord();
    f.app->seams.clear();
    const QString healthy = run(command);
    QVERIFY2(f.app->seams.errorTexts().isEmpty(), qPrintable(summary(healthy)));
    QVERIFY2(!f.node->recordedRequests().isEmpty(), "nothing reached the node");
    if (command.startsWith(u"Place Order"_s))
        QVERIFY2(healthy.contains(u"1 succeed trans 0 failed"_s), qPrintable(healthy));
}

// The node goes silent after the third asset's details. While the request waits the window
// repaints, and the Setting tool button, pressed meanwhile through its accessibility action, opens
// its dialog only once the loop is over. The loop ends with the time-out's error; the rows that
// arrived stay, nothing after them is written.
void TestFaultMatrix::nodeSilentMidLoopKeepsRowsAndEndsAtTheTimeOut()
{
    pointAll(f.node->baseUrl(), false);
    // A wait long enough for several turns of the window's events even on a loaded machine.
    constexpr auto silentWait = 1000ms;
    SetReadTimeoutCeiling(silentWait);
    const auto restoreCeiling = qScopeGuard([] { SetReadTimeoutCeiling(kReadTimeout); });
    f.data().nMax = 6;
    TStringGrid *grid = f.grid(u"sGrid"_s);
    f.app->find<QTabWidget>(u"PageControl2"_s)->setCurrentIndex(0); // the asset grid in sight
    bool looping = true;
    bool silent = false;
    int paintsWhileSilent = 0;
    EventCounter paints(grid->viewport(), QEvent::Paint, [&] {
        if (silent && looping)
            ++paintsWhileSilent;
    });
    const auto armed = connect(grid->model(), &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &cell) {
        if (cell.row() != 2 || cell.column() != 3) // row 3 (the header is row 0) has its last detail
            return;
        f.node->admin(u"/admin/fault?mode=delay&ms=%1"_s.arg(kSlowReplyMs));
        // Delivered by the first turn of the window's events, which comes inside the silent request.
        QMetaObject::invokeMethod(
            this, [&] {
                silent = true;
                grid->viewport()->update();
                QAccessible::queryAccessibleInterface(f.form().findChild<QToolButton *>(u"btnArrange"_s))
                    ->actionInterface()
                    ->doAction(QAccessibleActionInterface::pressAction());
            },
            Qt::QueuedConnection);
    });
    // Closes any modal dialog at once and notes whether the loop was still running then.
    QStringList dialogsDuringLoop, dialogsAfterLoop;
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            (looping ? dialogsDuringLoop : dialogsAfterLoop) << open->objectName();
            open->reject();
        }
    });
    closer.start();
    f.click(u"btnAssetIds"_s);
    looping = false;
    disconnect(armed);
    f.node->admin(u"/admin/fault?mode=none"_s);
    QTRY_COMPARE(dialogsAfterLoop, QStringList{u"SettingFrm"_s});
    QCOMPARE(dialogsDuringLoop, QStringList());
    QVERIFY2(paintsWhileSilent > 0, "the grid did not repaint while the node was silent");
    QCOMPARE(f.app->seams.shown(),
             (QList<CapturingSeams::Shown>{{CapturingSeams::Kind::Message, u"error: js not assigned!"_s},
                                           {CapturingSeams::Kind::Error,
                                            u"Read timed out: no data for %1 ms"_s.arg(silentWait.count())}}));
    for (int row = 1; row <= 3; ++row)
        QVERIFY(!grid->Cells(1, row).isEmpty());
    QVERIFY(grid->Cells(1, 4).isEmpty());
    QVERIFY(!grid->Cells(0, 12).isEmpty()); // the id list stays whole
}

// A node that sends its reply a byte now and then never runs into the read time-out; the limit
// for a whole request (twice the read time-out) ends the command with its own text, and the
// grid keeps what it had.
void TestFaultMatrix::tricklingNodeEndsTheCommandAtTheWholeRequestLimit()
{
    pointAll(f.node->baseUrl(), false);
    prepare(u"Get Assetids"_s);
    const QList<QStringList> before = gridSnapshot();
    f.node->admin(u"/admin/fault?mode=trickle&ms=%1"_s.arg(kReadTimeout.count() / 3));
    f.app->seams.clear();
    f.click(u"btnAssetIds"_s);
    f.node->admin(u"/admin/fault?mode=none"_s);
    const QList<CapturingSeams::Shown> shown = f.app->seams.shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, u"error: js not assigned!"_s);
    QCOMPARE(shown[1].kind, CapturingSeams::Kind::Error);
    QVERIFY2(shown[1].text.startsWith(u"Timed out: the request was not over within %1 ms, the limit for a whole "
                                      u"request; "_s.arg((kReadTimeout * kWholeRequestFactor).count())),
             qPrintable(shown[1].text));
    QCOMPARE(gridSnapshot(), before);
}

void TestFaultMatrix::longReplyIsCutInTheMemo_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("trades") << u"Trades"_s;
    QTest::newRow("cancel") << u"Cancel Ask"_s;
    QTest::newRow("POST test") << u"Button1 (POST)"_s;
}

// Memo1 shows the first 65 536 characters of a reply and how many more there were: laying out a
// line of megabytes held the window for minutes.
void TestFaultMatrix::longReplyIsCutInTheMemo()
{
    QFETCH(QString, command);
    pointAll(f.node->baseUrl(), false);
    prepare(command);
    // An object with what a cancel looks for, so each command takes it as a reply.
    const std::string body = R"({"transaction":"123","padding":")" + std::string(200000, 'x') + R"("})";
    pointAll(f.answerWith(body).baseUrl(), false);
    f.app->find<TMemo>(u"Memo1"_s)->clear();
    f.app->seams.clear();
    run(command);
    const QString reply = QString::fromStdString(body);
    QCOMPARE(f.memo1(), reply.left(65536) + u"… (%1 more characters not shown)"_s.arg(reply.size() - 65536));
    QVERIFY(f.form().isVisible());
}

// A close of the main window that arrives while a command waits on a slow node leaves the
// window up until the command is over, then closes it.
void TestFaultMatrix::closeAskedForDuringAWaitClosesAfterTheCommand()
{
    pointAll(f.node->baseUrl(), false);
    QApplication::setQuitOnLastWindowClosed(false);
    const auto restoreQuit = qScopeGuard([] { QApplication::setQuitOnLastWindowClosed(true); });
    const qsizetype assets = f.api(u"requestType=getAssetIds"_s)[u"assetIds"_s].toArray().size();
    f.node->admin(u"/admin/fault?mode=delay&ms=200&count=1"_s); // the id list comes late
    bool closedWhileWaiting = true;
    QMetaObject::invokeMethod(
        this, [&] {
            QVERIFY(InsideWhileWaiting());
            f.form().close();
            closedWhileWaiting = !f.form().isVisible();
        },
        Qt::QueuedConnection);
    f.click(u"btnAssetIds"_s);
    QVERIFY(!closedWhileWaiting);
    QVERIFY(f.form().isVisible());
    QCOMPARE(f.form().AssetCount(), assets); // the command ran to its end
    QVERIFY(f.app->seams.shown().isEmpty());
    QTRY_VERIFY(!f.form().isVisible());
}

namespace {

// Standard output and error of the process go to a file while it lives.
class CapturedOutput
{
public:
    CapturedOutput()
    {
        m_file.open();
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            m_saved[fd - 1] = ::dup(fd);
            ::dup2(m_file.handle(), fd);
        }
    }
    ~CapturedOutput() { finish(); } // a failed check leaves early: the test log must come back
    QByteArray finish()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            if (m_saved[fd - 1] < 0)
                continue;
            ::dup2(m_saved[fd - 1], fd);
            ::close(m_saved[fd - 1]);
            m_saved[fd - 1] = -1;
        }
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    QTemporaryFile m_file;
    int m_saved[2] = {-1, -1};
};

} // namespace

QStringList TestFaultMatrix::everythingShown() const
{
    QStringList texts;
    for (const CapturingSeams::Shown &shown : f.app->seams.shown())
        texts << shown.text;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        texts << window->windowTitle();
        for (const QPlainTextEdit *memo : window->findChildren<QPlainTextEdit *>())
            texts << memo->toPlainText();
        for (const QLabel *label : window->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

void TestFaultMatrix::secretPhraseOnlyInTheRequest()
{
    const QString canary = latin(demo::alicePhrase);
    const QStringList forms{canary, QString(canary).replace(u' ', u'+'), QString(canary).replace(u' ', u"%20"_s),
                            QString(canary).replace(u' ', u"\\u0020"_s)};
    // Replies of a node or proxy that quotes the request: one that accepts, one that refuses.
    const std::string echo = R"("echo":"/nxt?requestType=x&secretPhrase=zentravo+demo+alice&a=1",)"
                             R"("phrase":"zentravo demo alice","escaped":"zentravo\u0020demo\u0020alice",)"
                             R"("secretPhrase":"zentravo%20demo%20alice")";
    const QMap<QString, std::string> echoes{
        {u"echo accepted"_s, R"({"transaction":"9",)" + echo + "}"},
        {u"echo refused"_s, R"({"errorCode":4,"errorDescription":"bad phrase zentravo demo alice",)" + echo + "}"}};
    const auto holdsCanary = [&](const QString &text) {
        return std::any_of(forms.begin(), forms.end(), [&](const QString &form) { return text.contains(form); });
    };
    QStringList leaks;
    f.node->clearRecord();
    CapturedOutput output;
    for (const QString &command : {u"Cancel Ask"_s, u"Place Order at once"_s, u"Place Order timed"_s,
                                   u"Issue Asset"_s, u"Answer-Transfer"_s, u"Trades"_s}) {
        for (const QString &fault : {u"none"_s, u"refuse"_s, u"close"_s, u"echo accepted"_s, u"echo refused"_s}) {
            pointAll(f.node->baseUrl(), false);
            prepare(command);
            f.grid(u"sGridAsk"_s)->SetCells(0, 1, latin(demo::zgoldAliceAsk)); // alice's own: cancelled
            if (echoes.contains(fault)) {
                pointAll(f.answerWith(echoes[fault]).baseUrl(), false);
                f.data().TimeSourceURL = f.node->baseUrl(); // the count-down's time still comes from the node
            } else {
                f.node->admin(u"/admin/fault?mode="_s + fault);
            }
            f.app->seams.clear();
            run(command);
            f.node->admin(u"/admin/fault?mode=none"_s);
            for (const QString &text : everythingShown()) {
                if (holdsCanary(text))
                    leaks << command + u" / "_s + fault + u": "_s + shortText(text, 80);
            }
        }
    }
    const QByteArray printed = output.finish();
    QFile log(QDir(f.app->logDir.path()).filePath(u"0.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
    QVERIFY2(!holdsCanary(QString::fromUtf8(printed)), printed.constData());
    QVERIFY2(!holdsCanary(logText), qPrintable(logText));
    QVERIFY(logText.contains(u"succeed trans"_s)); // the runs did log

    // The phrase did go out, in every signed request.
    for (const QString &type : {u"cancelAskOrder"_s, u"placeBidOrder"_s, u"issueAsset"_s, u"transferAsset"_s}) {
        const QStringList sent = f.sentParams(type, u"secretPhrase"_s);
        QVERIFY2(sent.size() >= 3, qPrintable(type));
        QCOMPARE(sent.count(canary), sent.size());
    }
}

void TestFaultMatrix::typedTextReachesTheNodeAsTyped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    const QList<std::pair<const char *, QString>> texts{
        {"query characters", u"a&b=c#d%e+f?g"_s},
        {"blanks", u" two  blanks "_s},
        {"control characters", u"a\u0001b\tc\u007Fd"_s},
        {"non-ASCII", u"\u00C4\u0416\u20AC\U0001F600"_s},
        {"10 000 characters", QString(10000, u'x')},
    };
    // An edit of each form, and the request and parameter its text goes into.
    for (const char *field : {"issue name", "issue description", "transfer quantity", "place quantity",
                              "settings account", "asset id cell", "order id cell"}) {
        for (const auto &[name, text] : texts)
            QTest::newRow(qPrintable(u"%1 / %2"_s.arg(QLatin1StringView(field), QLatin1StringView(name)))) << latin(field) << text;
    }
}

void TestFaultMatrix::typedTextReachesTheNodeAsTyped()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    pointAll(f.node->baseUrl(), false);
    prepare(field);
    f.node->clearRecord();
    f.app->seams.clear();
    QString requestType, parameter;
    QString expected = text;
    if (field.startsWith(u"issue"_s)) {
        requestType = u"issueAsset"_s;
        parameter = field.endsWith(u"name"_s) ? u"name"_s : u"description"_s;
        TIssueAssetFrm &dialog = f.app->program.IssueAssetFrm();
        ClickIntoDialog(f.app->find<QToolButton>(u"btnTelReser"_s), dialog, [&] {
            TestProgram::findIn<QLineEdit>(dialog, parameter == u"name"_s ? u"edtName"_s : u"edtDescription"_s)
                ->setText(text);
            Press(dialog, u"cmdOk"_s);
        });
    } else if (field == u"transfer quantity"_s) {
        requestType = u"transferAsset"_s;
        parameter = u"quantity"_s;
        TtransferFrm &dialog = f.app->program.transferFrm();
        ClickIntoDialog(f.app->find<QToolButton>(u"ToolButton5"_s), dialog, [&] {
            TestProgram::findIn<QLineEdit>(dialog, u"edtQty"_s)->setText(text);
            Press(dialog, u"cmdOk"_s);
        });
    } else if (field == u"place quantity"_s) {
        requestType = u"placeBidOrder"_s;
        parameter = u"quantity"_s;
        expected.clear(); // no whole number: refused before any placement
        TPlaceOrderFrm &dialog = f.app->program.PlaceOrderFrm();
        ClickIntoDialog(f.app->find<QToolButton>(u"ToolButton10"_s), dialog, [&] {
            TestProgram::findIn<QLineEdit>(dialog, u"edtQty"_s)->setText(text);
            Press(dialog, u"cmdOk"_s);
        });
    } else if (field == u"settings account"_s) {
        requestType = u"getAccountTransactionIds"_s;
        parameter = u"account"_s;
        expected = text.trimmed(); // the commit trims what it takes
        TSettingFrm &dialog = f.app->program.SettingFrm();
        ClickIntoModal(f.app->find<QToolButton>(u"btnArrange"_s), dialog, [&] {
            TestProgram::findIn<QLineEdit>(dialog, u"edtAccount"_s)->setText(text);
            QTest::mouseClick(TestProgram::findIn<QPushButton>(dialog, u"BitBtn1"_s), Qt::LeftButton);
        });
        f.click(u"cmdTrans"_s);
    } else if (field == u"asset id cell"_s) {
        requestType = u"getAskOrderIds"_s;
        parameter = u"asset"_s;
        f.grid(u"sGrid"_s)->SetCells(0, 2, text); // as an edit of the cell commits it
        f.select(u"sGrid"_s, 2, 1);
        f.click(u"btnGetAsk"_s);
    } else {
        requestType = u"cancelAskOrder"_s;
        parameter = u"order"_s;
        f.grid(u"sGridAsk"_s)->SetCells(0, 1, text);
        f.select(u"sGridAsk"_s, 1, 1);
        f.click(u"cmdCancelAskOrder"_s);
    }
    const QStringList sent = f.sentParams(requestType, parameter);
    const QString outcome = sent.isEmpty() ? summary({}) : u"sent: "_s + shortText(sent.join(u", "_s), 40);
    qInfo().noquote() << field << "/" << shortText(text, 20) << "->" << outcome;
    QVERIFY(f.form().isVisible());
    if (sent.isEmpty()) {
        // Nothing the node acted on: the user was told why.
        QVERIFY2(!f.app->seams.shown().isEmpty(), "nothing sent and nothing said");
        QVERIFY2(expected.isEmpty() || text.size() > 8000, qPrintable(outcome));
    } else {
        QCOMPARE(sent, QStringList{expected});
    }
}

QTEST_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
