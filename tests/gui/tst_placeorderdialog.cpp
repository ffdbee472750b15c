// The place-order dialog driven through the main window's "Place Order" and its own buttons,
// against the simulated node (its Date header as network time); the count-down's monotonic
// clock is the machine's, which the test moves ahead at will, so a timed run fires without
// waiting for it while readings and requests still take their real time.
#include "app/dataNext.h"
#include "app/workprogress.h"
#include "dialogs/placeorder.h"
#include "node/httpclient.h"
#include "node/nxtthread.h"
#include "widgets/stringgrid.h"

#include "demoids.h"
#include "tcprelay.h"
#include "daytimeclock.h"
#include "testnodeprocess.h"
#include "testprogram.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QWindow>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Counts, from its making until it goes, the paints of a small widget that asks for its next paint
// each time it is painted, and the answers to a posted question about a control (its accessible
// name, as a screen reader asks over the bus) that posts itself again once answered.
class LiveWindowBeat final : public QWidget
{
public:
    explicit LiveWindowBeat(QWidget *asked) : QWidget(asked->window()), m_asked(asked)
    {
        setFixedSize(2, 2);
        show();
        ask();
    }
    int paints() const { return m_paints; }
    int answers() const { return m_answers; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++m_paints;
        update();
    }

private:
    void ask()
    {
        QMetaObject::invokeMethod(
            this, [this] {
                if (QAccessibleInterface *control = QAccessible::queryAccessibleInterface(m_asked);
                    control && !control->text(QAccessible::Name).isNull())
                    ++m_answers;
                ask();
            },
            Qt::QueuedConnection);
    }

    QWidget *m_asked;
    int m_paints = 0;
    int m_answers = 0;
};

} // namespace

class TestPlaceOrderDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithItsInitialContentForTheSelectedAsset();
    void okPlacesTheRunAndCloses();
    void cancelDuringARunClosesAfterIt();
    void okDuringARunIsRefused();
    void timedRunFiresAtTheMoment();
    void preciseReadingStartsTheEstimateWhileTheWindowsLive();
    void leavingTheTimeEditSetsTheMoment();
    void readingFailureShowsTheErrorAndArmsNothing();
    void failedOrderIsNamedInTheJournal();
    void logHeldByAnotherProgramPlacesNothing();
    void aimedTimedRunSaysHowEarlyItsOrderLeft();
    void closingInTheLastSecondCallsTheOrderBack();
    void stopEndsTheRunAfterTheOrderInFlight();
    void stopDisarmsTheCountDown();

private:
    template <typename Widget = QWidget>
    Widget *control(const QString &name) const
    {
        return TestProgram::findIn<Widget>(m_app->program.PlaceOrderFrm(), name);
    }
    // Opens the dialog with "Place Order" and runs act in it; act must close it.
    bool runDialog(const std::function<void()> &act);
    void type(const QString &editName, const QString &text) const;
    QStringList memoLines() const { return control<QPlainTextEdit>(u"Memo1"_s)->toPlainText().split(u'\n'); }
    QStringList logLines() const;
    void typeOrder(const QString &price, const QString &times) const;
    void setPreciseTime(bool checked) const;
    // 30 s after the clock's time now, "hh:mm:ss": within a minute of the node's reading, so the
    // fine count-down starts at once. Empty when it would fall on the next day.
    static QString momentIn30s();
    // One bid at price 5 for moment, on the single Date reading, aimed for arrival or not: cmdGMT.
    void armTimedBid(const QString &moment, bool aim) const;
    // Moves the test's clock on to that long before the count-down's moment.
    void skipToBeforeTheMoment(std::chrono::milliseconds before);
    QString mainStatus() const { return m_app->find<QLabel>(u"lblStatus"_s)->text(); }

    TestNodeProcess m_node{{u"demo"_s, true, 0, true, {}, {}, {}}};
    std::unique_ptr<TestProgram> m_app;
    std::chrono::nanoseconds skipped() const { return std::chrono::nanoseconds(m_skipped.load()); }
    // How far the test moved the monotonic clock ahead, in nanoseconds; the firing thread moves it too.
    std::atomic<qint64> m_skipped{0};
    std::atomic<bool> m_realSleeps{false}; // the firing thread sleeps in real time, not moving the clock
};

void TestPlaceOrderDialog::initTestCase()
{
    QVERIFY2(m_node.start(), qPrintable(m_node.errorString()));
}

