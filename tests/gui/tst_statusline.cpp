// The main window's status line and its Stop button, against the simulated node: what the line
// says while a list is fetched and a node keeps it waiting, the busy cursor, and Stop pressed by
// the user while a lookup waits on a slow node (delay fault), which ends the list after that row.
#include "app/workprogress.h"
#include "demoids.h"
#include "marketviews.h"
#include "node/httpclient.h"

#include <QAccessible>
#include <QCheckBox>
#include <QStatusBar>
#include <QWindow>

using namespace Qt::StringLiterals;

class TestStatusLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusLineTellsEachStep();
    void longWaitIsCounted();
    void longOutcomeKeepsTheWindowsSize();
    void stopEndsAListAfterTheRowInFlight_data();
    void stopEndsAListAfterTheRowInFlight();

private:
    QPushButton *stopButton() const { return f.app->find<QPushButton>(u"btnStop"_s); }
    QLabel *statusLabel() const { return f.app->find<QLabel>(u"lblStatus"_s); }
    // Presses Stop as a user does while the lookup of row `row` waits on the node: a click
    // through the window onto the button, or its shortcut.
    void stopDuringTheLookupOf(int row, bool byKey);

    MarketViewsFixture f;
    std::unique_ptr<CapturingProgress> m_progress;
    bool m_stoppedInsideAWait = false;
};

void TestStatusLine::init()
{
    QVERIFY(f.start(u"demo"_s));
    m_progress = std::make_unique<CapturingProgress>(f.app->program.Progress());
    m_stoppedInsideAWait = false;
    f.node->clearRecord();
}

void TestStatusLine::cleanup()
{
    m_progress.reset();
    f.stop();
}

void TestStatusLine::stopDuringTheLookupOf(int row, bool byKey)
{
    m_progress->onStatus = [this, row, byKey](const QString &status) {
        if (!status.startsWith(u"Looking up row %1 of "_s.arg(row)))
            return;
        m_progress->onStatus = nullptr;
        // Runs in the next turn of the event loop: inside the wait of the step's request.
        QMetaObject::invokeMethod(
            this, [this, byKey] {
                QWidget &form = f.form();
                m_stoppedInsideAWait = InsideWhileWaiting() && stopButton()->isVisible();
                if (byKey) {
                    QTest::keyClick(form.windowHandle(), Qt::Key_S, Qt::AltModifier);
                } else {
                    QPushButton *stop = stopButton();
                    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                                      stop->mapTo(&form, stop->rect().center()));
                }
            },
            Qt::QueuedConnection);
    };
}

// "Get Assetids" on 12 assets: the list, then each row as it is looked up; the windows are busy
// from the first step to the last, and the line is back at rest after it. A screen reader finds
// the line by its name and reads its text.
void TestStatusLine::statusLineTellsEachStep()
{
    Qt::CursorShape cursorDuringTheCommand = Qt::ArrowCursor;
    m_progress->onStatus = [&](const QString &) {
        if (const QCursor *cursor = QGuiApplication::overrideCursor())
            cursorDuringTheCommand = cursor->shape();
    };
    f.click(u"btnAssetIds"_s);

    QStringList expected{u"Ready"_s, u"Working"_s, u"Fetching the asset ids"_s};
    for (int row = 1; row <= 12; ++row)
        expected << LookingUpRowText(row, 12);
    expected << u"Ready"_s;
    QCOMPARE(m_progress->steps(), expected);
    QCOMPARE(m_progress->busyChanges, (QList<bool>{false, true, false}));
    QCOMPARE(cursorDuringTheCommand, Qt::BusyCursor);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!stopButton()->isVisible());
    QVERIFY(f.app->seams.shown().isEmpty());

    auto *line = f.app->find<QStatusBar>(u"StatusBar1"_s);
    QVERIFY(line->isVisible());
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(line);
    QCOMPARE(node->role(), QAccessible::StatusBar);
    QCOMPARE(node->text(QAccessible::Name), u"Status"_s);
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(statusLabel());
    QCOMPARE(node->indexOfChild(text) >= 0, true);
    QCOMPARE(text->text(QAccessible::Name), u"Ready"_s);
}

// A node that holds its reply back for 2.3 s: while the request waits, the line counts the
// whole seconds.
void TestStatusLine::longWaitIsCounted()
{
    f.data().nMax = 0; // the list alone
    f.node->admin(u"/admin/fault?mode=delay&ms=2300&count=1"_s);
    f.click(u"btnAssetIds"_s);
    QCOMPARE(m_progress->statuses,
             (QStringList{u"Ready"_s, u"Working"_s, u"Fetching the asset ids"_s,
                          u"Fetching the asset ids – Waiting for the node (1 s)"_s,
                          u"Fetching the asset ids – Waiting for the node (2 s)"_s, u"Ready"_s}));
    QCOMPARE(f.form().AssetCount(), 12);
}

