#pragma once

#include "app/clocks.h"
#include "node/nxtthread.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// When and how the first order of a timed run goes out.
struct FiringPlan
{
    std::chrono::nanoseconds moment{0}; // on the monotonic clock of clocks
    // Leave early by half the round trip the early connection measures while it waits, so that
    // the order arrives at the moment rather than half a round trip after it.
    bool aimForArrival = false;
    TimeClocks clocks; // monotonic and sleepUntil, read and called on the firing thread
};

// What became of an order fired at its moment, for the journal.
struct FiringReport
{
    bool sent = false;          // the request went out (false: it was called back in time)
    bool newConnection = false; // the early connection broke or was never made: a new one then
    QString earlyFailure;       // why, in that case
    bool aimed = false;         // asked to aim for arrival
    std::optional<std::chrono::microseconds> roundTrip; // the least one measured, when aimed
    QString roundTripFailure;   // why none was measured, when aimed
    std::chrono::nanoseconds sendAt{0}; // when it was due to leave (monotonic)
    std::chrono::nanoseconds sentAt{0}; // when it left, when sent
};

// The journal lines of order placeNo's firing: none for an order that left at its moment on the
// connection made for it.
QStringList FiringJournalLines(qint32 placeNo, const FiringReport &report);

// An order on its way out at a moment, from a thread of its own. Made on the placing thread,
// which alone calls its members.
class TimedOrder
{
public:
    virtual ~TimedOrder() = default;
    // Calls the order back: true when nothing was or will be sent, false when it has gone out.
    virtual bool Cancel() = 0;
    // Waits for the order's reply as a request waits (the while-waiting hook runs), then returns
    // what PlaceAskOrder would have: the reply of an accepted order, else empty text with the
    // reason in NodeLastError(). Once only.
    virtual QString Reply() = 0;
    virtual FiringReport Report() const = 0; // complete once Reply() has returned
    // True once its thread has nothing left to do: freeing the order then waits for nothing.
    virtual bool Finished() const = 0;
};

// Fires order at plan's moment from a thread of its own: the thread makes the order's connection
// at once (the TLS handshake done for https), measures the round trip on it when asked to aim
// for arrival, sleeps on the monotonic clock until the order is due and sends it on that
// connection, or on a new one when that one has broken meanwhile or could not be made.
std::unique_ptr<TimedOrder> FireAt(TPreparedOrder order, FiringPlan plan);