void TestPlaceOrderDialog::init()
{
    m_app = std::make_unique<TestProgram>();
    QVERIFY(QTest::qWaitForWindowExposed(&m_app->program.Form1()));
    TDataNxt &data = m_app->program.DataNxt();
    data.NxtNode = m_node.baseUrl();
    data.myHttp = data.NxtNode + u"/nxt?"_s;
    data.Account = QString::fromLatin1(demo::alice);
    data.SecretPhrase = QString::fromLatin1(demo::alicePhrase);
    data.TimeSourceURL = m_node.baseUrl();
    SetSecretPhraseSource([&data] { return data.SecretPhrase; });

    auto *grid = m_app->find<TStringGrid>(u"sGrid"_s);
    grid->SetCells(0, 2, QString::fromLatin1(demo::zgold));
    grid->SetCells(1, 2, u"ZGOLD"_s);
    grid->SetCells(3, 2, u"1000"_s);
    grid->SetRow(2);

    m_skipped = 0;
    TimeClocks clocks = SystemClocks();
    clocks.local = &DaytimeLocalNow;
    clocks.monotonic = [this] { return MonotonicNow() + skipped(); };
    clocks.hold = [this](std::chrono::nanoseconds span) { m_skipped += span.count(); };
    // The firing thread's sleep moves the clock on to the time it sleeps until, as a hold does.
    m_realSleeps = false;
    clocks.sleepUntil = [this](std::chrono::nanoseconds at) {
        if (m_realSleeps) {
            SleepUntil(at - skipped());
            return;
        }
        const std::chrono::nanoseconds late = at - (MonotonicNow() + skipped());
        if (late > 0ns)
            m_skipped += late.count();
    };
    m_app->program.PlaceOrderFrm().UseClocks(clocks);
    m_node.clearRecord();
}

void TestPlaceOrderDialog::setPreciseTime(bool checked) const
{
    auto *box = control<QCheckBox>(u"chkPreciseTime"_s);
    if (box->isChecked() != checked)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QCOMPARE(box->isChecked(), checked);
}

void TestPlaceOrderDialog::cleanup()
{
    m_app.reset();
    SetSecretPhraseSource({});
}

bool TestPlaceOrderDialog::runDialog(const std::function<void()> &act)
{
    return ClickIntoModal(m_app->find<QToolButton>(u"ToolButton10"_s), m_app->program.PlaceOrderFrm(), act);
}

