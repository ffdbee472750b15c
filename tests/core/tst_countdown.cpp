// The place-order timer on simulated time: ticks are delivered by the test, the clocks are the
// test's, and nothing waits in real time.
#include "app/countdown.h"
#include "node/error.h"

#include <QtTest>

#include <deque>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using std::chrono::nanoseconds;

TDateTime gmt(int hour, int minute, int second, int millisecond = 0)
{
    return EncodeDateTime({2026, 3, 14, hour, minute, second, millisecond});
}

// Simulated clocks: the monotonic time moves only when the test says so or a hold waits.
struct FakeClocks
{
    nanoseconds monotonic{1000s};
    TDateTime local = EncodeDateTime({2026, 3, 14, 13, 0, 0, 0});
    TDateTime utc = gmt(12, 0, 0, 250);
    std::vector<nanoseconds> holds;

    TimeClocks clocks()
    {
        return {[this] { return monotonic; }, [this] { return local; }, [this] { return utc; },
                [this](nanoseconds span) {
                    holds.push_back(span);
                    monotonic += span;
                },
                [this](nanoseconds at) { monotonic = std::max(monotonic, at); }};
    }
};

// The dialog as the count-down sees it, recording what it is told. Network readings come from a
// queue of date-times (a header is their index), so a reading can carry milliseconds, or from a
// simulated time server when the test sets one.
class FakeHost final : public CountDownHost
{
public:
    explicit FakeHost(FakeClocks &clocks) : m_clocks(clocks) {}

    QString ReadNetTime() override
    {
        if (duringReading)
            duringReading();
        if (!headers.empty()) {
            const QString header = headers.front();
            headers.pop_front();
            return header;
        }
        if (server)
            readings.push_back(server());
        if (readings.empty())
            throw EHttpError(u"Couldn't connect to server"_s);
        const TDateTime next = readings.front();
        readings.pop_front();
        converted.push_back(next);
        return u"reading %1"_s.arg(converted.size() - 1);
    }
    TDateTime HeaderToGmt(const QString &header) override
    {
        bool known = false;
        const int index = header.section(u' ', 1).toInt(&known);
        if (!header.startsWith(u"reading "_s) || !known)
            throw EConvertError(u"'%1' is not a Date header"_s.arg(header));
        return converted.at(size_t(index));
    }
    QString TypedTime() override { return typed; }
    void SetCaption(const QString &text) override { caption = text; }
    void AddJournalLine(const QString &line) override { journal << line; }
    void ShowNow(const QString &text) override { now = text; }
    void ShowSet(const QString &text) override { set = text; }
    void ShowSecond(const QString &text) override
    {
        second = text;
        ++finePasses;
    }
    void RevealSecond() override { secondShown = true; }
    void RunTimer(std::chrono::milliseconds value) override
    {
        interval = value;
        timerOn = true;
        timerStartedAt = m_clocks.monotonic;
        ++arms;
    }
    void StopTimer() override { timerOn = false; }
    void DisableOk() override { okEnabled = false; }
    bool RunPlacements() override
    {
        ++runs;
        ranAt = m_clocks.monotonic;
        journal << u"<run>"_s;
        return !refuse;
    }
    QString TimesText() override { return u"3"_s; }
    bool PrepareFiring(nanoseconds moment) override
    {
        preparations.push_back({m_clocks.monotonic, moment});
        return firing;
    }
    bool CancelFiring() override
    {
        ++cancels;
        return !firingGone;
    }
    std::optional<PreciseNetTime> ReadPreciseNetTime() override
    {
        if (server && serverPrecise) {
            PreciseNetTime reading;
            reading.serverUtcUs = (DateTimeToMilliseconds(server()) - DateTimeToMilliseconds(kUnixEpochDay)) * 1000;
            reading.uncertaintyMs = 1;
            reading.requests = 11;
            reading.lastDate = u"Sat, 14 Mar 2026 12:00:00 GMT"_s;
            precise.push_back(reading);
        }
        if (precise.empty())
            return std::nullopt;
        const PreciseNetTime next = precise.front();
        precise.pop_front();
        return next;
    }

    std::deque<TDateTime> readings;
    std::deque<PreciseNetTime> precise; // readings to the millisecond, taken before the plain ones
    std::deque<QString> headers;        // Date headers that come as they are, before any reading
    std::function<TDateTime()> server;  // a time server that serves every reading when set
    std::function<void()> duringReading; // runs while a Date reading waits, before it arrives
    bool serverPrecise = false;         // ... as a precise reading, else as a Date header
    std::vector<TDateTime> converted;
    QString typed = u"12:01:00"_s;
    QString caption, now, set, second;
    QStringList journal;
    int finePasses = 0;
    bool secondShown = false;
    std::chrono::milliseconds interval{0};
    bool timerOn = false;
    nanoseconds timerStartedAt{0};
    int arms = 0;
    bool okEnabled = true;
    int runs = 0;
    nanoseconds ranAt{0};
    bool refuse = false;
    bool firing = false;     // PrepareFiring gets the first order on its way
    bool firingGone = false; // ... and it has gone out, past calling back
    std::vector<std::pair<nanoseconds, nanoseconds>> preparations; // when, and for which moment
    int cancels = 0;

private:
    FakeClocks &m_clocks;
};

} // namespace

