#include "app/countdown.h"

#include "node/error.h"
#include "node/usermessages.h"

#include <QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto kCoarseInterval = 5000ms;
constexpr auto kFineInterval = 10ms;
constexpr qint64 kFineWaitSeconds = 60;
constexpr qsizetype kStoppedReasonLimit = 200; // a Date header in the reason may be long

} // namespace

TDateTime SetMoment(TDateTime date, const QString &timeOfDay)
{
    static const QRegularExpression pattern(u"^(\\d\\d):(\\d\\d):(\\d\\d)$"_s);
    const QRegularExpressionMatch match = pattern.match(timeOfDay);
    if (!match.hasMatch())
        throw EConvertError(u"'%1' is not a valid time"_s.arg(timeOfDay));
    DateTimeParts parts = DecodeDateTime(date);
    parts.hour = match.captured(1).toInt();
    parts.minute = match.captured(2).toInt();
    parts.second = match.captured(3).toInt();
    parts.millisecond = 0;
    return EncodeDateTime(parts);
}

QString SecondText(TDateTime value)
{
    const DateTimeParts parts = DecodeDateTime(value);
    return QString::number(parts.second) + u'.' + u"%1"_s.arg(parts.millisecond, 3, 10, QChar(u'0'));
}

OrderCountDown::OrderCountDown(CountDownHost &host, TimeClocks clocks, EstimateStep step)
    : m_host(host), m_clocks(std::move(clocks)), m_step(step)
{
}

void OrderCountDown::Restart(TDateTime estimate, std::chrono::nanoseconds at)
{
    dGMT = estimate;
    m_lastTick = at;
    m_carry = 0ns;
}

// Moves the estimate on to the monotonic time now, keeping what is below a millisecond for later
// so that the steps add up to the elapsed time exactly. A time before the one the estimate
// stands for (read before a reading that took a while) adds nothing and moves nothing back.
void OrderCountDown::Advance(std::chrono::nanoseconds now)
{
    if (m_step == EstimateStep::Nominal) {
        const qint64 stepMs = nTimerStep == 1 ? m_interval.count() / 1000 * 1000 : m_interval.count();
        m_lastTick = std::max(m_lastTick, now);
        dGMT = IncMilliseconds(dGMT, stepMs);
        return;
    }
    if (now <= m_lastTick)
        return;
    const std::chrono::nanoseconds elapsed = m_carry + (now - m_lastTick);
    m_carry = elapsed % 1ms;
    m_lastTick = now;
    dGMT = IncMilliseconds(dGMT, elapsed / 1ms);
}

// From the estimate, which stands for the monotonic time m_lastTick - m_carry, to the set moment;
// negative when the moment is past.
std::chrono::nanoseconds OrderCountDown::DistanceToMoment() const
{
    return std::chrono::milliseconds(DateTimeToMilliseconds(dRunGMT) - DateTimeToMilliseconds(dGMT)) - m_carry;
}

// The moment as the monotonic time at which the estimate reaches it.
std::chrono::nanoseconds OrderCountDown::MomentOnMonotonic() const
{
    return m_lastTick + DistanceToMoment();
}

void OrderCountDown::ShowEstimate()
{
    m_host.ShowNow(u"Now(GMT) "_s + DateTimeToText(dGMT));
}

// A precise reading, when the host gives one, stands for the server's clock to the microsecond
// and goes to the journal with its offset from the local clock; else the Date header is read.
// Either stands for the monotonic time at which it arrived; a precise reading's whole
// milliseconds, for the moment that much before.
OrderCountDown::NetReading OrderCountDown::TakeReading()
{
    if (const std::optional<PreciseNetTime> precise = m_host.ReadPreciseNetTime()) {
        const std::chrono::microseconds belowMs((precise->serverUtcUs % 1000 + 1000) % 1000);
        const qint64 serverMs = (precise->serverUtcUs - belowMs.count()) / 1000;
        const std::chrono::nanoseconds at = m_clocks.monotonic() - belowMs;
        if (precise->limitReached)
            m_host.AddJournalLine(u"precise network time: stopped at its %1 s limit after %2 of up to %3 requests "
                                  u"(a slow time source)"_s.arg(kPreciseNetTimeLimit.count() / 1000)
                                      .arg(precise->requests)
                                      .arg(kPreciseNetTimeMaxRequests));
        m_host.AddJournalLine(u"precise network time: %1 ms from the local clock, within %2 ms (%3 requests)"_s
                                  .arg(precise->offsetMs > 0 ? u"+"_s + QString::number(precise->offsetMs)
                                                             : QString::number(precise->offsetMs))
                                  .arg(precise->uncertaintyMs)
                                  .arg(precise->requests));
        const qint64 epochMs = DateTimeToMilliseconds(kUnixEpochDay);
        return {precise->lastDate, MillisecondsToDateTime(epochMs + serverMs), at};
    }
    const QString header = m_host.ReadNetTime();
    return {header, std::nullopt, m_clocks.monotonic()};
}

TDateTime OrderCountDown::ReadingTime(const NetReading &reading)
{
    return reading.gmt ? *reading.gmt : m_host.HeaderToGmt(reading.header);
}

QString DisarmedLine()
{
    return u"stopped: the timed run is disarmed"_s;
}

void OrderCountDown::Disarm()
{
    m_disarmed = true;
    m_host.StopTimer();
    m_firingAsked = false;
    if (std::exchange(m_firingPrepared, false) && !m_host.CancelFiring()) {
        nTimerStep = 3;
        Fire();
        return;
    }
    m_host.AddJournalLine(DisarmedLine());
}