void TestPlaceOrderDialog::type(const QString &editName, const QString &text) const
{
    QLineEdit *edit = control<QLineEdit>(editName);
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// Quantity 1, fee 1, the given price and number of placements.
void TestPlaceOrderDialog::typeOrder(const QString &price, const QString &times) const
{
    type(u"edtQty"_s, u"1"_s);
    type(u"edtPrice"_s, price);
    type(u"edtfee"_s, u"1"_s);
    type(u"edtTimes"_s, times);
}

QString TestPlaceOrderDialog::momentIn30s()
{
    const QString moment = QDateTime::currentDateTimeUtc().addSecs(30).toString(u"HH:mm:ss"_s);
    return moment < u"00:01:00"_s ? QString() : moment;
}

void TestPlaceOrderDialog::armTimedBid(const QString &moment, bool aim) const
{
    typeOrder(u"5"_s, u"1"_s);
    type(u"edtGMT"_s, moment);
    setPreciseTime(false); // the single Date reading
    auto *box = control<QCheckBox>(u"chkAimArrival"_s);
    if (box->isChecked() != aim)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QCOMPARE(box->isChecked(), aim);
    QTest::mouseClick(control<QPushButton>(u"cmdGMT"_s), Qt::LeftButton);
}

void TestPlaceOrderDialog::skipToBeforeTheMoment(std::chrono::milliseconds before)
{
    const OrderCountDown &countDown = m_app->program.PlaceOrderFrm().CountDown();
    const std::chrono::milliseconds toGo(MillisecondsBetween(countDown.dGMT, countDown.dRunGMT));
    m_skipped += std::chrono::nanoseconds(toGo - before).count();
}

QStringList TestPlaceOrderDialog::logLines() const
{
    QFile file(QDir(m_app->logDir.path()).filePath(u"0.log"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(u"\r\n"_s);
    lines.removeAll(QString());
    return lines;
}

void TestPlaceOrderDialog::opensWithItsInitialContentForTheSelectedAsset()
{
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    QVERIFY(runDialog([&] {
        QCOMPARE(dialog.windowTitle(), u"Place an ask order or a  bid order"_s);
        QCOMPARE(dialog.assetid, QString::fromLatin1(demo::zgold));
        QCOMPARE(control<QLabel>(u"lblAsset"_s)->text(),
                 u"Assetid:"_s + QString::fromLatin1(demo::zgold) + u" Name:ZGOLD Qutnatity:1000"_s);
        const QList<std::pair<QString, QString>> edits{{u"edtQty"_s, u"0"_s},      {u"edtPrice"_s, u"0"_s},
                                                       {u"edtfee"_s, u"0"_s},      {u"edtDeadLine"_s, u"1440"_s},
                                                       {u"edtTimes"_s, u"1"_s}};
        for (const auto &[name, text] : edits)
            QCOMPARE(control<QLineEdit>(name)->text(), text);
        QCOMPARE(control<QCheckBox>(u"chkOrder"_s)->text(), u"place an ask order"_s);
        QVERIFY(!control<QCheckBox>(u"chkOrder"_s)->isChecked());
        auto *aim = control<QCheckBox>(u"chkAimArrival"_s);
        QCOMPARE(aim->text(), u"Aim for arrival at the node"_s);
        QVERIFY(!aim->isChecked());
        QVERIFY2(aim->toolTip().contains(u"half the round trip"_s) && aim->toolTip().contains(u"before the moment"_s),
                 qPrintable(aim->toolTip()));
        QVERIFY(control<QLineEdit>(u"edtGMT"_s)->text().contains(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d$"_s)));
        QVERIFY(!control<QLineEdit>(u"edtGMT"_s)->inputMask().isEmpty());
        QCOMPARE(control<QLabel>(u"lblGMT"_s)->text(), u"now(GMT)"_s);
        QCOMPARE(control<QLabel>(u"lblRunGMT"_s)->text(), u"Set(GMT)"_s);
        QVERIFY(!control<QLabel>(u"lblSecond"_s)->isVisible());
        QCOMPARE(memoLines(), QStringList{u"Memo1"_s});
        auto *timer = dialog.findChild<QTimer *>(u"Timer1"_s);
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
    }));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(m_node.recordedRequests().size(), 0);
}

void TestPlaceOrderDialog::okPlacesTheRunAndCloses()
{
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    QVERIFY(runDialog([&] {
        typeOrder(u"9"_s, u"3"_s);
        auto *chkOrder = control<QCheckBox>(u"chkOrder"_s);
        QTest::mouseClick(chkOrder, Qt::LeftButton, {}, QPoint(8, chkOrder->height() / 2));
        QVERIFY(chkOrder->isChecked());
        QTest::mouseClick(control<QPushButton>(u"cmdOk"_s), Qt::LeftButton);
    }));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QList<int> prices;
    for (const QJsonObject &request : m_node.recordedApiRequests(u"placeAskOrder"_s))
        prices << request.value(u"params"_s).toObject().value(u"price"_s).toString().toInt();
    QCOMPARE(prices, (QList<int>{9, 10, 1}));
    QCOMPARE(memoLines(), (QStringList{u"Memo1"_s, u"succeed=2 failed 0"_s}));
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith(u"1 {\"transaction\":"_s));
    QVERIFY(lines[3].endsWith(u" 3 succeed trans 0 failed"_s));
    QVERIFY(m_app->seams.shown().isEmpty());
    QVERIFY(control<QPushButton>(u"cmdOk"_s)->isEnabled());
}

void TestPlaceOrderDialog::cancelDuringARunClosesAfterIt()
{
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    QVERIFY(runDialog([&] {
        typeOrder(u"5"_s, u"3"_s);
        // Pressed while the run hands control to the window before its first placement.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
            QVERIFY(dialog.isVisible());
        });
        QTest::mouseClick(control<QPushButton>(u"cmdOk"_s), Qt::LeftButton);
    }));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_node.recordedApiRequests(u"placeBidOrder"_s).size(), 3);
    QCOMPARE(logLines().size(), 4);
}

// A second OK press while the run hands control to the window starts no run of its own; the
// dialog closes once the first run is over.
void TestPlaceOrderDialog::okDuringARunIsRefused()
{
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    QVERIFY(runDialog([&] {
        typeOrder(u"5"_s, u"3"_s);
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(control<QPushButton>(u"cmdOk"_s), Qt::LeftButton);
            QVERIFY(dialog.isVisible());
        });
        QTest::mouseClick(control<QPushButton>(u"cmdOk"_s), Qt::LeftButton);
    }));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(memoLines(), (QStringList{u"Memo1"_s, RefusedRunLine()}));
    QCOMPARE(m_node.recordedApiRequests(u"placeBidOrder"_s).size(), 3);
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[3].endsWith(u" 3 succeed trans 0 failed"_s));
}