class TestCountDown : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void armsByDistance_data();
    void armsByDistance();
    void coarseWaitResynchronisesAndCountsDownInTheSameTick();
    void preciseReadingsStartAndResynchroniseTheEstimate();
    void preciseReadingCountsItsMicroseconds();
    void preciseReadingStoppedAtItsLimitSaysSo();
    void firesAtTheMomentHoweverLongTheReadingTakes_data();
    void firesAtTheMomentHoweverLongTheReadingTakes();
    void firesFor12345msAfterTheResynchronisation_data();
    void firesFor12345msAfterTheResynchronisation();
    void firstPassIsTheFirstTickAfterThePress();
    void momentNotAheadNeverFires_data();
    void momentNotAheadNeverFires();
    void momentFiveMillisecondsAheadFiresAtTheFirstTick();
    void timedRunJournalAndWaitForTheMoment();
    void refusedRunAddsNoFinishedLine();
    void secondLabel_data();
    void secondLabel();

    void lostTicksDoNotDelayTheRun_data();
    void lostTicksDoNotDelayTheRun();
    void longHoldUpAcrossTheMomentStillFires();
    void ticksAFractionLateStillStartTheRunAtTheMoment();

    void firstOrderIsPreparedASecondAhead_data();
    void firstOrderIsPreparedASecondAhead();
    void newReadingOrMomentCallsTheFirstOrderBack_data();
    void newReadingOrMomentCallsTheFirstOrderBack();
    void firstOrderGoneOutIsFollowedByItsRun();
    void momentNotAheadPreparesNothing();

    void failedReadingChangesNothing();
    void headerThatDoesNotConvertStillShows();
    void failedResynchronisationStaysInCoarseWait();
    void conversionErrorStopsTheCountDown_data();
    void conversionErrorStopsTheCountDown();
    void badTypedTimeKeepsTheMomentAndTheTimer();
    void leavingTheTimeEditSetsTheMoment();

    void stopDisarmsAnArmedCountDown();
    void stopInTheLastSecond_data();
    void stopInTheLastSecond();
    void stopDuringAReadingArmsNothing();

private:
    enum class Ticks { OnTime, Late, LateAndEditLeft };
    void tick(nanoseconds after);
    void deliverTicks(Ticks ticks, nanoseconds limit);
    void press(TDateTime reading, const QString &typed);

    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<FakeClocks> m_clocks;
    std::unique_ptr<OrderCountDown> m_countDown;
};

void TestCountDown::init()
{
    m_clocks = std::make_unique<FakeClocks>();
    m_host = std::make_unique<FakeHost>(*m_clocks);
    m_countDown = std::make_unique<OrderCountDown>(*m_host, m_clocks->clocks());
}

void TestCountDown::tick(nanoseconds after)
{
    m_clocks->monotonic += after;
    m_countDown->Timer1Timer();
}

// Delivers the timer's ticks as a timer would until it stops or limit has passed: one interval
// after the (re)start, then one interval apart. Late ticks: the first coarse tick comes 1.3 s
// late, the first fine tick after a reading 250 ms late and the others up to 0.9 ms late, and
// with the time edit left 120 ms after each (re)start of the timer.
void TestCountDown::deliverTicks(Ticks ticks, nanoseconds limit)
{
    static const nanoseconds jitter[] = {300us, 0us, 900us, 50us};
    const nanoseconds until = m_clocks->monotonic + limit;
    int arms = 0;
    nanoseconds due{0};
    for (int k = 0; m_host->timerOn && m_clocks->monotonic < until; ++k) {
        if (m_host->arms != arms) {
            arms = m_host->arms;
            due = m_host->timerStartedAt + m_host->interval;
            if (ticks != Ticks::OnTime)
                due += m_host->interval == 10ms ? nanoseconds(250ms) : nanoseconds(1300ms);
            if (ticks == Ticks::LateAndEditLeft) {
                m_clocks->monotonic += 120ms;
                m_countDown->edtGMTExit();
            }
        } else {
            due += m_host->interval;
        }
        const nanoseconds late = ticks == Ticks::OnTime ? 0ns : jitter[k % 4];
        m_clocks->monotonic = std::max(m_clocks->monotonic, due + late);
        m_countDown->Timer1Timer();
    }
}

void TestCountDown::press(TDateTime reading, const QString &typed)
{
    m_host->readings.push_back(reading);
    m_host->typed = typed;
    m_countDown->cmdGMTClick();
}

void TestCountDown::armsByDistance_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("interval");

    QTest::newRow("60 s: fine count-down at once") << u"12:01:00"_s << 2 << 10;
    QTest::newRow("61 s: coarse wait") << u"12:01:01"_s << 1 << 5000;
    QTest::newRow("in the past: fine count-down") << u"11:59:00"_s << 2 << 10;
    QTest::newRow("61 s in the past: coarse wait") << u"11:58:59"_s << 1 << 5000;
}

void TestCountDown::armsByDistance()
{
    QFETCH(QString, typed);
    QFETCH(int, state);
    QFETCH(int, interval);
    press(gmt(12, 0, 0), typed);

    QCOMPARE(m_countDown->nTimerStep, state);
    QCOMPARE(m_host->interval, std::chrono::milliseconds(interval));
    QVERIFY(m_host->timerOn);
    QCOMPARE(m_countDown->sLastGMT, u"reading 0"_s);
    QCOMPARE(m_host->caption, u"reading 0 "_s + DateTimeToText(m_clocks->local));
    QCOMPARE(m_countDown->bjDateTime, gmt(12, 0, 0));
    QCOMPARE(m_countDown->dGMT, gmt(12, 0, 0));
    QCOMPARE(m_host->now, u"Now(GMT) "_s + DateTimeToText(gmt(12, 0, 0)));
    QCOMPARE(m_host->set, u"Set(GMT) "_s + DateTimeToText(m_countDown->dRunGMT));
    QCOMPARE(m_countDown->dRunGMT, SetMoment(gmt(12, 0, 0), typed));
    QVERIFY(!m_host->secondShown);
}

