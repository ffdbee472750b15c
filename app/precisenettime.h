#pragma once

#include "app/timeservices.h"

#include <QString>

#include <functional>
#include <optional>

// Network time to the millisecond from a web server whose Date header counts whole seconds.
//
// Every reply tells that the server's clock read S seconds at some moment between sending the
// request and receiving the reply. With offset = server clock - local monotonic clock, a request
// sent at s and answered at r therefore bounds the offset to [S - r, S + 1 s - s). The reader
// intersects these bounds and times each further request so that, if the offset were the middle
// of what is still possible, the server would read its Date exactly on a second boundary: the
// second it reports then tells which half holds the true offset. Each request halves the interval
// (down to the round trip), so a dozen requests take it from one second to about a millisecond.

// The clocks and the request the reader needs, injectable so tests can run on simulated time.
struct NetTimeProbeEnvironment
{
    std::function<qint64()> monotonicUs; // a steady clock, microseconds
    std::function<qint64()> utcUs;       // the local wall clock, microseconds since 1970 UTC
    std::function<void(qint64 monotonicUs)> waitUntil;
    // One request to the time server; returns its Date header text (empty when it has none).
    // Raises when no reply arrives.
    std::function<QString()> fetchDate;
    // Told the number of each request (from 1) as it is sent; may be empty.
    std::function<void(int request)> requestStarting;
};

struct PreciseNetTime
{
    qint64 serverUtcUs = 0;    // the server's clock at the moment the reading ended, microseconds
    qint64 offsetMs = 0;       // server clock minus local wall clock
    qint64 uncertaintyMs = 0;  // half the width of the interval the deciding replies leave
    int requests = 0;
    QString lastDate;          // the Date header of the last request, as it came
};

inline constexpr int kPreciseNetTimeMaxRequests = 12;

// Takes the reading: at most maxRequests requests, stopping early once the interval is no wider
// than targetWidthUs. Raises Exception with a clear text when a reply has no usable Date header
// or when the server's Date does not tick with its clock.
PreciseNetTime ReadPreciseNetTime(const NetTimeProbeEnvironment &environment,
                                  int maxRequests = kPreciseNetTimeMaxRequests, qint64 targetWidthUs = 2000);

// Seconds since 1970 UTC of an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", years 1 to 9999), or none.
std::optional<qint64> ParseHttpDateSeconds(const QString &date);

// The environment of a real reading: steady_clock, the system clock and a sleeping wait.
NetTimeProbeEnvironment SystemNetTimeEnvironment(std::function<QString()> fetchDate);

// A real reading of the time server at aUrl, each request a bodyless POST as GetNetTime sends
// (an https server checked against trustedCertificates, PEM, or the system's store when empty);
// requestStarting as in NetTimeProbeEnvironment.
PreciseNetTime ReadPreciseNetTime(const QString &aUrl, const NetTimeTimeouts &timeouts = {},
                                  const QByteArray &trustedCertificates = {},
                                  std::function<void(int request)> requestStarting = {});
