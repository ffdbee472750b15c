/*
 * Owns the node state and routes every access to it through m_mutex: API answers, bulk requests,
 * manual forging and the timed forging thread all take the lock. With a positive interval, a
 * background thread forges a block each time its wait times out. The destructor sets m_stopping
 * and wakes that thread before joining it.
 */
#include "simulatednode.h"

#include "apidispatcher.h"

namespace testnode {

SimulatedNode::SimulatedNode(std::unique_ptr<NodeState> state, std::chrono::milliseconds blockInterval)
    : m_state(std::move(state))
{
    const bool timed = blockInterval.count() > 0;
    // An interval of 0 or less means every transaction is forged at once instead of on a timer.
    m_state->ledger.setForgeEachTransaction(!timed);
    if (timed)
        m_forging = std::thread([this, blockInterval] { forgeEvery(blockInterval); });
}

SimulatedNode::~SimulatedNode()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock so the forging thread cannot miss it between testing the predicate
        // and starting to wait.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_forging.joinable())
        m_forging.join();
}

std::string SimulatedNode::answer(const RequestParams &params, std::string_view remoteAddress)
{
    const std::lock_guard lock(m_mutex);
    return api::answer(*m_state, params, remoteAddress);
}

std::string SimulatedNode::bulk(BulkRequest request)
{
    const std::lock_guard lock(m_mutex);
    // Each bulk request gets the next batch number, starting at 0.
    request.batch = m_bulkBatches++;
    return makeBulkState(m_state->ledger, request).text();
}

std::string SimulatedNode::forge(int blocks)
{
    const std::lock_guard lock(m_mutex);
    Ledger &ledger = m_state->ledger;
    for (int i = 0; i < blocks; ++i)
        ledger.forge(ledger.now());
    JsonObject reply;
    reply.number("height", ledger.lastBlock().height).id("lastBlock", ledger.lastBlock().id);
    return reply.text();
}

void SimulatedNode::forgeEvery(std::chrono::milliseconds interval)
{
    std::unique_lock lock(m_mutex);
    // wait_for releases the mutex while waiting and returns true only once m_stopping is set; each
    // timeout forges one block and waits again.
    while (!m_wake.wait_for(lock, interval, [this] { return m_stopping; }))
        m_state->ledger.forge(m_state->ledger.now());
}

} // namespace testnode
