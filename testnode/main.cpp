// zentravo-testnode: a simulated NXT node (release 0.8.8, test net) for Zentravo's tests and demo.
#include "nodeserver.h"
#include "nxtclock.h"
#include "options.h"
#include "seedloader.h"
#include "simulatednode.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <iostream>
#include <thread>

int main(int argc, char **argv)
{
    using namespace testnode;
    std::string error;
    const auto options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "zentravo-testnode: " << error << '\n' << usage();
        return 2;
    }
    if (options->help) {
        std::cout << help();
        return 0;
    }

    // SIGTERM and SIGINT are taken by one thread that stops the server; no other thread sees them.
    // A parent may have left them ignored, and an ignored signal never reaches sigwait().
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        const NodeClock clock(options->clockOffset);
        std::unique_ptr<NodeState> state = loadNamedSeed(options->seed);
        state->ledger.setClock([clock] { return clock.epochSeconds(); });
        SimulatedNode node(std::move(state), options->blockInterval);
        NodeServer server(node, ServerOptions{options->host, options->port, options->dateHeader, options->recordPath,
                                              clock, options->tlsCertificatePath, options->tlsKeyPath});
        const int port = server.bind();
        if (port < 0) {
            std::cerr << "zentravo-testnode: cannot listen on " << options->host << ':' << options->port << '\n';
            return 1;
        }
        std::thread signalWaiter([&server, &stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            server.stop();
        });
        std::cout << "zentravo-testnode listening on " << options->host << ':' << port << std::endl;
        const bool served = server.run();
        // The server may also end by itself; then the waiter still needs waking.
        pthread_kill(signalWaiter.native_handle(), SIGTERM);
        signalWaiter.join();
        return served ? 0 : 1;
    } catch (const std::exception &failure) {
        std::cerr << "zentravo-testnode: " << failure.what() << '\n';
        return 1;
    }
}
