#include "cannedserver.h"

#include <httplib.h>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

template <typename T, void (*Free)(T *)>
struct OpenSslDeleter
{
    void operator()(T *object) const noexcept { Free(object); }
};
using Key = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>>;
using MemoryBio = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;

// A self-signed certificate for 127.0.0.1, valid for a day: the client trusts exactly this one.
std::pair<Key, Certificate> throwAwayCertificate()
{
    Key key(EVP_EC_gen("P-256"));
    Certificate certificate(X509_new());
    if (!key || !certificate)
        return {};
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1,
                               -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    if (X509_EXTENSION *altName = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1")) {
        X509_add_ext(certificate.get(), altName, -1);
        X509_EXTENSION_free(altName);
    }
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0)
        return {};
    return {std::move(key), std::move(certificate)};
}

QByteArray pemOf(X509 *certificate)
{
    MemoryBio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1)
        return {};
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, qsizetype(size));
}

std::unique_ptr<httplib::Server> makeServer(CannedServer::Scheme scheme, QByteArray &certificatePem)
{
    if (scheme == CannedServer::Scheme::Http)
        return std::make_unique<httplib::Server>();
    auto [key, certificate] = throwAwayCertificate();
    if (!certificate)
        return std::make_unique<httplib::Server>(); // the https test then fails on its handshake
    certificatePem = pemOf(certificate.get());
    return std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
}

} // namespace

CannedServer::CannedServer(Scheme scheme) : m_scheme(scheme == Scheme::Https ? u"https"_s : u"http"_s)
{
    m_server = makeServer(scheme, m_certificatePem);
    const auto answer = [this](const httplib::Request &request, httplib::Response &response) {
        std::lock_guard lock(m_mutex);
        m_requests.append({QString::fromStdString(request.target), request.remote_port});
        response.status = m_status;
        if (!m_endless) {
            response.set_content(m_body, m_contentType.c_str());
            return;
        }
        auto sent = std::make_shared<size_t>(0);
        response.set_chunked_content_provider("text/plain", [sent](size_t, httplib::DataSink &sink) {
            static const std::string chunk(64 * 1024, 'x');
            *sent += chunk.size();
            return *sent <= (size_t(1) << 30) && sink.write(chunk.data(), chunk.size());
        });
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
    return m_scheme + u"://127.0.0.1:"_s + QString::number(m_port);
}

void CannedServer::setReply(int status, const std::string &body, const std::string &contentType)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_body = body;
    m_contentType = contentType;
    m_endless = false;
}

void CannedServer::setEndlessReply()
{
    std::lock_guard lock(m_mutex);
    m_status = 200;
    m_endless = true;
}

QList<CannedServer::Request> CannedServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}
