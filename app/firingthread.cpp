#include "app/firingthread.h"

#include "node/error.h"
#include "node/httpclient.h"

#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using std::chrono::nanoseconds;

namespace {

// How often a sleeping firing thread looks whether it was called back.
constexpr nanoseconds kCallBackSlice = 50ms;
// The last stretch before an order is due is spun out on the clock rather than slept: a sleeper
// wakes some tens of microseconds late, on a core that may have dozed off meanwhile.
constexpr nanoseconds kSpinLead = 200us;
// Round trips measured while the connection waits: one after the other this far apart, until
// the next one might not be in well before the order leaves.
constexpr nanoseconds kPingGap = 100ms;
constexpr int kMostPings = 10;

QString millisecondsText(nanoseconds span)
{
    return QString::number(std::chrono::duration<double, std::milli>(span).count(), 'f', 1);
}

class FiringThread final : public TimedOrder
{
public:
    FiringThread(TPreparedOrder order, FiringPlan plan) : m_order(std::move(order)), m_plan(std::move(plan))
    {
        m_report.aimed = m_plan.aimForArrival;
        m_thread = std::thread([this] { Run(); });
    }
    // Waits for the thread: at most until its sleep looks whether it was called back, or until
    // the request under way ends.
    ~FiringThread() override
    {
        Cancel();
        m_thread.join();
    }
    FiringThread(const FiringThread &) = delete;
    FiringThread &operator=(const FiringThread &) = delete;

    bool Cancel() override
    {
        int expected = Armed;
        return m_state.compare_exchange_strong(expected, CalledBack) || expected == CalledBack;
    }

    QString Reply() override
    {
        WaitWhileWaiting([this](std::chrono::milliseconds slice) {
            std::unique_lock lock(m_mutex);
            return m_finished.wait_for(lock, slice, [this] { return m_done; });
        });
        return m_order.Finish();
    }

    FiringReport Report() const override
    {
        const std::lock_guard lock(m_mutex);
        return m_report;
    }

    bool Finished() const override
    {
        const std::lock_guard lock(m_mutex);
        return m_done;
    }

private:
    enum State { Armed, Sending, CalledBack };

    void Run() noexcept
    {
        // The default slack lets the kernel wake a sleeper up to 50 us late.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        FiringReport report = m_report;
        try {
            Fire(report);
        } catch (const std::exception &e) {
            // Whatever failed beyond the request's own failures (which Send keeps) ends the firing;
            // the reply then is empty, and a request not sent is named.
            if (!report.sent)
                report.earlyFailure = QString::fromUtf8(e.what());
        }
        const std::lock_guard lock(m_mutex);
        m_report = report;
        m_done = true;
        m_finished.notify_all();
    }

    void Fire(FiringReport &report)
    {
        report.sendAt = m_plan.moment;
        if (!m_order.HasRequest())
            return;
        if (m_plan.aimForArrival) {
            MeasureRoundTrip(report);
            if (report.roundTrip)
                report.sendAt -= *report.roundTrip / 2;
        }
        bool broken = false;
        m_order.Send([&](const HeldConnection &connection) {
            if (!WaitUntil(report.sendAt, kSpinLead))
                return false;
            if (connection.Broken()) {
                broken = true;
                return false;
            }
            return Release(report);
        });
        if (report.sent || m_state.load() == CalledBack)
            return;
        // Nothing went out: the early connection broke, or was never made.
        report.newConnection = true;
        report.earlyFailure = broken ? u"the node closed it"_s : m_order.LastError();
        if (WaitUntil(report.sendAt, kSpinLead) && Release(report))
            m_order.Send();
    }

    // Round trips on the order's connection, the first one making it; the least one counts, the
    // one least held up on the way.
    void MeasureRoundTrip(FiringReport &report)
    {
        for (int ping = 0; ping < kMostPings && m_state.load() != CalledBack; ++ping) {
            std::chrono::microseconds roundTrip{0};
            try {
                roundTrip = m_order.Ping();
            } catch (const Exception &e) {
                report.roundTripFailure = e.message();
                return;
            }
            report.roundTrip = std::min(report.roundTrip.value_or(roundTrip), roundTrip);
            const nanoseconds next = m_plan.clocks.monotonic() + kPingGap;
            // The next one, and a reply held up as much again, must be in before the order leaves.
            if (next + 3 * *report.roundTrip >= m_plan.moment - *report.roundTrip / 2 || !WaitUntil(next))
                return;
        }
    }

    // Sleeps until at, the last spin of it awake; false when the order was called back meanwhile.
    bool WaitUntil(nanoseconds at, nanoseconds spin = 0ns)
    {
        for (;;) {
            if (m_state.load() == CalledBack)
                return false;
            const nanoseconds now = m_plan.clocks.monotonic();
            if (now >= at)
                return true;
            if (at - now > spin)
                m_plan.clocks.sleepUntil(std::min(at - spin, now + kCallBackSlice));
        }
    }

    // Takes the order out of reach of Cancel: true when it may go now.
    bool Release(FiringReport &report)
    {
        int expected = Armed;
        if (!m_state.compare_exchange_strong(expected, Sending))
            return false;
        report.sent = true;
        report.sentAt = m_plan.clocks.monotonic();
        return true;
    }

    TPreparedOrder m_order; // sent on the firing thread, finished on the placing thread after it
    const FiringPlan m_plan;
    std::atomic<int> m_state{Armed};
    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    FiringReport m_report;
    std::thread m_thread; // last: it starts once everything above is made
};

} // namespace

QStringList FiringJournalLines(qint32 placeNo, const FiringReport &report)
{
    QStringList lines;
    const QString order = u"order "_s + QString::number(placeNo);
    if (report.newConnection)
        lines << order + u": the connection made before the moment was lost ("_s + report.earlyFailure
                     + u"); sent on a new connection"_s;
    if (report.aimed && report.roundTrip)
        lines << order + u" aimed for arrival: sent "_s + millisecondsText(*report.roundTrip / 2)
                     + u" ms before the moment, half the round trip of "_s + millisecondsText(*report.roundTrip)
                     + u" ms"_s;
    else if (report.aimed)
        lines << order + u" not aimed for arrival: no round trip measured ("_s + report.roundTripFailure
                     + u"); sent at the moment"_s;
    return lines;
}

std::unique_ptr<TimedOrder> FireAt(TPreparedOrder order, FiringPlan plan)
{
    return std::make_unique<FiringThread>(std::move(order), std::move(plan));
}
