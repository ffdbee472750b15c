#pragma once

#include "nodestate.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testnode {

// A seed that cannot be loaded: bad JSON, a bad field, or a seeded request the node refuses.
class SeedError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The node's state built from a seed (the format is described in testnode/README.md):
// genesis payments to the seed's accounts, then its blocks of requests, each block forged at
// its own fixed time so that every id comes out the same on every run.
std::unique_ptr<NodeState> loadSeed(std::string_view seedJson);

// "demo", "empty" or the path of a seed file.
std::unique_ptr<NodeState> loadNamedSeed(const std::string &nameOrPath);

// The phrase of the account that forges every block and holds the coins no seed account has.
constexpr std::string_view forgerPhrase = "zentravo forger";
constexpr std::int64_t totalSupplyNxt = 1000000000;

} // namespace testnode
