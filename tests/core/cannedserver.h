#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

// A loopback HTTP server that answers every GET and POST with one canned reply, for replies the
// simulated node never gives. Records the client port of each request, so a test can tell a
// kept connection from a new one.
class CannedServer final
{
public:
    CannedServer();
    ~CannedServer();
    CannedServer(const CannedServer &) = delete;
    CannedServer &operator=(const CannedServer &) = delete;

    bool isListening() const { return m_port > 0; }
    QString baseUrl() const;
    void setReply(int status, const std::string &body, const std::string &contentType = "text/plain; charset=UTF-8");

    struct Request
    {
        QString target; // path and query as received
        int clientPort = 0;
    };
    QList<Request> requests() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    int m_status = 200;
    std::string m_body;
    std::string m_contentType;
    QList<Request> m_requests;
};
