#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

class TestCertificate;

// A loopback HTTP server that answers every GET and POST with one canned reply, for replies the
// simulated node never gives. Records the client port of each request, so a test can tell a
// kept connection from a new one. With Scheme::Https it speaks TLS with a throw-away certificate
// for 127.0.0.1, made when the server starts.
class CannedServer final
{
public:
    enum class Scheme { Http, Https };

    explicit CannedServer(Scheme scheme = Scheme::Http);
    // https with the given certificate and key: one that is expired, for another name, signed by
    // an authority, ... certificatePem() is then that certificate's.
    explicit CannedServer(const TestCertificate &certificate);
    ~CannedServer();
    CannedServer(const CannedServer &) = delete;
    CannedServer &operator=(const CannedServer &) = delete;

    bool isListening() const { return m_port > 0; }
    QString baseUrl() const;
    void setReply(int status, const std::string &body, const std::string &contentType = "text/plain; charset=UTF-8");
    // A 200 reply in chunks that go on until the client hangs up (bounded at 1 GiB).
    void setEndlessReply();
    // The server's certificate as PEM (Https only), for the client to trust.
    QByteArray certificatePem() const { return m_certificatePem; }

    struct Request
    {
        QString target; // path and query as received
        int clientPort = 0;
    };
    QList<Request> requests() const;

private:
    CannedServer(const TestCertificate &certificate, bool https);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    QString m_scheme;
    QByteArray m_certificatePem;

    mutable std::mutex m_mutex;
    int m_status = 200;
    std::string m_body;
    std::string m_contentType;
    bool m_endless = false;
    QList<Request> m_requests;
};
