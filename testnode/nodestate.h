#pragma once

#include "ledger.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testnode {

// A peer the node says it knows; the simulated node never contacts it.
struct Peer
{
    std::string address;
    std::int32_t state = 0; // 0 not connected, 1 connected, 2 disconnected
    std::optional<std::string> announcedAddress;
    bool shareAddress = true;
    std::optional<std::string> hallmark;
    std::int64_t weight = 0;
    std::int64_t downloadedVolume = 0;
    std::int64_t uploadedVolume = 0;
    std::optional<std::string> application;
    std::optional<std::string> version;
    std::optional<std::string> platform;
    bool blacklisted = false;
};

// Everything the API answers from.
struct NodeState
{
    Ledger ledger;
    std::vector<Peer> peers;
};

} // namespace testnode
