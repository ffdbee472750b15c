#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>

namespace testnode {

// Ways the node can misbehave on purpose, armed through /admin/fault.
enum class FaultMode { None, Delay, Trickle, Close, Reset, Http500, NonJson, Empty, Array, Marker, Huge, Types, Refuse };

std::optional<FaultMode> faultModeNamed(std::string_view name);
std::string_view faultModeName(FaultMode mode);

struct Fault
{
    FaultMode mode = FaultMode::None;
    std::chrono::milliseconds delay{0}; // Delay: before the reply; Trickle: between its bytes
};

// The armed fault, shared by all connections.
class FaultSwitch
{
public:
    // count 0: every API request until the fault is cleared (mode None).
    void arm(FaultMode mode, int count, std::chrono::milliseconds delay);
    // The fault for the API request that is being answered; uses up one of its count.
    Fault take();

private:
    std::mutex m_mutex;
    Fault m_fault;
    int m_remaining = 0; // 0: unlimited
};

} // namespace testnode
