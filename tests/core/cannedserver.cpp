#include "cannedserver.h"

#include <httplib.h>

#include <chrono>

using namespace Qt::StringLiterals;

CannedServer::CannedServer() : m_server(std::make_unique<httplib::Server>())
{
    const auto answer = [this](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard lock(m_mutex);
        m_requests.append({QString::fromStdString(request.target), request.remote_port});
        response.status = m_status;
        response.set_content(m_body, m_contentType.c_str());
    };
    m_server->Get(".*", answer);
    m_server->Post(".*", answer);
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
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString CannedServer::baseUrl() const
{
    return u"http://127.0.0.1:"_s + QString::number(m_port);
}

void CannedServer::setReply(int status, const std::string &body, const std::string &contentType)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_body = body;
    m_contentType = contentType;
}

QList<CannedServer::Request> CannedServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}
