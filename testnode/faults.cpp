/*
 * Translates fault modes to and from their names through one table, and keeps the single armed
 * fault behind a mutex so arm and take can be called from any thread. take returns the current
 * fault and counts it down.
 */
#include "faults.h"

#include <array>
#include <utility>

namespace testnode {

namespace {

constexpr std::array<std::pair<FaultMode, std::string_view>, 13> modeNames{{
    {FaultMode::None, "none"},
    {FaultMode::Delay, "delay"},
    {FaultMode::Trickle, "trickle"},
    {FaultMode::Close, "close"},
    {FaultMode::Reset, "reset"},
    {FaultMode::Http500, "http500"},
    {FaultMode::NonJson, "nonjson"},
    {FaultMode::Empty, "empty"},
    {FaultMode::Array, "array"},
    {FaultMode::Marker, "marker"},
    {FaultMode::Huge, "huge"},
    {FaultMode::Types, "types"},
    {FaultMode::Refuse, "refuse"},
}};

} // namespace

std::optional<FaultMode> faultModeNamed(std::string_view name)
{
    for (const auto &[mode, modeName] : modeNames) {
        if (modeName == name)
            return mode;
    }
    return std::nullopt;
}

std::string_view faultModeName(FaultMode mode)
{
    for (const auto &[candidate, name] : modeNames) {
        if (candidate == mode)
            return name;
    }
    return "none";
}

void FaultSwitch::arm(FaultMode mode, int count, std::chrono::milliseconds delay)
{
    const std::lock_guard lock(m_mutex);
    m_fault = Fault{mode, delay};
    m_remaining = mode == FaultMode::None ? 0 : count;
}

Fault FaultSwitch::take()
{
    const std::lock_guard lock(m_mutex);
    const Fault fault = m_fault;
    // With count 2, the first take leaves 1 and the second returns the fault and resets it to
    // None; a remaining count of 0 or below never counts down, so the fault stays armed.
    if (m_remaining > 0 && --m_remaining == 0)
        m_fault = Fault{};
    return fault;
}

} // namespace testnode