void TestCountDown::coarseWaitResynchronisesAndCountsDownInTheSameTick()
{
    press(gmt(12, 0, 0), u"12:01:01"_s);
    m_host->readings.push_back(gmt(12, 0, 6));
    m_clocks->utc = gmt(12, 0, 5, 250);
    tick(5s);

    QCOMPARE(m_countDown->nTimerStep, 2);
    QCOMPARE(m_host->interval, 10ms);
    QVERIFY(m_host->secondShown);
    QCOMPARE(m_countDown->LastSysTime.wMilliseconds, quint16(250));
    // The journal: local now, then the resynchronisation with the fresh estimate and d.
    QCOMPARE(m_host->journal,
             (QStringList{DateTimeToText(m_clocks->local), u"step 2"_s, DateTimeToText(gmt(12, 0, 6)), u"0"_s}));
    // The fine pass of the same tick counts only the time since the reading arrived: none here.
    QCOMPARE(m_host->finePasses, 1);
    QCOMPARE(m_countDown->dGMT, gmt(12, 0, 6));
    QCOMPARE(m_host->second, u"6.000"_s);
}

// A precise reading carries its milliseconds into the estimate, for the press and for the
// resynchronisation alike, and the resynchronising tick adds no nominal step on top of it.
void TestCountDown::preciseReadingsStartAndResynchroniseTheEstimate()
{
    const auto reading = [](TDateTime gmt, qint64 offsetMs) {
        PreciseNetTime precise;
        precise.serverUtcUs = (DateTimeToMilliseconds(gmt) - DateTimeToMilliseconds(kUnixEpochDay)) * 1000;
        precise.offsetMs = offsetMs;
        precise.uncertaintyMs = 1;
        precise.requests = 11;
        precise.lastDate = u"Sat, 14 Mar 2026 12:00:00 GMT"_s;
        return precise;
    };
    m_host->precise.push_back(reading(gmt(12, 0, 0, 437), -63));
    m_host->typed = u"12:01:05"_s;
    m_countDown->cmdGMTClick();
    QCOMPARE(m_countDown->dGMT, gmt(12, 0, 0, 437));
    QCOMPARE(m_countDown->sLastGMT, u"Sat, 14 Mar 2026 12:00:00 GMT"_s);
    QCOMPARE(m_host->journal, QStringList{u"precise network time: -63 ms from the local clock, within 1 ms (11 requests)"_s});
    QCOMPARE(m_countDown->nTimerStep, 1);

    m_host->journal.clear();
    m_host->precise.push_back(reading(gmt(12, 0, 5, 901), 5));
    tick(5s);
    QCOMPARE(m_countDown->nTimerStep, 2);
    QCOMPARE(m_host->journal.at(1), u"precise network time: +5 ms from the local clock, within 1 ms (11 requests)"_s);
    QCOMPARE(m_countDown->dGMT, gmt(12, 0, 5, 901));
    QVERIFY(m_host->readings.empty() && m_host->converted.empty()); // no Date header was read
}

// The time server's clock runs with the monotonic clock; every reading of it takes readingMs
// and tells the server's time as the reading arrives (to the millisecond either way, so the
// Date header's whole seconds play no part). Whatever the reading took and however late the ticks
// come, the run starts when the server's clock reaches the set moment, not before and less than
// a millisecond after.
// A precise reading 0.6 ms into its millisecond: the run starts 999.4 ms after it for a moment one
// second after its whole millisecond, not a millisecond's fraction late.
void TestCountDown::preciseReadingCountsItsMicroseconds()
{
    PreciseNetTime precise;
    precise.serverUtcUs = (DateTimeToMilliseconds(gmt(12, 0, 0)) - DateTimeToMilliseconds(kUnixEpochDay)) * 1000 + 600;
    m_host->precise.push_back(precise);
    m_host->typed = u"12:00:01"_s;
    const nanoseconds arrival = m_clocks->monotonic;
    m_countDown->cmdGMTClick();
    QCOMPARE(m_countDown->dGMT, gmt(12, 0, 0));
    while (m_countDown->nTimerStep == 2 && m_host->finePasses < 200)
        tick(10ms);
    QCOMPARE(m_host->runs, 1);
    QCOMPARE(m_host->ranAt - arrival, nanoseconds(999400us));
}

void TestCountDown::preciseReadingStoppedAtItsLimitSaysSo()
{
    PreciseNetTime precise;
    precise.serverUtcUs = (DateTimeToMilliseconds(gmt(12, 0, 0)) - DateTimeToMilliseconds(kUnixEpochDay)) * 1000;
    precise.offsetMs = 20;
    precise.uncertaintyMs = 480;
    precise.requests = 2;
    precise.limitReached = true;
    m_host->precise.push_back(precise);
    m_countDown->cmdGMTClick();
    QCOMPARE(m_host->journal,
             (QStringList{u"precise network time: stopped at its 15 s limit after 2 of up to 12 requests (a slow time "
                          u"source)"_s,
                          u"precise network time: +20 ms from the local clock, within 480 ms (2 requests)"_s}));
    QCOMPARE(m_countDown->dGMT, gmt(12, 0, 0));
}

