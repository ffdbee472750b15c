#include "app/countdown.h"

#include "node/error.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto kCoarseInterval = 5000ms;
constexpr auto kFineInterval = 10ms;
constexpr qint64 kFineWaitSeconds = 60;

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
// so that the steps add up to the elapsed time exactly.
void OrderCountDown::Advance(std::chrono::nanoseconds now)
{
    qint64 stepMs = 0;
    if (m_step == EstimateStep::Nominal) {
        stepMs = nTimerStep == 1 ? m_interval.count() / 1000 * 1000 : m_interval.count();
    } else {
        const std::chrono::nanoseconds elapsed = m_carry + std::max(now - m_lastTick, 0ns);
        stepMs = elapsed / 1ms;
        m_carry = elapsed % 1ms;
    }
    m_lastTick = now;
    dGMT = IncMilliseconds(dGMT, stepMs);
}

// From the estimate, which stands for the monotonic time m_lastTick - m_carry, to the set moment;
// negative when the moment is past.
std::chrono::nanoseconds OrderCountDown::DistanceToMoment() const
{
    return std::chrono::milliseconds(DateTimeToMilliseconds(dRunGMT) - DateTimeToMilliseconds(dGMT)) - m_carry;
}

void OrderCountDown::ShowEstimate()
{
    m_host.ShowNow(u"Now(GMT) "_s + DateTimeToText(dGMT));
}

// A precise reading, when the host gives one, stands for the server's clock to the millisecond
// and goes to the journal with its offset from the local clock; else the Date header is read.
OrderCountDown::NetReading OrderCountDown::TakeReading()
{
    if (const std::optional<PreciseNetTime> precise = m_host.ReadPreciseNetTime()) {
        const std::chrono::nanoseconds at = m_clocks.monotonic();
        m_host.AddJournalLine(u"precise network time: %1 ms from the local clock, within %2 ms (%3 requests)"_s
                                  .arg(precise->offsetMs > 0 ? u"+"_s + QString::number(precise->offsetMs)
                                                             : QString::number(precise->offsetMs))
                                  .arg(precise->uncertaintyMs)
                                  .arg(precise->requests));
        const qint64 epochMs = DateTimeToMilliseconds(kUnixEpochDay);
        return {precise->lastDate, MillisecondsToDateTime(epochMs + precise->serverUtcMs), at, true};
    }
    const QString header = m_host.ReadNetTime();
    const std::chrono::nanoseconds at = m_clocks.monotonic();
    return {header, m_host.HeaderToGmt(header), at, false};
}

void OrderCountDown::cmdGMTClick()
{
    const NetReading reading = TakeReading();
    const std::chrono::nanoseconds readAt = reading.at;
    sLastGMT = reading.header;
    m_host.SetCaption(sLastGMT + u' ' + DateTimeToText(m_clocks.local()));
    bjDateTime = reading.gmt;
    m_reading = bjDateTime;
    m_readingAt = readAt;
    m_haveReading = true;
    m_readingPrecise = reading.precise;
    Restart(bjDateTime, readAt);
    ShowEstimate();
    dRunGMT = SetMoment(bjDateTime, m_host.TypedTime());
    m_host.ShowSet(u"Set(GMT) "_s + DateTimeToText(dRunGMT));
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
    dRunGMT = SetMoment(bjDateTime, m_host.TypedTime());
    m_host.ShowSet(u"Set(GMT)"_s + DateTimeToText(dRunGMT));
}

void OrderCountDown::Timer1Timer()
{
    const std::chrono::nanoseconds now = m_clocks.monotonic();
    bool resynchronised = false;

    if (nTimerStep == 1) {
        m_host.AddJournalLine(DateTimeToText(m_clocks.local()));
        Advance(now);
        ShowEstimate();
        if (SecondsBetween(dGMT, dRunGMT) > kFineWaitSeconds)
            return;
        LastSysTime = ToSystemTime(m_clocks.utc());
        const NetReading netReading = TakeReading();
        const std::chrono::nanoseconds readAt = netReading.at;
        const TDateTime reading = netReading.gmt;
        Restart(reading, readAt);
        m_reading = reading;
        m_readingAt = readAt;
        m_readingPrecise = netReading.precise;
        const int d = int(ToSystemTime(m_clocks.utc()).wMilliseconds) - int(LastSysTime.wMilliseconds);
        m_host.AddJournalLine(u"step 2"_s);
        m_host.AddJournalLine(DateTimeToText(dGMT));
        m_host.AddJournalLine(QString::number(d));
        nTimerStep = 2;
        m_interval = kFineInterval;
        m_host.RunTimer(m_interval);
        m_host.RevealSecond();
        resynchronised = true;
    }

    if (nTimerStep == 2) {
        const qint64 before = DateTimeToMilliseconds(dGMT);
        if (resynchronised && !m_readingPrecise) {
            // The pass within the resynchronising tick steps one nominal interval, so that with
            // ticks on time every pass count stays as the count-down has always had it (the
            // reading then stands 10 ms ahead, well inside a Date header's one-second steps).
            // Later passes step by the elapsed time, and so does this one after a precise reading,
            // which a nominal step would put 10 ms ahead of the server.
            dGMT = IncMilliseconds(dGMT, m_interval.count());
        } else {
            Advance(now);
        }
        const qint64 moment = DateTimeToMilliseconds(dRunGMT);
        const bool reached = before < moment && DateTimeToMilliseconds(dGMT) >= moment;
        // The distance counts the elapsed time below a millisecond too, so a tick a fraction of
        // a millisecond late is not taken for one a whole tick early.
        if (std::chrono::abs(DistanceToMoment()) < m_interval || reached)
            nTimerStep = 3;
        ShowEstimate();
        m_host.ShowSecond(SecondText(dGMT));
    }

    if (nTimerStep == 3)
        Fire();
}

void OrderCountDown::Fire()
{
    m_host.StopTimer();
    m_host.AddJournalLine(u"step 3 begin: place orders"_s);
    m_host.DisableOk();
    const std::chrono::nanoseconds wait = m_lastTick + DistanceToMoment() - m_clocks.monotonic();
    if (wait > 0ns)
        m_clocks.hold(wait);
    if (!m_host.RunPlacements())
        return;
    m_host.AddJournalLine(u"step 3 finished times="_s + m_host.TimesText());
}
