#pragma once

#include "app/clocks.h"
#include "app/datetime.h"
#include "app/precisenettime.h"

#include <QString>

#include <chrono>
#include <optional>

// What the count-down needs of the place-order dialog: network time, the typed moment, its
// captions and journal, its timer, and the placement run.
class CountDownHost
{
public:
    virtual ~CountDownHost() = default;
    virtual QString ReadNetTime() = 0;                         // the time source's Date header
    virtual TDateTime HeaderToGmt(const QString &header) = 0;  // that header as GMT
    virtual QString TypedTime() = 0;                           // the set time of day, "hh:mm:ss"
    virtual void SetCaption(const QString &caption) = 0;
    virtual void AddJournalLine(const QString &line) = 0;
    virtual void ShowNow(const QString &caption) = 0;    // lblGMT
    virtual void ShowSet(const QString &caption) = 0;    // lblRunGMT
    virtual void ShowSecond(const QString &text) = 0;    // lblSecond
    virtual void RevealSecond() = 0;
    virtual void RunTimer(std::chrono::milliseconds interval) = 0; // (re)starts it
    virtual void StopTimer() = 0;
    virtual void DisableOk() = 0;
    virtual bool RunPlacements() = 0; // the timed run; false when it was refused
    virtual QString TimesText() = 0;  // edtTimes as it reads now
    // Network time to the millisecond when the user asked for it; none to read the Date header
    // alone (ReadNetTime).
    virtual std::optional<PreciseNetTime> ReadPreciseNetTime() { return std::nullopt; }
    // Gets the timed run's first order on its way to go out at moment (monotonic) from a thread
    // of its own, its connection made now; true when it is, or already was. False leaves the
    // order to the run, which the count-down then starts at the moment.
    virtual bool PrepareFiring(std::chrono::nanoseconds moment)
    {
        (void)moment;
        return false;
    }
    // Calls a prepared first order back; false when it has gone out already, so the run must follow.
    virtual bool CancelFiring() { return true; }
};

// How the estimate of GMT moves from tick to tick.
enum class EstimateStep {
    Elapsed, // by the time elapsed on the monotonic clock since the previous tick
    Nominal, // by the timer's nominal interval, whether ticks were lost or not (for comparison)
};

// The place-order dialog's timer: reads network time, waits coarsely in 5 s ticks until the set
// moment is at most 60 s away, reads network time again, counts down in 10 ms ticks and starts
// the placement run in the tick in which the estimate reaches the moment.
//
// The estimate moves by the elapsed time, so ticks that a busy or paused process never got do
// not make it fall behind. A reading, however long it took, stands for the moment it arrived:
// from there on the estimate is that reading plus the time since it. The tick whose step
// carries the estimate onto or past the moment fires even when the step was longer than the
// 10 ms window; a moment the estimate was already past never fires. A second before the moment
// the first order is prepared to go out at the moment from a thread of its own, on a connection
// made then (CountDownHost::PrepareFiring); the run started by the firing tick takes its reply.
// A new reading or moment calls it back. When no order could be prepared, the firing tick waits
// out what is left of the distance to the moment (less than a tick) before the run, so the run
// starts at the moment rather than up to a tick early.
class OrderCountDown final
{
public:
    OrderCountDown(CountDownHost &host, TimeClocks clocks, EstimateStep step = EstimateStep::Elapsed);

    void cmdGMTClick(); // read network time and arm
    void edtGMTExit();  // set the moment anew from the typed time
    // One tick. A conversion error of the estimate or of a resynchronising reading stops the
    // timer, adds a journal line and goes on to the caller; the run's own errors only go on.
    void Timer1Timer();
    // Stop: the timer stops, a prepared first order is called back, and a press or a tick still
    // waiting for its reading arms nothing; the next press arms it again. The state keeps its
    // value, as when the dialog closes. A first order that has gone out already cannot be called
    // back: its run follows at once, and the host's StopRequested() decides what comes after it.
    void Disarm();

    // State: 0 never armed, 1 coarse wait, 2 fine count-down, 3 fired.
    qint32 nTimerStep = 0;
    TDateTime dGMT = 0;       // the running estimate of GMT now
    TDateTime dRunGMT = 0;    // the set moment, GMT
    TDateTime bjDateTime = 0; // the network time of the last cmdGMT
    QString sLastGMT;         // the Date header of the last cmdGMT
    SystemTime LastSysTime;   // the UTC clock just before the resynchronising reading

    std::chrono::milliseconds Interval() const { return m_interval; }

private:
    struct NetReading
    {
        QString header;                  // the Date header as it came
        std::optional<TDateTime> gmt;    // a precise reading's time; none: the header's
        std::chrono::nanoseconds at{0};  // monotonic time the reading stands for
    };
    void CountTick(); // the coarse wait and the fine count-down of a tick
    NetReading TakeReading();
    TDateTime ReadingTime(const NetReading &reading); // raises EConvertError for a bad header
    void Restart(TDateTime estimate, std::chrono::nanoseconds at);
    void Advance(std::chrono::nanoseconds now);
    std::chrono::nanoseconds DistanceToMoment() const;
    std::chrono::nanoseconds MomentOnMonotonic() const;
    void ShowEstimate();
    void CallFiringBack();
    void Fire();

    CountDownHost &m_host;
    TimeClocks m_clocks;
    EstimateStep m_step;
    std::chrono::milliseconds m_interval{10};
    std::chrono::nanoseconds m_lastTick{0}; // monotonic time the estimate stands for
    std::chrono::nanoseconds m_carry{0};    // elapsed time below a millisecond, not yet in dGMT
    TDateTime m_reading = 0;                // the last network reading and when it arrived
    std::chrono::nanoseconds m_readingAt{0};
    bool m_haveReading = false;
    bool m_firingAsked = false;    // PrepareFiring was called a second ahead of the moment as it stands
    bool m_firingPrepared = false; // ... and the first order is on its way
    bool m_disarmed = false;       // by Disarm, since the last press
};

// How long before the moment the count-down has the first order's connection made.
inline constexpr std::chrono::seconds kEarlyConnection{1};

// The journal line of a count-down the user stopped.
QString DisarmedLine();

// The set moment: the calendar date of date at the time of day typed as "hh:mm:ss".
// Raises EConvertError for a time that is not one (an empty position, hour 24).
TDateTime SetMoment(TDateTime date, const QString &timeOfDay);

// Second of the minute "." three-digit millisecond ("7.045").
QString SecondText(TDateTime value);