void TestPlaceOrderDialog::timedRunFiresAtTheMoment()
{
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    // The test's monotonic clock jumps 40 s ahead, past the moment.
    const QString moment = momentIn30s();
    if (moment.isEmpty())
        QSKIP("the moment would fall on the next day");
    QStringList memo;
    QVERIFY(runDialog([&] {
        armTimedBid(moment, false);
        QVERIFY(dialog.findChild<QTimer *>(u"Timer1"_s)->isActive());
        QCOMPARE(dialog.CountDown().nTimerStep, 2);
        QVERIFY(dialog.windowTitle().startsWith(dialog.CountDown().sLastGMT + u' '));
        QVERIFY(dialog.CountDown().sLastGMT.endsWith(u" GMT"_s));
        QVERIFY(control<QLabel>(u"lblGMT"_s)->text().startsWith(u"Now(GMT) "_s));
        QCOMPARE(control<QLabel>(u"lblRunGMT"_s)->text(),
                 u"Set(GMT) "_s + DateTimeToText(dialog.CountDown().dRunGMT));
        m_skipped += std::chrono::nanoseconds(40s).count();
        QTRY_COMPARE(dialog.CountDown().nTimerStep, 3);
        memo = memoLines();
        QVERIFY(dialog.isVisible()); // a timed run does not close the dialog
        QVERIFY(!control<QPushButton>(u"cmdOk"_s)->isEnabled());
        QVERIFY(!control<QLabel>(u"lblSecond"_s)->isVisible()); // straight to the fine count-down
        QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
    }));
    QCOMPARE(memo, (QStringList{u"Memo1"_s, u"step 3 begin: place orders"_s, u"step 3 finished times=1"_s}));
    QCOMPARE(m_node.recordedApiRequests(u"placeBidOrder"_s).size(), 1);
    QCOMPARE(logLines().size(), 2);
    QCOMPARE(mainStatus(), u"1 succeed trans 0 failed"_s);

    // Shown again, OK stays disabled.
    bool okEnabled = true;
    QVERIFY(runDialog([&] {
        okEnabled = control<QPushButton>(u"cmdOk"_s)->isEnabled();
        QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
    }));
    QVERIFY(!okEnabled);
}

// Ticked (as it opens), the GMT button starts the estimate from the server's clock to the
// millisecond and journals the offset; the node's clock is the machine's here.
// The reading's dozen timed requests take seconds; meanwhile the dialog repaints and answers what
// comes as posted calls (as the accessibility bus's questions do), again and again.
void TestPlaceOrderDialog::preciseReadingStartsTheEstimateWhileTheWindowsLive()
{
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    QStringList memo;
    qint64 estimateErrorMs = 0;
    CapturingProgress progress(m_app->program.Progress());
    QVERIFY(runDialog([&] {
        QVERIFY(control<QCheckBox>(u"chkPreciseTime"_s)->isChecked());
        type(u"edtGMT"_s, QDateTime::currentDateTimeUtc().addSecs(-600).toString(u"HH:mm:ss"_s));
        LiveWindowBeat beat(control<QLabel>(u"lblGMT"_s));
        QTest::mouseClick(control<QPushButton>(u"cmdGMT"_s), Qt::LeftButton);
        const TDateTime utcNow = DateTimeFromQDateTime(QDateTime::currentDateTimeUtc());
        estimateErrorMs = qAbs(DateTimeToMilliseconds(dialog.CountDown().dGMT) - DateTimeToMilliseconds(utcNow));
        const int requests = memoLines().last().section(u'(', -1).section(u' ', 0, 0).toInt();
        // A request a second or so: at least five paints and answers a request is far from the
        // fifty the wait gives.
        QVERIFY2(requests > 0, qPrintable(memoLines().last()));
        QVERIFY2(beat.paints() >= 5 * requests, qPrintable(u"%1 paints"_s.arg(beat.paints())));
        QVERIFY2(beat.answers() >= 5 * requests, qPrintable(u"%1 answers"_s.arg(beat.answers())));
        memo = memoLines();
        QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
    }));
    QVERIFY(m_app->seams.errorTexts().isEmpty());
    QVERIFY2(estimateErrorMs <= 50, qPrintable(QString::number(estimateErrorMs)));
    QCOMPARE(memo.size(), 2);
    QVERIFY2(memo[1].startsWith(u"precise network time: "_s) && memo[1].contains(u" ms from the local clock, within "_s),
             qPrintable(memo[1]));
    // The status line counts the reading's requests; the windows are busy while it reads.
    const int requests = memo[1].section(u'(', -1).section(u' ', 0, 0).toInt();
    QVERIFY(requests > 1);
    QStringList statuses{u"Ready"_s, u"Working"_s};
    for (int request = 1; request <= requests; ++request)
        statuses << ReadingNetTimeText(request);
    statuses << u"Ready"_s;
    QCOMPARE(progress.steps(), statuses);
    QCOMPARE(progress.busyChanges, (QList<bool>{false, true, false}));
    QVERIFY(dialog.CountDown().sLastGMT.endsWith(u" GMT"_s));
}

