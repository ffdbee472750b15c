#include "options.h"

#include "numberparse.h"

namespace testnode {

std::string usage()
{
    return "usage: zentravo-testnode [--host ADDRESS] [--port N] [--seed demo|empty|FILE]\n"
           "                         [--block-interval MS] [--record FILE] [--date-header]\n";
}

std::optional<NodeOptions> parseOptions(const std::vector<std::string> &arguments, std::string &error)
{
    NodeOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &name = arguments[i];
        if (name == "--date-header") {
            options.dateHeader = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = name == "--host" || name == "--port" || name == "--seed" || name == "--block-interval"
                            || name == "--record"
                        ? name + " needs a value"
                        : "unknown option " + name;
            return std::nullopt;
        }
        const std::string &value = arguments[++i];
        if (name == "--host") {
            options.host = value;
        } else if (name == "--port") {
            const auto port = numbers::parseJava<std::int32_t>(value);
            if (!port || *port < 0 || *port > 65535) {
                error = "--port takes 0 to 65535";
                return std::nullopt;
            }
            options.port = *port;
        } else if (name == "--seed") {
            options.seed = value;
        } else if (name == "--block-interval") {
            const auto interval = numbers::parseJava<std::int32_t>(value);
            if (!interval || *interval < 0) {
                error = "--block-interval takes milliseconds, 0 or more";
                return std::nullopt;
            }
            options.blockInterval = std::chrono::milliseconds(*interval);
        } else if (name == "--record") {
            options.recordPath = value;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    return options;
}

} // namespace testnode