void TestCountDown::firesAtTheMomentHoweverLongTheReadingTakes_data()
{
    QTest::addColumn<bool>("precise");
    QTest::addColumn<bool>("resynchronise");
    QTest::addColumn<int>("readingMs");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("firing"); // the first order goes out from a thread of its own

    const std::pair<Ticks, const char *> tickKinds[] = {
        {Ticks::OnTime, "ticks on time"}, {Ticks::Late, "late ticks"}, {Ticks::LateAndEditLeft, "late ticks, edit left"}};
    for (const bool precise : {true, false}) {
        for (const bool resynchronise : {false, true}) {
            for (const int readingMs : {0, 50, 7000, 12000}) {
                for (const auto &[ticks, name] : tickKinds) {
                    for (const bool firing : {false, true}) {
                        QTest::addRow("%s, %s, reading %d ms, %s%s", precise ? "precise" : "Date header",
                                      resynchronise ? "resynchronised" : "first reading", readingMs, name,
                                      firing ? ", fired by a thread" : "")
                            << precise << resynchronise << readingMs << int(ticks) << firing;
                    }
                }
            }
        }
    }
}

void TestCountDown::firesAtTheMomentHoweverLongTheReadingTakes()
{
    QFETCH(bool, precise);
    QFETCH(bool, resynchronise);
    QFETCH(int, readingMs);
    QFETCH(int, ticks);
    QFETCH(bool, firing);
    m_host->firing = firing;
    // The server reads 12:00:00.437 when the first reading arrives.
    const nanoseconds firstArrival = m_clocks->monotonic + std::chrono::milliseconds(readingMs);
    const qint64 firstArrivalUs = DateTimeToMilliseconds(gmt(12, 0, 0, 437)) * 1000;
    const auto serverUs = [&](nanoseconds monotonic) { return firstArrivalUs + (monotonic - firstArrival) / 1us; };
    int served = 0;
    m_host->serverPrecise = precise;
    m_host->server = [&] {
        m_clocks->monotonic += std::chrono::milliseconds(readingMs);
        ++served;
        return MillisecondsToDateTime(serverUs(m_clocks->monotonic) / 1000);
    };
    m_host->typed = resynchronise ? u"12:01:02"_s : u"12:00:30"_s;
    m_countDown->cmdGMTClick();
    QCOMPARE(m_countDown->nTimerStep, resynchronise ? 1 : 2);

    deliverTicks(Ticks(ticks), 120s);
    QCOMPARE(served, resynchronise ? 2 : 1);
    QCOMPARE(m_host->runs, 1);
    // The run starts at the moment, or the order it takes is sent then.
    const nanoseconds firedAt = firing ? m_host->preparations.back().second : m_host->ranAt;
    const qint64 lateUs = serverUs(firedAt) - DateTimeToMilliseconds(m_countDown->dRunGMT) * 1000;
    QVERIFY2(lateUs >= 0 && lateUs < 1000, qPrintable(u"fired %1 ms after the moment"_s.arg(double(lateUs) / 1000)));
    if (firing) {
        QVERIFY(m_clocks->holds.empty());
        QVERIFY(m_host->ranAt <= firedAt);
        for (const auto &[at, moment] : m_host->preparations)
            QCOMPARE(moment, firedAt);
    }
}

// The set moment 12,345 ms after the resynchronised reading, ticks on time. The count-down that
// steps by the nominal interval counts the pass in the resynchronising tick as 10 ms and fires
// in the 1,234th pass, 5 ms before the moment by its estimate and 10 ms before it in fact. The
// drift-free one counts that pass as the time since the reading (none), fires in the 1,235th
// and starts the run at the moment.
void TestCountDown::firesFor12345msAfterTheResynchronisation_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("passes");
    QTest::addColumn<qint64>("earlyMs");

    QTest::newRow("nominal") << int(EstimateStep::Nominal) << 1234 << qint64(10);
    QTest::newRow("elapsed") << int(EstimateStep::Elapsed) << 1235 << qint64(0);
}

void TestCountDown::firesFor12345msAfterTheResynchronisation()
{
    QFETCH(int, step);
    QFETCH(int, passes);
    QFETCH(qint64, earlyMs);
    m_countDown = std::make_unique<OrderCountDown>(*m_host, m_clocks->clocks(), EstimateStep(step));
    press(gmt(12, 0, 0), u"12:01:10"_s);
    tick(5s);
    QCOMPARE(m_countDown->nTimerStep, 1); // 65 s to go
    QCOMPARE(m_host->journal.size(), 1);
    m_host->readings.push_back(IncMilliseconds(gmt(12, 1, 10), -12345));
    tick(5s);
    QCOMPARE(m_countDown->nTimerStep, 2);
    const nanoseconds resynchronisedAt = m_clocks->monotonic;
    while (m_countDown->nTimerStep == 2 && m_host->finePasses < 2000)
        tick(10ms);

    QCOMPARE(m_host->finePasses, passes);
    QCOMPARE(MillisecondsBetween(m_countDown->dGMT, m_countDown->dRunGMT), qint64(5));
    QCOMPARE(m_host->runs, 1);
    QCOMPARE(m_clocks->holds, std::vector<nanoseconds>{5ms});
    QCOMPARE(m_host->ranAt - resynchronisedAt, nanoseconds(12345ms) - std::chrono::milliseconds(earlyMs));
}