void TestPlaceOrderDialog::leavingTheTimeEditSetsTheMoment()
{
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    QVERIFY(runDialog([&] {
        type(u"edtGMT"_s, u"09:15:00"_s);
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(control<QLineEdit>(u"edtGMT"_s), &focusOut);
        QCOMPARE(control<QLabel>(u"lblRunGMT"_s)->text(), u"Set(GMT)"_s + DateTimeToText(dialog.CountDown().dRunGMT));
        QCOMPARE(DecodeDateTime(dialog.CountDown().dRunGMT).hour, 9);
        type(u"edtGMT"_s, u"31:00:00"_s);
        QApplication::sendEvent(control<QLineEdit>(u"edtGMT"_s), &focusOut);
        QCOMPARE(m_app->seams.errorTexts().size(), 1);
        QVERIFY(!dialog.findChild<QTimer *>(u"Timer1"_s)->isActive());
        QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
    }));
}

void TestPlaceOrderDialog::readingFailureShowsTheErrorAndArmsNothing()
{
    TestNodeProcess stopped;
    QVERIFY2(stopped.start(), qPrintable(stopped.errorString()));
    m_app->program.DataNxt().TimeSourceURL = stopped.baseUrl();
    stopped.stop();
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    QVERIFY(runDialog([&] {
        QTest::mouseClick(control<QPushButton>(u"cmdGMT"_s), Qt::LeftButton);
        QCOMPARE(m_app->seams.errorTexts().size(), 1);
        QVERIFY(!dialog.findChild<QTimer *>(u"Timer1"_s)->isActive());
        QCOMPARE(dialog.CountDown().nTimerStep, 0);
        QCOMPARE(dialog.windowTitle(), u"Place an ask order or a  bid order"_s);
        QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
    }));
}

// The node refuses the first of three orders: the journal says why, the log numbers the other two.
void TestPlaceOrderDialog::failedOrderIsNamedInTheJournal()
{
    m_node.admin(u"/admin/fault?mode=refuse&count=1"_s);
    QVERIFY(runDialog([&] {
        typeOrder(u"5"_s, u"3"_s);
        QTest::mouseClick(control<QPushButton>(u"cmdOk"_s), Qt::LeftButton);
    }));
    QCOMPARE(memoLines(), (QStringList{u"Memo1"_s, u"1 failed: Not allowed"_s}));
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(u"2 {\"transaction\":"_s), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(u"3 {\"transaction\":"_s), qPrintable(lines[1]));
    QVERIFY(lines[2].endsWith(u" 2 succeed trans 1 failed"_s));
    QVERIFY(m_app->seams.shown().isEmpty());
    // Closed after the run, the dialog leaves its outcome in the main window's status line.
    QCOMPARE(mainStatus(), u"2 succeed trans 1 failed; first failure, order 1: Not allowed"_s);
}

