#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testnode {

struct NodeOptions
{
    std::string host = "127.0.0.1";
    int port = 6876;
    std::string seed = "demo";
    std::chrono::milliseconds blockInterval{0};
    std::string recordPath;
    bool dateHeader = false;
    std::chrono::milliseconds clockOffset{0}; // added to the system clock wherever the node reads the time
    bool help = false;                        // --help: print the options and stop
    std::string tlsCertificatePath;           // --tls-cert: serve https with this PEM certificate (chain)
    std::string tlsKeyPath;                   // --tls-key: its private key, PEM
};

// The command line; nullopt (with a message in error) when it is not understood.
std::optional<NodeOptions> parseOptions(const std::vector<std::string> &arguments, std::string &error);
std::string usage();
// The usage line and what each option does (--help).
std::string help();

// The largest clock offset taken, either way: one year.
constexpr std::int64_t maxClockOffsetMs = 366LL * 24 * 3600 * 1000;

} // namespace testnode