void TestCountDown::firstPassIsTheFirstTickAfterThePress()
{
    press(gmt(12, 0, 0), u"12:00:01"_s);
    QCOMPARE(m_host->finePasses, 0);
    tick(10ms);
    QCOMPARE(m_host->finePasses, 1);
    QCOMPARE(m_countDown->dGMT, gmt(12, 0, 0, 10));
    for (int pass = 2; pass <= 99; ++pass)
        tick(10ms);
    QCOMPARE(m_countDown->nTimerStep, 2); // 10 ms to go: not yet within the window
    tick(10ms);
    QCOMPARE(m_countDown->nTimerStep, 3);
    QCOMPARE(m_host->finePasses, 100);
    QVERIFY(m_clocks->holds.empty()); // the estimate is at the moment
}

void TestCountDown::momentNotAheadNeverFires_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("equal to the reading") << u"12:00:00"_s;
    QTest::newRow("before the reading") << u"11:59:30"_s;
}

void TestCountDown::momentNotAheadNeverFires()
{
    QFETCH(QString, typed);
    press(gmt(12, 0, 0), typed);
    for (int pass = 0; pass < 3000; ++pass)
        tick(10ms);
    QCOMPARE(m_countDown->nTimerStep, 2);
    QCOMPARE(m_host->runs, 0);
    QCOMPARE(m_countDown->dGMT, gmt(12, 0, 30));
    QCOMPARE(m_host->now, u"Now(GMT) "_s + DateTimeToText(gmt(12, 0, 30)));
    QVERIFY(m_host->timerOn);
}

void TestCountDown::momentFiveMillisecondsAheadFiresAtTheFirstTick()
{
    press(IncMilliseconds(gmt(12, 0, 0), -5), u"12:00:00"_s);
    tick(10ms);
    QCOMPARE(m_countDown->nTimerStep, 3);
    QCOMPARE(m_host->runs, 1);
    QVERIFY(m_clocks->holds.empty()); // 5 ms past already: nothing to wait for
}

void TestCountDown::timedRunJournalAndWaitForTheMoment()
{
    // A reading 3.5 ms into its second: the estimate reaches the window 6.5 ms before the moment.
    press(gmt(12, 0, 0, 0), u"12:00:01"_s);
    m_clocks->monotonic += 3500us; // the press is 3.5 ms after the reading counts from
    m_countDown->edtGMTExit();
    for (int pass = 0; pass < 100 && m_countDown->nTimerStep == 2; ++pass)
        tick(10ms);

    QCOMPARE(m_host->journal, (QStringList{u"step 3 begin: place orders"_s, u"<run>"_s, u"step 3 finished times=3"_s}));
    QVERIFY(!m_host->timerOn);
    QVERIFY(!m_host->okEnabled);
    QCOMPARE(m_clocks->holds.size(), size_t(1));
    QVERIFY(m_clocks->holds[0] > 0ns && m_clocks->holds[0] < 10ms);
    // After the wait the monotonic clock stands exactly one second after the reading.
    QCOMPARE(m_clocks->monotonic, 1000s + 1s);
}

void TestCountDown::refusedRunAddsNoFinishedLine()
{
    m_host->refuse = true;
    press(IncMilliseconds(gmt(12, 0, 0), -5), u"12:00:00"_s);
    tick(10ms);
    QCOMPARE(m_host->journal, (QStringList{u"step 3 begin: place orders"_s, u"<run>"_s}));
    QCOMPARE(m_countDown->nTimerStep, 3);
}

void TestCountDown::secondLabel_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("7.000") << gmt(12, 0, 7, 0) << u"7.000"_s;
    QTest::newRow("7.005") << gmt(12, 0, 7, 5) << u"7.005"_s;
    QTest::newRow("7.045") << gmt(12, 0, 7, 45) << u"7.045"_s;
    QTest::newRow("59.999") << gmt(12, 0, 59, 999) << u"59.999"_s;
}

void TestCountDown::secondLabel()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(SecondText(value), text);
}

// Ticks every 30 ms (two of three lost), or one tick held up by half a second: the drift-free
// estimate still fires at the moment; the nominal one falls behind by every lost tick.
void TestCountDown::lostTicksDoNotDelayTheRun_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("gapMs");   // every tick comes this late
    QTest::addColumn<qint64>("stallMs"); // once, at 1 s, the process stands still this long
    QTest::addColumn<qint64>("lateMs");  // how late the nominal estimate fires

    QTest::newRow("elapsed, 30 ms ticks") << int(EstimateStep::Elapsed) << qint64(30) << qint64(0) << qint64(0);
    QTest::newRow("nominal, 30 ms ticks") << int(EstimateStep::Nominal) << qint64(30) << qint64(0) << qint64(6000);
    QTest::newRow("elapsed, 500 ms stall") << int(EstimateStep::Elapsed) << qint64(10) << qint64(500) << qint64(0);
    QTest::newRow("nominal, 500 ms stall") << int(EstimateStep::Nominal) << qint64(10) << qint64(500) << qint64(500);
}

void TestCountDown::lostTicksDoNotDelayTheRun()
{
    QFETCH(int, step);
    QFETCH(qint64, gapMs);
    QFETCH(qint64, stallMs);
    QFETCH(qint64, lateMs);
    m_countDown = std::make_unique<OrderCountDown>(*m_host, m_clocks->clocks(), EstimateStep(step));
    press(gmt(12, 0, 0), u"12:00:03"_s);
    const nanoseconds start = m_clocks->monotonic;
    bool stalled = false;
    while (m_countDown->nTimerStep == 2 && m_clocks->monotonic - start < 60s) {
        nanoseconds gap = std::chrono::milliseconds(gapMs);
        if (!stalled && m_clocks->monotonic - start >= 1s) {
            gap += std::chrono::milliseconds(stallMs);
            stalled = true;
        }
        tick(gap);
    }
    QCOMPARE(m_host->runs, 1);
    const qint64 firedAfterMs = (m_clocks->monotonic - start) / 1ms;
    QCOMPARE(firedAfterMs - 3000, lateMs);
}