// Another program with the same log number holds 0.log: OK places nothing and the user is told
// once why and what to do; the journal says so too. With another log number (a node profile sets
// it) the next OK places the order.
void TestPlaceOrderDialog::logHeldByAnotherProgramPlacesNothing()
{
    TDataNxt other(m_app->logDir.path());
    other.InsLog(u"1 {\"transaction\":\"77\"}"_s);
    const QString path = QDir(m_app->logDir.path()).filePath(u"0.log"_s);
    const QString inUse = u"The log file \"%1\" is in use by another running copy of this program: nothing is "
                          u"written to it and no order is placed. Choose another log number (a node profile in the "
                          u"settings) and try again."_s.arg(path);
    QVERIFY(runDialog([&] {
        typeOrder(u"5"_s, u"2"_s);
        QTest::mouseClick(control<QPushButton>(u"cmdOk"_s), Qt::LeftButton);
    }));
    QCOMPARE(m_app->seams.shown(), (QList<CapturingSeams::Shown>{{CapturingSeams::Kind::Error, inUse}}));
    QCOMPARE(memoLines(), (QStringList{u"Memo1"_s, u"run stopped: "_s + inUse + u" (0 succeed, 0 failed)"_s}));
    QVERIFY(m_node.recordedRequests().isEmpty());
    QCOMPARE(logLines(), QStringList{u"1 {\"transaction\":\"77\"}"_s});

    m_app->seams.clear();
    m_app->program.DataNxt().nLog = 5;
    QVERIFY(runDialog([&] { QTest::mouseClick(control<QPushButton>(u"cmdOk"_s), Qt::LeftButton); }));
    QVERIFY(m_app->seams.shown().isEmpty());
    QCOMPARE(m_node.recordedApiRequests(u"placeBidOrder"_s).size(), 2);
    QFile five(QDir(m_app->logDir.path()).filePath(u"5.log"_s));
    QVERIFY(five.open(QIODevice::ReadOnly));
    QVERIFY(five.readAll().endsWith(" 2 succeed trans 0 failed\r\n"));
}

// Ticked, the box has the first order measure the round trip on its early connection, over a
// relay that delays each direction by 40 ms, and leave half of it early; the journal says so.
void TestPlaceOrderDialog::aimedTimedRunSaysHowEarlyItsOrderLeft()
{
    TcpRelay relay(m_node.port(), 40ms);
    m_app->program.DataNxt().NxtNode = relay.baseUrl();
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    const QString moment = momentIn30s();
    if (moment.isEmpty())
        QSKIP("the moment would fall on the next day");
    QStringList memo;
    QVERIFY(runDialog([&] {
        armTimedBid(moment, true);
        skipToBeforeTheMoment(500ms); // the next tick makes the order's connection
        QTRY_COMPARE(dialog.CountDown().nTimerStep, 3);
        memo = memoLines();
        QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
    }));
    QCOMPARE(memo.size(), 4);
    QCOMPARE(memo[1], u"step 3 begin: place orders"_s);
    QVERIFY2(memo[2].startsWith(u"order 1 aimed for arrival: sent "_s), qPrintable(memo[2]));
    QCOMPARE(memo[3], u"step 3 finished times=1"_s);
    QCOMPARE(m_node.recordedApiRequests(u"placeBidOrder"_s).size(), 1);
    QCOMPARE(relay.connections(), 1);
    QCOMPARE(logLines().size(), 2);
}

// Cancel pressed in the second before the moment, after the order's connection was made: the
// order is called back, nothing reaches the node, the dialog closes at once.
void TestPlaceOrderDialog::closingInTheLastSecondCallsTheOrderBack()
{
    TcpRelay relay(m_node.port());
    m_app->program.DataNxt().NxtNode = relay.baseUrl();
    m_realSleeps = true;
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    const QString moment = momentIn30s();
    if (moment.isEmpty())
        QSKIP("the moment would fall on the next day");
    QVERIFY(runDialog([&] {
        armTimedBid(moment, false);
        skipToBeforeTheMoment(800ms);
        QTRY_COMPARE(relay.connections(), 1);
        QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }));
    QTest::qWait(1200); // past the moment
    QCOMPARE(relay.bytesToTarget(), 0);
    QVERIFY(m_node.recordedApiRequests(u"placeBidOrder"_s).isEmpty());
    QCOMPARE(memoLines(), QStringList{u"Memo1"_s});
    QVERIFY(logLines().isEmpty());
}

