// The Date header conversions over a header value as it came (its bytes read as Latin-1, as
// header values are): GMT wall-clock time, Beijing time, and the seconds the precise network-time
// reading takes (and that reading itself, on simulated clocks). The conversions may raise
// EConvertError (the error the program shows); anything else is a finding, and so is a result
// that is no finite date-time, or a GMT conversion that disagrees with the seconds the precise
// reading takes from the same header.
#include "fuzztarget.h"

#include "app/precisenettime.h"
#include "app/timeservices.h"
#include "node/error.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

void checkFinite(TDateTime value, const char *what)
{
    if (!std::isfinite(value))
        fuzzPropertyFailed(what, "gave a date-time that is not finite");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString header = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<TDateTime> gmt;
    try {
        gmt = GmtHeaderToDateTime(header);
        checkFinite(*gmt, "GmtHeaderToDateTime");
    } catch (const EConvertError &) {
    }
    try {
        checkFinite(GmtHeaderToBeijingDateTime(header), "GmtHeaderToBeijingDateTime");
    } catch (const EConvertError &) {
    }
    // Both readers of one header must name the same second when both read it.
    const std::optional<qint64> seconds = ParseHttpDateSeconds(header);
    if (gmt && seconds && DateTimeToMilliseconds(*gmt) - DateTimeToMilliseconds(kUnixEpochDay) != *seconds * 1000)
        fuzzPropertyFailed("GmtHeaderToDateTime", "names another second than ParseHttpDateSeconds");
    // The precise reading on simulated clocks, every reply carrying this header: it refuses a
    // header it cannot use with the program's Exception, a clear message.
    qint64 monotonicUs = 1000000;
    NetTimeProbeEnvironment environment;
    environment.monotonicUs = [&] { return monotonicUs += 20000; };
    environment.utcUs = [&] { return qint64(1391422272013000) + monotonicUs; };
    environment.waitUntil = [&](qint64 until) { monotonicUs = std::max(monotonicUs, until); };
    environment.fetchDate = [&](std::optional<qint64>) { return header; };
    try {
        (void)ReadPreciseNetTime(environment, 3);
    } catch (const Exception &) {
    }
    return 0;
}