// A tick held up across the whole 10 ms window still fires, at once.
void TestCountDown::longHoldUpAcrossTheMomentStillFires()
{
    press(gmt(12, 0, 0), u"12:00:01"_s);
    for (int pass = 0; pass < 95; ++pass)
        tick(10ms);
    QCOMPARE(m_countDown->nTimerStep, 2);
    tick(70ms); // 50 ms to go before it, 20 ms past after it
    QCOMPARE(m_countDown->nTimerStep, 3);
    QCOMPARE(m_host->runs, 1);
    QVERIFY(m_clocks->holds.empty());
}

// Ticks 0.3 ms after their nominal time: the tick 9.7 ms before the moment fires and the run
// waits the rest, where a whole-millisecond distance would wait for the next tick, 0.3 ms late.
void TestCountDown::ticksAFractionLateStillStartTheRunAtTheMoment()
{
    press(gmt(12, 0, 0), u"12:00:01"_s);
    const nanoseconds start = m_clocks->monotonic;
    m_clocks->monotonic += 300us;
    while (m_countDown->nTimerStep == 2 && m_host->finePasses < 200)
        tick(10ms);
    QCOMPARE(m_host->finePasses, 99);
    QCOMPARE(m_clocks->holds, std::vector<nanoseconds>{9700us});
    QCOMPARE(m_clocks->monotonic - start, nanoseconds(1s));
}

// A second before the moment (by the first tick within it) the first order is prepared for the
// moment on the monotonic clock, and again by the firing tick, which then waits for nothing: the
// run starts at once and takes the order's reply. Declined, the firing tick waits for the moment.
void TestCountDown::firstOrderIsPreparedASecondAhead_data()
{
    QTest::addColumn<bool>("firing");
    QTest::newRow("order on its way") << true;
    QTest::newRow("preparation declined") << false;
}

void TestCountDown::firstOrderIsPreparedASecondAhead()
{
    QFETCH(bool, firing);
    m_host->firing = firing;
    press(gmt(12, 0, 0, 0), u"12:00:05"_s);
    const nanoseconds moment = 1000s + 5s; // the reading arrived at 1000 s
    m_clocks->monotonic += 3500us;          // ticks 3.5 ms off the reading's milliseconds
    while (m_host->runs == 0 && m_host->finePasses < 1000)
        tick(10ms);

    QCOMPARE(m_host->runs, 1);
    QCOMPARE(m_host->preparations.size(), size_t(2));
    const auto [preparedAt, preparedFor] = m_host->preparations[0];
    QCOMPARE(preparedFor, moment);
    QCOMPARE(preparedAt, moment - 996500us); // the first tick less than a second before the moment
    QCOMPARE(m_host->preparations[1].second, moment); // by the firing tick
    QCOMPARE(m_host->preparations[1].first, m_host->ranAt - (firing ? 0ns : m_clocks->holds.at(0)));
    if (firing) {
        QVERIFY(m_clocks->holds.empty());
        QCOMPARE(m_host->ranAt, moment - 6500us); // the firing tick; the order leaves at the moment
    } else {
        QCOMPARE(m_clocks->holds, std::vector<nanoseconds>{6500us});
        QCOMPARE(m_host->ranAt, moment);
    }
    QCOMPARE(m_host->journal, (QStringList{u"step 3 begin: place orders"_s, u"<run>"_s, u"step 3 finished times=3"_s}));
    QCOMPARE(m_host->cancels, 0);
}

// A new reading moves the moment on the monotonic clock, and so does another typed moment: a
// prepared order is called back, and prepared again a second before the new moment. Leaving the
// time edit with the moment as it was keeps it.
void TestCountDown::newReadingOrMomentCallsTheFirstOrderBack_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("cancels");
    QTest::newRow("cmdGMT pressed again") << u"press"_s << 1;
    QTest::newRow("edit left, another moment") << u"edit 12:00:08"_s << 1;
    QTest::newRow("edit left, the same moment") << u"edit 12:00:05"_s << 0;
}

void TestCountDown::newReadingOrMomentCallsTheFirstOrderBack()
{
    QFETCH(QString, action);
    QFETCH(int, cancels);
    m_host->firing = true;
    press(gmt(12, 0, 0), u"12:00:05"_s);
    while (m_host->preparations.empty())
        tick(10ms);
    const int cancelsBefore = m_host->cancels;
    if (action == u"press"_s) {
        press(gmt(12, 0, 4, 100), u"12:00:06"_s); // the next moment, 1.9 s on
    } else {
        m_host->typed = action.section(u' ', 1);
        m_countDown->edtGMTExit();
    }
    QCOMPARE(m_host->cancels - cancelsBefore, cancels);
    QCOMPARE(m_host->runs, 0);

    while (m_countDown->nTimerStep == 2 && m_host->finePasses < 1000)
        tick(10ms);
    QCOMPARE(m_host->runs, 1);
    // Prepared anew for the new moment a second before it, and once more by the firing tick.
    QCOMPARE(m_host->preparations.size(), size_t(cancels ? 3 : 2));
    QCOMPARE(m_host->preparations.back().second, m_host->preparations[cancels ? 1 : 0].second);
}