// Every order waits 200 ms on the node. Stop, clicked (through the dialog's window) while the
// second of five waits, is taken at once: that order completes and is logged, no third is sent,
// the journal says where the run stopped, the log gets the summary of what was placed, OK closes
// the dialog as usual and the main window's status line tells the outcome.
void TestPlaceOrderDialog::stopEndsTheRunAfterTheOrderInFlight()
{
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    CapturingProgress progress(m_app->program.Progress());
    bool stoppedInsideAWait = false;
    bool focusKept = false; // a click on Stop takes no focus, so no edit's exit runs in the wait
    progress.onStatus = [&](const QString &status) {
        if (status != PlacingOrderText(2, 5))
            return;
        QMetaObject::invokeMethod(
            &dialog, [&] {
                auto *stop = control<QPushButton>(u"btnStop"_s);
                stoppedInsideAWait = InsideWhileWaiting() && stop->isVisible();
                const QWidget *focused = QApplication::focusWidget();
                QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, stop->mapTo(&dialog, stop->rect().center()));
                focusKept = focused != nullptr && QApplication::focusWidget() == focused;
            },
            Qt::QueuedConnection);
    };
    m_node.admin(u"/admin/fault?mode=delay&ms=200"_s);
    QVERIFY(runDialog([&] {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(!control<QPushButton>(u"btnStop"_s)->isVisible());
        typeOrder(u"5"_s, u"5"_s);
        QTest::mouseClick(control<QPushButton>(u"cmdOk"_s), Qt::LeftButton);
    }));
    m_node.admin(u"/admin/fault?mode=none"_s);

    QVERIFY(stoppedInsideAWait);
    QVERIFY(focusKept);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_node.recordedApiRequests(u"placeBidOrder"_s).size(), 2);
    QCOMPARE(memoLines(), (QStringList{u"Memo1"_s, u"stopped after 2 of 5"_s}));
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[1].startsWith(u"2 {\"transaction\":"_s), qPrintable(lines[1]));
    QVERIFY(lines[2].endsWith(u" 2 succeed trans 0 failed"_s));
    QVERIFY(progress.statuses.contains(PlacingOrderText(1, 5)));
    QVERIFY(!progress.statuses.contains(PlacingOrderText(3, 5)));
    QCOMPARE(mainStatus(), u"2 succeed trans 0 failed, stopped after 2 of 5"_s);
    QVERIFY(m_app->seams.shown().isEmpty());
}

// An armed count-down shows Stop beside OK; Stop disarms it: the moment passes and nothing is
// placed. The dialog stays open, and the next cmdGMT arms it again.
void TestPlaceOrderDialog::stopDisarmsTheCountDown()
{
    TPlaceOrderFrm &dialog = m_app->program.PlaceOrderFrm();
    const QString moment = QDateTime::currentDateTimeUtc().addSecs(30).toString(u"HH:mm:ss"_s);
    if (moment < u"00:01:00"_s)
        QSKIP("the moment would fall on the next day");
    bool busyWhileArmed = true;
    QVERIFY(runDialog([&] {
        typeOrder(u"5"_s, u"1"_s);
        type(u"edtGMT"_s, moment);
        setPreciseTime(false);
        auto *stop = control<QPushButton>(u"btnStop"_s);
        QTest::mouseClick(control<QPushButton>(u"cmdGMT"_s), Qt::LeftButton);
        auto *timer = dialog.findChild<QTimer *>(u"Timer1"_s);
        QVERIFY(timer->isActive());
        QVERIFY(stop->isVisible());
        busyWhileArmed = QGuiApplication::overrideCursor() != nullptr; // no work between the ticks

        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(!timer->isActive());
        QVERIFY(!stop->isVisible());
        QCOMPARE(memoLines().last(), DisarmedLine());
        m_skipped += std::chrono::nanoseconds(40s).count();
        QTest::qWait(100);
        QCOMPARE(dialog.CountDown().nTimerStep, 2);
        QVERIFY(control<QPushButton>(u"cmdOk"_s)->isEnabled());

        QTest::mouseClick(control<QPushButton>(u"cmdGMT"_s), Qt::LeftButton);
        QVERIFY(timer->isActive());
        QVERIFY(stop->isVisible() && stop->isEnabled());
        QTest::mouseClick(control<QPushButton>(u"cmdCancel"_s), Qt::LeftButton);
    }));
    QVERIFY(!busyWhileArmed);
    QCOMPARE(m_node.recordedApiRequests(u"placeBidOrder"_s).size(), 0);
    QVERIFY(logLines().isEmpty());
    QCOMPARE(mainStatus(), u"Ready"_s);
}

QTEST_MAIN(TestPlaceOrderDialog)
#include "tst_placeorderdialog.moc"
