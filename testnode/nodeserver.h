#pragma once

#include "faults.h"
#include "nxtclock.h"
#include "requestrecorder.h"
#include "simulatednode.h"

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

namespace testnode {

struct ServerOptions
{
    std::string host = "127.0.0.1";
    int port = 6876; // 0: any free port
    bool dateHeader = false;
    std::string recordPath; // empty: no record
    NodeClock clock;        // the time of the Date header
    std::string tlsCertificatePath; // with tlsKeyPath: https instead of http
    std::string tlsKeyPath;
};

// The node's HTTP face: /nxt for the API (GET and POST alike), /admin/... for tests,
// a Jetty-like 404 page for everything else.
class NodeServer
{
public:
    // Throws when the record cannot be opened or the TLS certificate and key cannot be loaded.
    NodeServer(SimulatedNode &node, ServerOptions options);
    int bind(); // the port listened on, or -1
    bool run(); // serves until stop()
    void stop(); // from any thread, also before run() has begun


private:
    void answerApi(const httplib::Request &request, httplib::Response &response, const std::string &body);
    void answerFault(const Fault &fault, const httplib::Request &request, httplib::Response &response);
    void answerNotFound(const httplib::Request &request, httplib::Response &response);
    void armFault(const httplib::Request &request, httplib::Response &response);
    void makeBulk(const httplib::Request &request, httplib::Response &response);
    void forgeBlocks(const httplib::Request &request, httplib::Response &response);
    void record(const httplib::Request &request, const std::string &body, const RequestParams &params);
    void addDateHeader(httplib::Response &response) const;

    SimulatedNode &m_node;
    ServerOptions m_options;
    FaultSwitch m_faults;
    std::unique_ptr<RequestRecorder> m_recorder;
    std::unique_ptr<httplib::Server> m_server; // an httplib::SSLServer for https
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
};

} // namespace testnode
