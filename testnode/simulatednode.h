#pragma once

#include "bulkstate.h"
#include "nodestate.h"
#include "requestparams.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace testnode {

// The node's state behind one mutex, the API on top of it, and the forging of blocks:
// with no interval each transaction gets a block of its own at once, otherwise a block
// (empty or not) is forged every interval.
class SimulatedNode
{
public:
    SimulatedNode(std::unique_ptr<NodeState> state, std::chrono::milliseconds blockInterval);
    ~SimulatedNode();
    SimulatedNode(const SimulatedNode &) = delete;
    SimulatedNode &operator=(const SimulatedNode &) = delete;

    std::string answer(const RequestParams &params, std::string_view remoteAddress);
    std::string bulk(BulkRequest request);
    std::string forge(int blocks);

private:
    void forgeEvery(std::chrono::milliseconds interval);

    std::mutex m_mutex;
    std::unique_ptr<NodeState> m_state;
    int m_bulkBatches = 0;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_forging;
};

} // namespace testnode
