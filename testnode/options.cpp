/*
 * Turns the command-line arguments into NodeOptions, and supplies the usage and help texts that
 * are printed for bad input or for --help. parseOptions reads the arguments left to right. It
 * treats --date-header and --help as flags, and every other name takes the next argument as its
 * value. It stops at the first problem, leaving a message in error and returning nullopt. Numeric
 * values go through numbers::parseJava and are range-checked before they are stored. The TLS
 * certificate and key are checked as a pair only after the whole line has been read.
 */
#include "options.h"

#include "numberparse.h"

namespace testnode {

std::string usage()
{
    return "usage: zentravo-testnode [--host ADDRESS] [--port N] [--seed demo|empty|FILE]\n"
           "                         [--block-interval MS] [--record FILE] [--date-header]\n"
           "                         [--clock-offset-ms MS] [--tls-cert FILE --tls-key FILE]\n"
           "                         [--help]\n";
}

std::string help()
{
    // usage() returns a std::string, so each literal that follows is appended to it rather than
    // added as a pointer.
    return "zentravo-testnode: a simulated NXT node (release 0.8.8, test net) for Zentravo.\n" + usage()
           + "\n"
             "  --host ADDRESS        address to listen on (default 127.0.0.1)\n"
             "  --port N              port, 0 takes a free one (default 6876)\n"
             "  --seed NAME|FILE      starting state: demo, empty or a seed file (default demo)\n"
             "  --block-interval MS   forge a block every MS milliseconds; 0 (default) confirms\n"
             "                        every transaction at once in a block of its own\n"
             "  --record FILE         append one JSON line per request received\n"
             "  --date-header         add a Date header to every reply (a network-time source)\n"
             "  --clock-offset-ms MS  run the node's clock MS milliseconds ahead of the system\n"
             "                        clock (negative: behind), at most one year either way\n"
             "  --tls-cert FILE       serve https with this PEM certificate (followed by the\n"
             "                        certificates that sign it, if any)\n"
             "  --tls-key FILE        the certificate's private key, PEM\n"
             "  --help                print this text and stop\n"
             "\n"
             "Once it listens it prints \"zentravo-testnode listening on HOST:PORT\".\n"
             "SIGTERM and SIGINT stop it. Admin requests for tests: /admin/fault, /admin/bulk,\n"
             "/admin/forge (see the manual page zentravo-testnode(1)).\n";
}

std::optional<NodeOptions> parseOptions(const std::vector<std::string> &arguments, std::string &error)
{
    NodeOptions options;
    // When an option takes a value, i is also advanced inside the loop, so that value is never
    // read as a name on the next round.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &name = arguments[i];
        // Flags are matched before the end-of-list check, so a trailing --help or --date-header
        // needs no value.
        if (name == "--date-header") {
            options.dateHeader = true;
            continue;
        }
        if (name == "--help") {
            options.help = true;
            continue;
        }
        // A name in last position that is not a flag cannot have a value: ["--port"] gives "--port
        // needs a value", while ["--x"] gives "unknown option --x".
        if (i + 1 >= arguments.size()) {
            error = name == "--host" || name == "--port" || name == "--seed" || name == "--block-interval"
                            || name == "--record" || name == "--clock-offset-ms" || name == "--tls-cert"
                            || name == "--tls-key"
                        ? name + " needs a value"
                        : "unknown option " + name;
            return std::nullopt;
        }
        // Whatever comes next is taken as the value, even if it starts with --; for example
        // "--host --port" sets the host to "--port".
        const std::string &value = arguments[++i];
        // A repeated option overwrites the earlier value, because each branch simply assigns.
        if (name == "--host") {
            options.host = value;
        } else if (name == "--port") {
            const auto port = numbers::parseJava<std::int32_t>(value);
            // 0 is accepted; the help text says it takes a free port.
            if (!port || *port < 0 || *port > 65535) {
                error = "--port takes 0 to 65535";
                return std::nullopt;
            }
            options.port = *port;
        } else if (name == "--seed") {
            options.seed = value;
        } else if (name == "--block-interval") {
            const auto interval = numbers::parseJava<std::int32_t>(value);
            // Negative intervals are refused; 0 keeps the default of one block per transaction.
            if (!interval || *interval < 0) {
                error = "--block-interval takes milliseconds, 0 or more";
                return std::nullopt;
            }
            options.blockInterval = std::chrono::milliseconds(*interval);
        } else if (name == "--clock-offset-ms") {
            const auto offset = numbers::parseJava<std::int64_t>(value);
            // Both bounds are inclusive: 31622400000 (366 days in milliseconds) passes, and
            // 31622400001 fails.
            if (!offset || *offset < -maxClockOffsetMs || *offset > maxClockOffsetMs) {
                error = "--clock-offset-ms takes milliseconds, at most " + std::to_string(maxClockOffsetMs)
                        + " either way";
                return std::nullopt;
            }
            options.clockOffset = std::chrono::milliseconds(*offset);
        } else if (name == "--record") {
            options.recordPath = value;
        } else if (name == "--tls-cert") {
            options.tlsCertificatePath = value;
        } else if (name == "--tls-key") {
            options.tlsKeyPath = value;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // The two emptiness tests differ exactly when only one of the paths was given; neither path
    // (plain http) or both paths pass.
    if (options.tlsCertificatePath.empty() != options.tlsKeyPath.empty()) {
        error = "--tls-cert and --tls-key go together";
        return std::nullopt;
    }
    return options;
}

} // namespace testnode
