#include "app/precisenettime.h"

#include "app/timeservices.h"
#include "node/error.h"
#include "node/httpclient.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kSecondUs = 1000000;
constexpr qint64 kSchedulingMarginUs = 2000; // time to get the next request under way

qint64 FloorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

qint64 CeilDiv(qint64 value, qint64 divisor)
{
    return -FloorDiv(-value, divisor);
}

qint64 SteadyNowUs()
{
    using namespace std::chrono;
    return qint64(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text.left(80) + QLatin1Char('"');
}

} // namespace

std::optional<qint64> ParseHttpDateSeconds(const QString &date)
{
    static const QRegularExpression separators(u"[, :]+"_s);
    const QStringList pieces = date.split(separators, Qt::SkipEmptyParts);
    if (pieces.size() < 7)
        return std::nullopt;
    bool ok[5] = {};
    const int day = pieces[1].toInt(&ok[0]);
    const int year = pieces[3].toInt(&ok[1]);
    const int hour = pieces[4].toInt(&ok[2]);
    const int minute = pieces[5].toInt(&ok[3]);
    const int second = pieces[6].toInt(&ok[4]);
    const QDate calendarDate(year, MonthNumberText(pieces[2]).toInt(), day); // month 0 when unknown
    // An HTTP date's year has four digits; a wider one would also overflow the reading's microseconds.
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || !calendarDate.isValid()
        || year < 1 || year > 9999 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return std::nullopt;
    const qint64 days = calendarDate.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

PreciseNetTime ReadPreciseNetTime(const NetTimeProbeEnvironment &environment, int maxRequests, qint64 targetWidthUs,
                                  std::chrono::milliseconds limit)
{
    const qint64 limitUs = environment.monotonicUs() + qint64(limit.count()) * 1000;
    // The possible offsets (server clock - monotonic clock, microseconds): [low, high).
    qint64 low = 0;
    qint64 high = 0;
    qint64 roundTripUs = 0;
    int requests = 0;
    bool limitReached = false;
    QString lastDate;
    for (; requests < std::max(1, maxRequests); ++requests) {
        if (requests > 0) {
            if (high - low <= targetWidthUs)
                break;
            // Send so that the middle of the next round trip falls, under the middle offset, on
            // the server's next second boundary that can still be reached.
            const qint64 middle = low + (high - low) / 2;
            const qint64 earliest = environment.monotonicUs() + roundTripUs / 2 + kSchedulingMarginUs;
            const qint64 boundary = CeilDiv(earliest + middle, kSecondUs) * kSecondUs;
            const qint64 sendAt = boundary - middle - roundTripUs / 2;
            if (sendAt + roundTripUs > limitUs) {
                limitReached = true; // the reply would come after the limit
                break;
            }
            environment.waitUntil(sendAt);
        }
        if (environment.requestStarting)
            environment.requestStarting(requests + 1);
        const qint64 sent = environment.monotonicUs();
        QString date;
        try {
            date = environment.fetchDate(requests == 0 ? std::nullopt : std::optional<qint64>(limitUs));
        } catch (...) {
            // A request given up at the limit ends the reading; any other failure ends it too.
            if (requests == 0 || environment.monotonicUs() < limitUs)
                throw;
            limitReached = true;
            break;
        }
        lastDate = date;
        const qint64 received = environment.monotonicUs();
        const std::optional<qint64> seconds = ParseHttpDateSeconds(date);
        if (!seconds)
            throw Exception(date.isEmpty()
                                ? u"The time server's reply has no Date header"_s
                                : u"The time server's Date header is not an HTTP date: "_s + Quoted(date));
        const qint64 readLow = *seconds * kSecondUs - received;
        const qint64 readHigh = (*seconds + 1) * kSecondUs - sent;
        low = requests == 0 ? readLow : std::max(low, readLow);
        high = requests == 0 ? readHigh : std::min(high, readHigh);
        roundTripUs = received - sent;
        if (low >= high)
            throw Exception(u"The time server's Date does not tick with its clock (last Date "_s + Quoted(date)
                            + u"); no precise reading"_s);
    }

    const qint64 offsetUs = low + (high - low) / 2;
    const qint64 endMonotonicUs = environment.monotonicUs();
    const qint64 endUtcUs = environment.utcUs();
    const qint64 serverUtcUs = endMonotonicUs + offsetUs;
    PreciseNetTime reading;
    reading.serverUtcUs = serverUtcUs;
    reading.offsetMs = FloorDiv(serverUtcUs - endUtcUs + 500, 1000);
    reading.uncertaintyMs = CeilDiv(high - low, 2000);
    reading.requests = requests;
    reading.lastDate = lastDate;
    reading.limitReached = limitReached;
    reading.endMonotonicUs = endMonotonicUs;
    return reading;
}

NetTimeProbeEnvironment SystemNetTimeEnvironment(std::function<QString(std::optional<qint64>)> fetchDate)
{
    using namespace std::chrono;
    NetTimeProbeEnvironment environment;
    environment.monotonicUs = &SteadyNowUs;
    environment.utcUs = [] {
        return qint64(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
    };
    environment.waitUntil = [](qint64 monotonicUs) {
        std::this_thread::sleep_until(steady_clock::time_point(microseconds(monotonicUs)));
    };
    environment.fetchDate = std::move(fetchDate);
    return environment;
}

PreciseNetTime ReadPreciseNetTime(const QString &aUrl, const NetTimeTimeouts &timeouts,
                                  const QByteArray &trustedCertificates, std::chrono::milliseconds limit,
                                  std::function<void(int request)> requestStarting)
{
    using namespace std::chrono;
    // The reading's thread only counts its requests; this thread tells them, between its waits.
    const auto started = std::make_shared<std::atomic<int>>(0);
    // Off this thread, whose while-waiting hook would delay the moment a reply is taken, and so
    // widen every bound it gives, by as long as the windows take to repaint.
    std::future<PreciseNetTime> result = std::async(std::launch::async, [=] {
        // One client for the whole reading: after the first request the connection is kept, so
        // the later round trips are short and alike (an https source's handshake is paid once).
        DateHeaderReader reader(timeouts, trustedCertificates);
        const auto fetch = [&reader, &aUrl](std::optional<qint64> untilUs) {
            if (!untilUs)
                return reader.Read(aUrl);
            return reader.Read(aUrl, milliseconds(std::max<qint64>(1, CeilDiv(*untilUs - SteadyNowUs(), 1000))));
        };
        NetTimeProbeEnvironment environment = SystemNetTimeEnvironment(fetch);
        environment.requestStarting = [started](int request) { started->store(request); };
        return ReadPreciseNetTime(environment, kPreciseNetTimeMaxRequests, 2000, limit);
    });
    int told = 0;
    WaitWhileWaiting([&](milliseconds slice) {
        const bool done = result.wait_for(slice) == std::future_status::ready;
        // Each request is told, in order, even when several started within one slice.
        for (const int request = started->load(); requestStarting && told < request;)
            requestStarting(++told);
        return done;
    });
    PreciseNetTime reading = result.get();
    // The reading stood for the moment it ended over there; it is handed over now.
    const qint64 nowUs = SteadyNowUs();
    reading.serverUtcUs += nowUs - reading.endMonotonicUs;
    reading.endMonotonicUs = nowUs;
    return reading;
}