// A prepared order that has gone out when a new reading comes cannot be called back: its run
// follows at once, and the new reading arms the timer again.
void TestCountDown::firstOrderGoneOutIsFollowedByItsRun()
{
    m_host->firing = true;
    press(gmt(12, 0, 0), u"12:00:05"_s);
    while (m_host->preparations.empty())
        tick(10ms);
    m_host->firingGone = true;
    press(gmt(12, 0, 4, 500), u"12:00:30"_s);
    QCOMPARE(m_host->runs, 1);
    QCOMPARE(m_host->journal, (QStringList{u"step 3 begin: place orders"_s, u"<run>"_s, u"step 3 finished times=3"_s}));
    QCOMPARE(m_countDown->nTimerStep, 2);
    QVERIFY(m_host->timerOn);
    QCOMPARE(m_countDown->dRunGMT, gmt(12, 0, 30));
}

void TestCountDown::momentNotAheadPreparesNothing()
{
    m_host->firing = true;
    press(gmt(12, 0, 0), u"11:59:59"_s);
    for (int pass = 0; pass < 300; ++pass)
        tick(10ms);
    QVERIFY(m_host->preparations.empty());
    QCOMPARE(m_host->runs, 0);
}

void TestCountDown::failedReadingChangesNothing()
{
    press(gmt(12, 0, 0), u"12:05:00"_s);
    const OrderCountDown before = *m_countDown;
    m_host->caption.clear();
    QVERIFY_THROWS_EXCEPTION(EHttpError, m_countDown->cmdGMTClick());
    QCOMPARE(m_countDown->sLastGMT, before.sLastGMT);
    QCOMPARE(m_countDown->nTimerStep, 1);
    QCOMPARE(m_countDown->dGMT, before.dGMT);
    QCOMPARE(m_host->caption, QString());
    QCOMPARE(m_host->arms, 1);
}

// The header and the caption show what came before the conversion fails; the estimate, the
// moment and the timer stay as they were.
void TestCountDown::headerThatDoesNotConvertStillShows()
{
    press(gmt(12, 0, 0), u"12:05:00"_s);
    const OrderCountDown before = *m_countDown;
    const QString header = u"Sat, 14 Mar 2026 12:xx:00 GMT"_s;
    m_host->headers.push_back(header);
    m_clocks->local = IncMilliseconds(m_clocks->local, 2500);
    QVERIFY_THROWS_EXCEPTION(EConvertError, m_countDown->cmdGMTClick());
    QCOMPARE(m_countDown->sLastGMT, header);
    QCOMPARE(m_host->caption, header + u' ' + DateTimeToText(m_clocks->local));
    QCOMPARE(m_countDown->bjDateTime, before.bjDateTime);
    QCOMPARE(m_countDown->dGMT, before.dGMT);
    QCOMPARE(m_countDown->dRunGMT, before.dRunGMT);
    QCOMPARE(m_countDown->nTimerStep, 1);
    QCOMPARE(m_host->arms, 1);
}

void TestCountDown::failedResynchronisationStaysInCoarseWait()
{
    press(gmt(12, 0, 0), u"12:01:05"_s);
    m_clocks->utc = gmt(12, 0, 5, 777);
    QVERIFY_THROWS_EXCEPTION(EHttpError, tick(5s)); // 60 s to go, no reading to be had
    QCOMPARE(m_countDown->nTimerStep, 1);
    QCOMPARE(m_countDown->LastSysTime.wMilliseconds, quint16(777));
    QCOMPARE(m_host->interval, 5000ms);
    m_host->readings.push_back(gmt(12, 0, 10));
    tick(5s);
    QCOMPARE(m_countDown->nTimerStep, 2);
}

void TestCountDown::conversionErrorStopsTheCountDown_data()
{
    QTest::addColumn<TDateTime>("reading");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("resyncHeader"); // what the resynchronisation reads, if it comes to one
    QTest::addColumn<int>("state");
    QTest::newRow("a Date that does not convert at the resynchronisation")
        << gmt(12, 0, 0) << u"12:01:05"_s << u"Fri, 31 Dec 9999 23:59:xx GMT"_s << 1;
    QTest::newRow("an estimate past the last day there is")
        << EncodeDateTime({9999, 12, 31, 23, 59, 59, 950}) << u"23:59:59"_s << QString() << 2;
}

// A tick that meets a date-time it cannot convert would meet it again at every later tick: the
// count-down stops at the first, and says why in the journal once. The error goes on to the
// general error handler, which shows it once.
void TestCountDown::conversionErrorStopsTheCountDown()
{
    QFETCH(TDateTime, reading);
    QFETCH(QString, typed);
    QFETCH(QString, resyncHeader);
    QFETCH(int, state);
    press(reading, typed);
    if (!resyncHeader.isEmpty())
        m_host->headers.push_back(resyncHeader);
    m_host->journal.clear();
    int failures = 0;
    QString message;
    for (int ticks = 0; ticks < 20 && m_host->timerOn; ++ticks) {
        try {
            tick(m_host->interval);
        } catch (const EConvertError &e) {
            ++failures;
            message = e.message();
        }
    }
    QCOMPARE(failures, 1);
    QVERIFY(!m_host->timerOn);
    QCOMPARE(m_countDown->nTimerStep, state);
    const QStringList stopped = m_host->journal.filter(u"count-down stopped"_s);
    QCOMPARE(stopped, QStringList{u"count-down stopped: "_s + message});
    QCOMPARE(m_host->journal.last(), stopped.first());
    QCOMPARE(m_host->runs, 0);
}

