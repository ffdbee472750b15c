#pragma once

#include "app/timeservices.h"

#include <QString>

#include <chrono>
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
//
// The reading has a limit for the whole of it: a slow time source would multiply its wait by the
// number of requests. The first request waits as long as a single Date reading does (it is one);
// no later request is sent that could not be answered before the limit, and one still unanswered
// at the limit is given up. The replies taken so far then make the reading, a wider one.

// The clocks and the request the reader needs, injectable so tests can run on simulated time.
struct NetTimeProbeEnvironment
{
    std::function<qint64()> monotonicUs; // a steady clock, microseconds
    std::function<qint64()> utcUs;       // the local wall clock, microseconds since 1970 UTC
    std::function<void(qint64 monotonicUs)> waitUntil;
    // One request to the time server; returns its Date header text (empty when it has none).
    // Raises when no reply arrives: for a request with untilUs, at the latest when the monotonic
    // clock reaches untilUs; without, within the time-outs of a single Date reading.
    std::function<QString(std::optional<qint64> untilUs)> fetchDate;
    // Told the number of each request (from 1) as it is sent; may be empty.
    std::function<void(int request)> requestStarting;
};

struct PreciseNetTime
{
    qint64 serverUtcUs = 0;    // the server's clock at the moment the reading ended, microseconds
    qint64 offsetMs = 0;       // server clock minus local wall clock
    qint64 uncertaintyMs = 0;  // half the width of the interval the deciding replies leave
    int requests = 0;          // requests answered
    QString lastDate;          // the Date header of the last request, as it came
    bool limitReached = false; // the limit ended the reading before its interval was narrow enough
    qint64 endMonotonicUs = 0; // the environment's monotonic clock when serverUtcUs was read
};

inline constexpr int kPreciseNetTimeMaxRequests = 12;
// A dozen requests, one a second, take up to about 12 s from a source that answers promptly.
inline constexpr std::chrono::milliseconds kPreciseNetTimeLimit{15000};

// Takes the reading: at most maxRequests requests, stopping early once the interval is no wider
// than targetWidthUs, and at limit after the first request. Raises Exception with a clear text
// when a reply has no usable Date header or when the server's Date does not tick with its clock,
// and what fetchDate raises for the first request or for a later one before the limit.
PreciseNetTime ReadPreciseNetTime(const NetTimeProbeEnvironment &environment,
                                  int maxRequests = kPreciseNetTimeMaxRequests, qint64 targetWidthUs = 2000,
                                  std::chrono::milliseconds limit = kPreciseNetTimeLimit);

// Seconds since 1970 UTC of an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", years 1 to 9999), or none.
std::optional<qint64> ParseHttpDateSeconds(const QString &date);

// The environment of a real reading: steady_clock, the system clock and a sleeping wait.
NetTimeProbeEnvironment SystemNetTimeEnvironment(std::function<QString(std::optional<qint64> untilUs)> fetchDate);

// A real reading of the time server at aUrl, each request a bodyless POST as GetNetTime sends
// (an https server checked against trustedCertificates, PEM, or the system's store when empty).
// It runs on a thread of its own, so that nothing the calling thread does delays a request or
// the moment its reply is taken; the calling thread waits as a request does, running the
// while-waiting hook (the windows repaint), and is told there of each request as in
// NetTimeProbeEnvironment. serverUtcUs is the server's clock when it returns.
PreciseNetTime ReadPreciseNetTime(const QString &aUrl, const NetTimeTimeouts &timeouts = {},
                                  const QByteArray &trustedCertificates = {},
                                  std::chrono::milliseconds limit = kPreciseNetTimeLimit,
                                  std::function<void(int request)> requestStarting = {});
