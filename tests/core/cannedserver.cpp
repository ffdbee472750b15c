#include "cannedserver.h"

#include "testcertificates.h"

#include <httplib.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// A null certificate falls back to a plain server while the scheme still reads https.
std::unique_ptr<httplib::Server> makeServer(const TestCertificate &certificate, bool https)
{
    if (!https)
        return std::make_unique<httplib::Server>();
    if (certificate.isNull())
        return std::make_unique<httplib::Server>(); // the https test then fails on its handshake
    return std::make_unique<httplib::SSLServer>(certificate.certificate(), certificate.key());
}

} // namespace

// Https: self-signed for 127.0.0.1, so a client trusts exactly this one.
CannedServer::CannedServer(Scheme scheme)
    : CannedServer(scheme == Scheme::Https ? TestCertificate::Make({}) : TestCertificate(), scheme == Scheme::Https)
{
}

CannedServer::CannedServer(const TestCertificate &certificate) : CannedServer(certificate, true) {}

CannedServer::CannedServer(const TestCertificate &certificate, bool https)
    : m_server(makeServer(certificate, https)), m_scheme(https ? u"https"_s : u"http"_s),
      m_certificatePem(https ? certificate.certificatePem() : QByteArray())
{
    const auto answer = [this](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard lock(m_mutex);
        // The remote port is what lets a test tell a reused connection from a new one.
        m_requests.append({QString::fromStdString(request.target), request.remote_port});
        response.status = m_status;
        if (!m_endless) {
            response.set_content(m_body, m_contentType.c_str());
            return;
        }
        // Each response owns its counter, and it outlives the handler's return. The provider ends
        // the body once 2^30 bytes (16,384 chunks of 64 KiB) are passed or a write fails because
        // the client left.
        auto sent = std::make_shared<size_t>(0);
        response.set_chunked_content_provider("text/plain", [sent](size_t, httplib::DataSink &sink) {
            static const std::string chunk(64 * 1024, 'x');
            *sent += chunk.size();
            return *sent <= (size_t(1) << 30) && sink.write(chunk.data(), chunk.size());
        });
    };
    m_server->Get(".*", answer);
    m_server->Post(".*", answer);
    // bind_to_any_port picks a free port. A value of zero or less means binding failed: no thread
    // starts and isListening() reports false.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Bounded: the listening loop starts within milliseconds.
    for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CannedServer::~CannedServer()
{
    // Stopping first ends listen_after_bind, so that the join cannot block forever.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString CannedServer::baseUrl() const
{
    return m_scheme + u"://127.0.0.1:"_s + QString::number(m_port);
}

void CannedServer::setReply(int status, const std::string &body, const std::string &contentType)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_body = body;
    m_contentType = contentType;
    // Setting a reply leaves endless mode.
    m_endless = false;
}

void CannedServer::setEndlessReply()
{
    std::lock_guard lock(m_mutex);
    m_status = 200;
    m_endless = true;
}

// Returns a copy taken under the lock, while the server thread may still be appending.
QList<CannedServer::Request> CannedServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}