// A run's outcome may carry a long reason from the node: the line cuts it at the window's edge
// rather than widen the window, and its tooltip holds the whole text.
void TestStatusLine::longOutcomeKeepsTheWindowsSize()
{
    const QString outcome = u"0 succeed trans 1 failed; first failure, order 1: "_s + QString(300, u'x');
    f.app->program.Progress().ShowOutcome(outcome);
    QCoreApplication::processEvents();
    QCOMPARE(statusLabel()->text(), outcome);
    QCOMPARE(statusLabel()->toolTip(), outcome);
    QCOMPARE(f.form().size(), QSize(973, 701));
    QVERIFY(f.form().minimumSizeHint().width() <= 973);
}

void TestStatusLine::stopEndsAListAfterTheRowInFlight_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("lookup"); // the request type of a row's lookup
    QTest::addColumn<int>("perRow");     // lookups a row takes
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("column");     // a column the lookups fill
    QTest::addColumn<int>("stopRow");    // the row whose lookup waits when Stop is pressed
    QTest::addColumn<bool>("byKey");

    QTest::newRow("asset list") << u"btnAssetIds"_s << u"getAsset"_s << 1 << u"sGrid"_s << 1 << 3 << false;
    QTest::newRow("asset list, Alt+S") << u"btnAssetIds"_s << u"getAsset"_s << 1 << u"sGrid"_s << 1 << 5 << true;
    QTest::newRow("ask book") << u"btnGetAsk"_s << u"getAskOrder"_s << 1 << u"sGridAsk"_s << 3 << 1 << false;
    QTest::newRow("trade accounts") << u"cmdTrade"_s << u"getTransaction"_s << 2 << u"sgridTrade"_s << 6 << 2
                                    << false;
    QTest::newRow("transactions") << u"cmdTrans"_s << u"getTransaction"_s << 1 << u"sgridTransaction"_s << 1 << 2
                                  << false;
}

// Every reply comes 150 ms late. Stop, pressed while row k's lookup waits, is taken at once;
// that lookup completes and fills its row, no further row is looked up, the rows filled stay, and
// the line says where the list stopped. The next list runs whole.
void TestStatusLine::stopEndsAListAfterTheRowInFlight()
{
    QFETCH(QString, command);
    QFETCH(QString, lookup);
    QFETCH(int, perRow);
    QFETCH(QString, grid);
    QFETCH(int, column);
    QFETCH(int, stopRow);
    QFETCH(bool, byKey);
    QVERIFY(QTest::qWaitForWindowActive(&f.form()));
    if (command != u"btnAssetIds"_s) {
        f.data().nMax = 0;
        f.click(u"btnAssetIds"_s);
        f.select(u"sGrid"_s, f.rowOf(u"sGrid"_s, latin(demo::zgold)));
        f.data().nMax = 1000;
        f.data().Account = latin(demo::alice);
        f.app->find<QCheckBox>(u"chkTradeAccount"_s)->setChecked(true);
        f.node->clearRecord();
    }
    f.node->admin(u"/admin/fault?mode=delay&ms=150"_s);
    stopDuringTheLookupOf(stopRow, byKey);
    f.click(command);
    f.node->admin(u"/admin/fault?mode=none"_s);

    QVERIFY(m_stoppedInsideAWait);
    const QStringList types = f.requestTypes();
    QCOMPARE(types.count(lookup), stopRow * perRow);
    QVERIFY2(types.size() == stopRow * perRow + 1, qPrintable(types.join(u' ')));
    const QString stopped = statusLabel()->text();
    QVERIFY2(stopped.startsWith(u"Stopped after row %1 of "_s.arg(stopRow)), qPrintable(stopped));
    const int last = stopped.section(u' ', -1).toInt();
    QVERIFY(last > stopRow);
    for (int row = 1; row <= last; ++row)
        QVERIFY2(f.grid(grid)->Cells(column, row).isEmpty() == (row > stopRow), qPrintable(QString::number(row)));
    QVERIFY(!stopButton()->isVisible());
    QVERIFY(f.app->seams.shown().isEmpty());
    if (command == u"cmdTrans"_s) // the bidcost of the rows fetched
        QVERIFY2(f.lbl1().startsWith(u"%1 bidcost:="_s.arg(stopRow)), qPrintable(f.lbl1()));

    // A later click is not stopped by the earlier press.
    f.node->clearRecord();
    f.click(command);
    QCOMPARE(f.requestTypes().count(lookup), last * perRow);
    QCOMPARE(statusLabel()->text(), u"Ready"_s);
}

QTEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