void OrderCountDown::cmdGMTClick()
{
    m_disarmed = false;
    const NetReading reading = TakeReading();
    // The header and the caption first: a header that does not convert still shows what came.
    sLastGMT = reading.header;
    m_host.SetCaption(sLastGMT + u' ' + DateTimeToText(m_clocks.local()));
    bjDateTime = ReadingTime(reading);
    CallFiringBack(); // the estimate starts anew: its moment on the monotonic clock moves
    m_reading = bjDateTime;
    m_readingAt = reading.at;
    m_haveReading = true;
    Restart(bjDateTime, reading.at);
    ShowEstimate();
    dRunGMT = SetMoment(bjDateTime, m_host.TypedTime());
    m_host.ShowSet(u"Set(GMT) "_s + DateTimeToText(dRunGMT));
    if (m_disarmed) // stopped while the reading waited
        return;
    if (SecondsBetween(dGMT, dRunGMT) > kFineWaitSeconds) {
        nTimerStep = 1;
        m_interval = kCoarseInterval;
    } else {
        nTimerStep = 2;
        m_interval = kFineInterval;
    }
    m_host.RunTimer(m_interval);
}

void OrderCountDown::edtGMTExit()
{
    // The estimate goes back to the last network reading. While the timer runs, the time since
    // that reading is added, or the count-down would fall behind by it.
    if (m_step == EstimateStep::Elapsed && m_haveReading) {
        Restart(m_reading, m_readingAt);
        Advance(m_clocks.monotonic());
    } else {
        dGMT = bjDateTime;
    }
    const TDateTime moment = SetMoment(bjDateTime, m_host.TypedTime());
    // Leaving the edit with the moment as it was keeps a prepared order; the nominal estimate
    // has gone back to the reading, so its moment moves on the monotonic clock whatever was typed.
    if (moment != dRunGMT || m_step == EstimateStep::Nominal)
        CallFiringBack();
    dRunGMT = moment;
    m_host.ShowSet(u"Set(GMT)"_s + DateTimeToText(dRunGMT));
}

void OrderCountDown::Timer1Timer()
{
    try {
        CountTick();
    } catch (const EConvertError &e) {
        // A reading or an estimate that is no date-time fails again at every tick: the count-down
        // stops at the first, so the user gets one message rather than one a tick.
        m_host.StopTimer();
        m_host.AddJournalLine(u"count-down stopped: "_s + OneLineText(e.message(), kStoppedReasonLimit));
        throw;
    }
    if (nTimerStep == 3)
        Fire();
}

void OrderCountDown::CountTick()
{
    if (nTimerStep == 1) {
        m_host.AddJournalLine(DateTimeToText(m_clocks.local()));
        Advance(m_clocks.monotonic());
        ShowEstimate();
        if (SecondsBetween(dGMT, dRunGMT) > kFineWaitSeconds)
            return;
        LastSysTime = ToSystemTime(m_clocks.utc());
        const NetReading netReading = TakeReading();
        const TDateTime reading = ReadingTime(netReading);
        Restart(reading, netReading.at);
        m_reading = reading;
        m_readingAt = netReading.at;
        const int d = int(ToSystemTime(m_clocks.utc()).wMilliseconds) - int(LastSysTime.wMilliseconds);
        m_host.AddJournalLine(u"step 2"_s);
        m_host.AddJournalLine(DateTimeToText(dGMT));
        m_host.AddJournalLine(QString::number(d));
        if (m_disarmed) // stopped while the reading waited
            return;
        nTimerStep = 2;
        m_interval = kFineInterval;
        m_host.RunTimer(m_interval);
        m_host.RevealSecond();
    }

    if (nTimerStep == 2) {
        const qint64 before = DateTimeToMilliseconds(dGMT);
        // The clock is read here, not at the top of the tick: a resynchronising reading may just
        // have taken seconds, and the estimate stands for the moment that reading arrived.
        Advance(m_clocks.monotonic());
        const qint64 moment = DateTimeToMilliseconds(dRunGMT);
        const bool reached = before < moment && DateTimeToMilliseconds(dGMT) >= moment;
        // The distance counts the elapsed time below a millisecond too, so a tick a fraction of
        // a millisecond late is not taken for one a whole tick early.
        if (std::chrono::abs(DistanceToMoment()) < m_interval || reached)
            nTimerStep = 3;
        ShowEstimate();
        m_host.ShowSecond(SecondText(dGMT));
        // The first order's connection is made a second ahead, by the firing tick at the latest.
        if (nTimerStep == 2 && !m_firingAsked && DistanceToMoment() > 0ns && DistanceToMoment() <= kEarlyConnection) {
            m_firingAsked = true;
            m_firingPrepared = m_host.PrepareFiring(MomentOnMonotonic());
        }
    }
}

// A prepared first order that has gone out already cannot be called back: its run follows now.
void OrderCountDown::CallFiringBack()
{
    m_firingAsked = false;
    if (!std::exchange(m_firingPrepared, false) || m_host.CancelFiring())
        return;
    nTimerStep = 3;
    Fire();
}

void OrderCountDown::Fire()
{
    m_host.StopTimer();
    m_host.AddJournalLine(u"step 3 begin: place orders"_s);
    m_host.DisableOk();
    m_firingAsked = false;
    m_firingPrepared = false; // the run takes it
    const std::chrono::nanoseconds moment = MomentOnMonotonic();
    if (!m_host.PrepareFiring(moment)) {
        const std::chrono::nanoseconds wait = moment - m_clocks.monotonic();
        if (wait > 0ns)
            m_clocks.hold(wait);
    }
    if (!m_host.RunPlacements())
        return;
    m_host.AddJournalLine(u"step 3 finished times="_s + m_host.TimesText());
}