void TestCountDown::badTypedTimeKeepsTheMomentAndTheTimer()
{
    press(gmt(12, 0, 0), u"12:00:30"_s);
    const TDateTime moment = m_countDown->dRunGMT;
    const QString setLabel = m_host->set;
    for (const QString &typed : {u"24:00:00"_s, u"12:3_:00"_s, u"12::"_s}) {
        m_host->readings.push_back(gmt(12, 10, 0));
        m_host->typed = typed;
        QVERIFY_THROWS_EXCEPTION(EConvertError, m_countDown->cmdGMTClick());
        QCOMPARE(m_countDown->dRunGMT, moment);
        QCOMPARE(m_host->set, setLabel);
        QCOMPARE(m_countDown->dGMT, gmt(12, 10, 0)); // taken before the moment failed
        QCOMPARE(m_countDown->sLastGMT, m_host->caption.section(u' ', 0, 1));
        QCOMPARE(m_host->arms, 1);
        QCOMPARE(m_countDown->nTimerStep, 2);
    }
}

void TestCountDown::leavingTheTimeEditSetsTheMoment()
{
    press(gmt(12, 0, 0), u"12:00:30"_s);
    tick(10ms);
    tick(10ms);
    m_host->typed = u"12:00:45"_s;
    m_countDown->edtGMTExit();
    QCOMPARE(m_countDown->dRunGMT, gmt(12, 0, 45));
    QCOMPARE(m_host->set, u"Set(GMT)"_s + DateTimeToText(gmt(12, 0, 45)));
    // Back to the reading, carried forward by the 20 ms since it.
    QCOMPARE(m_countDown->dGMT, gmt(12, 0, 0, 20));
    QCOMPARE(m_countDown->nTimerStep, 2);
    m_host->typed = u"25:00:00"_s;
    QVERIFY_THROWS_EXCEPTION(EConvertError, m_countDown->edtGMTExit());
    QCOMPARE(m_countDown->dRunGMT, gmt(12, 0, 45));
}

// Stop in the coarse wait: the timer stops, the journal says so, the state stays as it was.
// The next press arms the count-down again.
void TestCountDown::stopDisarmsAnArmedCountDown()
{
    press(gmt(12, 0, 0), u"12:05:00"_s);
    QVERIFY(m_host->timerOn);
    m_countDown->Disarm();
    QVERIFY(!m_host->timerOn);
    QCOMPARE(m_countDown->nTimerStep, 1);
    QCOMPARE(m_host->journal, QStringList{DisarmedLine()});

    press(gmt(12, 4, 30), u"12:05:00"_s);
    QVERIFY(m_host->timerOn);
    QCOMPARE(m_countDown->nTimerStep, 2);
    deliverTicks(Ticks::OnTime, 31s);
    QCOMPARE(m_host->runs, 1);
}

void TestCountDown::stopInTheLastSecond_data()
{
    QTest::addColumn<bool>("gone");
    QTest::newRow("first order still held") << false;
    QTest::newRow("first order gone out") << true;
}

// Stop in the second before the moment, with the first order prepared: a held order is called
// back and nothing runs; one that has gone out already has its run at once, so that its reply is
// taken and logged (the host's StopRequested then ends the run after it), and nothing more is armed.
void TestCountDown::stopInTheLastSecond()
{
    QFETCH(bool, gone);
    m_host->firing = true;
    press(gmt(12, 0, 0), u"12:00:05"_s);
    while (m_host->preparations.empty())
        tick(10ms);
    m_host->firingGone = gone;
    m_host->journal.clear();
    m_countDown->Disarm();
    QCOMPARE(m_host->cancels, 1);
    QVERIFY(!m_host->timerOn);
    QCOMPARE(m_host->runs, gone ? 1 : 0);
    const QStringList run{u"step 3 begin: place orders"_s, u"<run>"_s, u"step 3 finished times=3"_s};
    QCOMPARE(m_host->journal, gone ? run : QStringList{DisarmedLine()});
    m_clocks->monotonic += 2s;
    QCOMPARE(m_host->runs, gone ? 1 : 0);
}

// Stop pressed while a reading waits on the time server, in the resynchronising tick and in a
// press that would arm anew: the reading is taken and shown, nothing is armed and no run starts.
void TestCountDown::stopDuringAReadingArmsNothing()
{
    press(gmt(12, 0, 0), u"12:01:01"_s);
    m_host->duringReading = [this] { m_countDown->Disarm(); };
    m_host->readings.push_back(gmt(12, 0, 6));
    tick(5s);
    QVERIFY(!m_host->timerOn);
    QCOMPARE(m_countDown->nTimerStep, 1);
    QCOMPARE(m_host->finePasses, 0);
    QVERIFY(!m_host->secondShown);
    QCOMPARE(m_host->journal, (QStringList{DateTimeToText(m_clocks->local), DisarmedLine(), u"step 2"_s,
                                           DateTimeToText(gmt(12, 0, 6)), u"0"_s}));

    const int arms = m_host->arms;
    press(gmt(12, 0, 50), u"12:01:00"_s);
    QCOMPARE(m_host->arms, arms);
    QVERIFY(!m_host->timerOn);
    QCOMPARE(m_host->now, u"Now(GMT) "_s + DateTimeToText(gmt(12, 0, 50)));
    QCOMPARE(m_host->runs, 0);
}

QTEST_APPLESS_MAIN(TestCountDown)
#include "tst_countdown.moc"
