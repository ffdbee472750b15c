// The Date header conversions over a header value as it came (its bytes read as Latin-1, as
// header values are): GMT wall-clock time with a fixed local clock for the missing pieces,
// Beijing time, and the seconds the precise network-time reading takes (and that reading itself,
// on simulated clocks). The conversions may raise
// EConvertError (the error the program shows); anything else is a finding, and so is a result
// that is no finite date-time.
#include "fuzztarget.h"

#include "app/precisenettime.h"
#include "app/timeservices.h"
#include "node/error.h"

#include <algorithm>
#include <cmath>

namespace {

// 2014-02-03 10:11:12.013, the local clock a conversion falls back on.
constexpr TDateTime kLocalNow = 41673.424444594907;

void checkFinite(TDateTime value, const char *what)
{
    if (!std::isfinite(value))
        fuzzPropertyFailed(what, "gave a date-time that is not finite");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString header = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        checkFinite(GmtHeaderToDateTime(header, [] { return kLocalNow; }), "GmtHeaderToDateTime");
    } catch (const EConvertError &) {
    }
    try {
        checkFinite(GmtHeaderToBeijingDateTime(header), "GmtHeaderToBeijingDateTime");
    } catch (const EConvertError &) {
    }
    (void)ParseHttpDateSeconds(header);
    // The precise reading on simulated clocks, every reply carrying this header: it refuses a
    // header it cannot use with the program's Exception, a clear message.
    qint64 monotonicUs = 1000000;
    NetTimeProbeEnvironment environment;
    environment.monotonicUs = [&] { return monotonicUs += 20000; };
    environment.utcUs = [&] { return qint64(1391422272013000) + monotonicUs; };
    environment.waitUntil = [&](qint64 until) { monotonicUs = std::max(monotonicUs, until); };
    environment.fetchDate = [&] { return header; };
    try {
        (void)ReadPreciseNetTime(environment, 3);
    } catch (const Exception &) {
    }
    return 0;
}
