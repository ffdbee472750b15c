// The progress seam on simulated time: what the status line says step by step, how long a step
// has waited, where a stopped loop stopped, and when the windows are busy.
#include "app/workprogress.h"

#include "capturingseams.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestWorkProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void texts_data();
    void texts();
    void stepsSayHowLongTheyWait();
    void stopEndsALoopBetweenRows_data();
    void stopEndsALoopBetweenRows();
    void outcomeStaysUntilTheNextWork();
    void nestedWorkIsOneBusySpell();

private:
    std::chrono::nanoseconds m_now{0};
    std::unique_ptr<WorkProgress> m_progress;
    std::unique_ptr<CapturingProgress> m_display;
};

void TestWorkProgress::init()
{
    m_now = 100s;
    m_display.reset();
    m_progress = std::make_unique<WorkProgress>([this] { return m_now; });
    m_display = std::make_unique<CapturingProgress>(*m_progress);
}

void TestWorkProgress::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("row") << LookingUpRowText(37, 120) << u"Looking up row 37 of 120"_s;
    QTest::newRow("order") << PlacingOrderText(12, 300) << u"Placing order 12 of 300"_s;
    QTest::newRow("one reading") << ReadingNetTimeText(0) << u"Reading network time"_s;
    QTest::newRow("precise reading") << ReadingNetTimeText(4) << u"Reading network time (request 4)"_s;
    QTest::newRow("node") << WaitingText(Awaited::Node, 12) << u"Waiting for the node (12 s)"_s;
    QTest::newRow("time server") << WaitingText(Awaited::TimeServer, 3) << u"Waiting for the time server (3 s)"_s;
    QTest::newRow("stopped before the first row") << StoppedAtRowText(5, 5, 120) << u"Stopped before row 5 of 120"_s;
    QTest::newRow("stopped later") << StoppedAtRowText(38, 5, 120) << u"Stopped after row 37 of 120"_s;
}

void TestWorkProgress::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// The wait shows from the first whole second of a step, is shown again only when the count of
// seconds changes, and starts anew with each step.
void TestWorkProgress::stepsSayHowLongTheyWait()
{
    {
        const WorkProgress::Work work(*m_progress);
        m_progress->Step(LookingUpRowText(1, 2));
        m_now += 999ms;
        m_progress->Waiting();
        m_now += 1ms;
        m_progress->Waiting();
        m_now += 500ms;
        m_progress->Waiting(); // still 1 s
        m_now += 11s;
        m_progress->Waiting();
        m_progress->Step(LookingUpRowText(2, 2));
        m_now += 300ms;
        m_progress->Waiting();
        m_progress->Step(ReadingNetTimeText(4), Awaited::TimeServer);
        m_now += 2s;
        m_progress->Waiting();
    }
    m_now += 5s;
    m_progress->Waiting(); // a request outside any work, as the settings dialog's
    QCOMPARE(m_display->statuses,
             (QStringList{u"Ready"_s, u"Working"_s, u"Looking up row 1 of 2"_s,
                          u"Looking up row 1 of 2 – Waiting for the node (1 s)"_s,
                          u"Looking up row 1 of 2 – Waiting for the node (12 s)"_s, u"Looking up row 2 of 2"_s,
                          u"Reading network time (request 4)"_s,
                          u"Reading network time (request 4) – Waiting for the time server (2 s)"_s, u"Ready"_s}));
    QCOMPARE(m_display->busyChanges, (QList<bool>{false, true, false}));
}

void TestWorkProgress::stopEndsALoopBetweenRows_data()
{
    QTest::addColumn<int>("stopAt");   // the row whose request the Stop press comes in, 0: before the loop
    QTest::addColumn<int>("done");     // rows looked up
    QTest::addColumn<QString>("outcome");
    QTest::newRow("during the list") << 0 << 0 << u"Stopped before row 3 of 12"_s;
    QTest::newRow("during the first row") << 3 << 1 << u"Stopped after row 3 of 12"_s;
    QTest::newRow("during row 7") << 7 << 5 << u"Stopped after row 7 of 12"_s;
    QTest::newRow("during the last row") << 12 << 10 << u"Ready"_s; // nothing was left to stop
}

// A loop over rows 3 to 12 as the views run it, the Stop press coming while a request waits.
void TestWorkProgress::stopEndsALoopBetweenRows()
{
    QFETCH(int, stopAt);
    QFETCH(int, done);
    QFETCH(QString, outcome);
    int looked = 0;
    {
        const WorkProgress::Work work(*m_progress);
        m_progress->Step(u"Fetching the asset ids"_s);
        if (stopAt == 0)
            m_progress->RequestStop();
        for (int row = 3; row <= 12 && m_progress->NextRow(row, 3, 12); ++row) {
            ++looked;
            if (row == stopAt) {
                m_progress->RequestStop();
                QCOMPARE(m_progress->StatusText(), LookingUpRowText(row, 12) + u" – stopping after this request"_s);
                m_progress->RequestStop(); // a second press changes nothing
            }
        }
    }
    QCOMPARE(looked, done);
    QCOMPARE(m_progress->StatusText(), outcome);
    QVERIFY(!m_progress->StopRequested()); // the next command starts without it

    // Outside any work a press has nothing to stop.
    m_progress->RequestStop();
    QVERIFY(!m_progress->StopRequested());
    QVERIFY(m_progress->NextRow(1, 1, 1));
}

void TestWorkProgress::outcomeStaysUntilTheNextWork()
{
    {
        const WorkProgress::Work work(*m_progress);
        m_progress->Step(PlacingOrderText(3, 3));
        m_progress->ShowOutcome(u"3 succeed trans 0 failed"_s);
        QCOMPARE(m_progress->StatusText(), u"3 succeed trans 0 failed"_s);
        m_now += 5s;
        m_progress->Waiting(); // the step is over: no wait to tell of
    }
    QCOMPARE(m_progress->StatusText(), u"3 succeed trans 0 failed"_s);
    m_progress->ShowOutcome(u"2 succeed trans 1 failed"_s); // idle: shown at once
    QCOMPARE(m_progress->StatusText(), u"2 succeed trans 1 failed"_s);
    {
        const WorkProgress::Work work(*m_progress);
        QCOMPARE(m_progress->StatusText(), u"Working"_s);
    }
    QCOMPARE(m_progress->StatusText(), u"Ready"_s);
}

// A command inside another (a run from the timer's tick, the OK command around a run) keeps the
// windows busy once; a stop asked for inside stays until the outermost work ends.
void TestWorkProgress::nestedWorkIsOneBusySpell()
{
    {
        const WorkProgress::Work outer(*m_progress);
        {
            const WorkProgress::Work inner(*m_progress);
            m_progress->RequestStop();
        }
        QVERIFY(m_progress->StopRequested());
        QVERIFY(m_progress->Working());
        const WorkProgress::Work again(*m_progress);
        QVERIFY(m_progress->StopRequested());
    }
    QVERIFY(!m_progress->Working());
    QCOMPARE(m_display->busyChanges, (QList<bool>{false, true, false}));
}

QTEST_APPLESS_MAIN(TestWorkProgress)
#include "tst_workprogress.moc"
