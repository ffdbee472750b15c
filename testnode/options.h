#pragma once

#include <chrono>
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
};

// The command line; nullopt (with a message in error) when it is not understood.
std::optional<NodeOptions> parseOptions(const std::vector<std::string> &arguments, std::string &error);
std::string usage();

} // namespace testnode
