#include "node/httpclient.h"

#include "node/error.h"
#include "node/redaction.h"

#include <QStringDecoder>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>
#include <curl/curl.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <strings.h>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// libcurl ends a request at its own reading of the time, rounded to milliseconds: by ours the end
// may come a little before the limit.
constexpr std::chrono::milliseconds kTimerSlack{10};

std::chrono::milliseconds readTimeoutCeiling{0};

// Per thread: the hook belongs to the thread whose window it keeps alive.
thread_local std::function<void()> whileWaiting;
thread_local std::chrono::milliseconds whileWaitingInterval{20};
thread_local int whileWaitingDepth = 0;
// When the hook last ran: a loop of quick requests calls it as often as one slow request does.
thread_local Clock::time_point whileWaitingLastRun;

void callWhileWaiting() noexcept
{
    if (!whileWaiting || whileWaitingDepth > 0)
        return;
    ++whileWaitingDepth;
    try {
        whileWaiting();
    } catch (...) {
        // The request goes on whatever the hook did.
    }
    --whileWaitingDepth;
    whileWaitingLastRun = Clock::now();
}

std::chrono::milliseconds cappedReadTimeout(std::chrono::milliseconds timeout)
{
    if (readTimeoutCeiling.count() > 0 && (timeout.count() == 0 || timeout > readTimeoutCeiling))
        return readTimeoutCeiling;
    return timeout;
}

struct SlistDeleter
{
    void operator()(curl_slist *list) const noexcept { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// A header value must stay on its line, whatever a setting holds.
QByteArray headerLine(const char *name, const QString &value)
{
    QByteArray line = QByteArray(name) + ": " + value.toUtf8();
    line.replace('\r', ' ').replace('\n', ' ');
    return line;
}

bool hasCharsetParameter(const QString &contentType)
{
    return contentType.contains(u"charset="_s, Qt::CaseInsensitive);
}

bool sameSettings(const HttpRequestSettings &a, const HttpRequestSettings &b)
{
    return a.UserAgent == b.UserAgent && a.Accept == b.Accept && a.ContentType == b.ContentType
           && a.ContentEncoding == b.ContentEncoding && a.CharSet == b.CharSet;
}

// The header lines that settings send. The last settings' lines are kept per thread: every order
// is planned by a client object of its own with the same settings as the one before.
QList<QByteArray> headerLines(const HttpRequestSettings &settings)
{
    thread_local std::optional<std::pair<HttpRequestSettings, QList<QByteArray>>> last;
    if (last && sameSettings(last->first, settings))
        return last->second;
    QList<QByteArray> lines;
    if (!settings.UserAgent.isEmpty())
        lines << headerLine("User-Agent", settings.UserAgent);
    if (!settings.Accept.isEmpty())
        lines << headerLine("Accept", settings.Accept);
    if (!settings.ContentType.isEmpty()) {
        QString contentType = settings.ContentType;
        if (!settings.CharSet.isEmpty() && !hasCharsetParameter(contentType))
            contentType += u"; charset="_s + settings.CharSet;
        lines << headerLine("Content-Type", contentType);
    }
    if (!settings.ContentEncoding.isEmpty())
        lines << headerLine("Content-Encoding", settings.ContentEncoding);
    last.emplace(settings, lines);
    return lines;
}

// What one transfer gathers. The callbacks run inside libcurl's C code: they never throw, they
// stop the transfer by returning a short count instead and leave the reason here.
struct Transfer
{
    qsizetype maxBytes = kDefaultMaxReplyBytes;
    QByteArray body;
    QByteArray statusLine; // the last one: a 100 Continue is followed by the real one
    long status = 0;
    bool tooLarge = false;
    bool outOfMemory = false;
    bool refusedStatus = false; // the body of a status that brings no reply was not read
    bool statusFails = true;    // false: a reply of any status is read
};

// The decimal number at the start of text after any blanks; 0 when there is none, capped far
// above any size or status so that it cannot overflow.
long long leadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < (1LL << 50); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

bool bringsReply(long status)
{
    return status >= 200 && status <= 299 && status != 204 && status != 205 && status != 206;
}

// Reads the status of each status line and, for a reply, the announced body size. Runs for every
// header line of every reply, so it looks at the bytes in place.
size_t takeHeader(char *data, size_t size, size_t count, void *transferPtr)
{
    auto &transfer = *static_cast<Transfer *>(transferPtr);
    const size_t length = size * count;
    const std::string_view line(data, length);
    try {
        const ReplyHeaderLine reading = ReadReplyHeaderLine(line);
        if (reading.isStatusLine) {
            transfer.statusLine = QByteArray(data, qsizetype(std::min<size_t>(length, 200)));
            transfer.status = reading.status;
        } else if (reading.contentLength > 0 && reading.contentLength <= transfer.maxBytes
                   && bringsReply(transfer.status)) {
            // One allocation of the announced size rather than a series of doublings.
            transfer.body.reserve(qsizetype(reading.contentLength));
        }
    } catch (...) {
        transfer.outOfMemory = true;
        return 0;
    }
    return length;
}

size_t appendBody(char *data, size_t size, size_t count, void *transferPtr)
{
    auto &transfer = *static_cast<Transfer *>(transferPtr);
    const size_t length = size * count;
    if (transfer.statusFails && !bringsReply(transfer.status)) {
        transfer.refusedStatus = true;
        return 0;
    }
    if (qsizetype(length) > transfer.maxBytes - transfer.body.size()) {
        transfer.tooLarge = true;
        return 0;
    }
    try {
        transfer.body.append(data, qsizetype(length));
    } catch (...) {
        transfer.outOfMemory = true;
        return 0;
    }
    return length;
}

QString sizeText(qsizetype bytes)
{
    constexpr qsizetype mib = 1024 * 1024;
    return bytes % mib == 0 ? u"%1 MiB"_s.arg(bytes / mib) : u"%1 bytes"_s.arg(bytes);
}

// Tracks when a byte last moved; aborts the transfer once none has for the read time-out.
struct ReadWatch
{
    std::chrono::milliseconds timeout;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    bool expired = false;
};

int watchProgress(void *watchPtr, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow)
{
    auto &watch = *static_cast<ReadWatch *>(watchPtr);
    const auto now = Clock::now();
    if (downNow != watch.lastDown || upNow != watch.lastUp) {
        watch.lastDown = downNow;
        watch.lastUp = upNow;
        watch.lastActivity = now;
        return 0;
    }
    if (now - watch.lastActivity >= watch.timeout) {
        watch.expired = true;
        return 1;
    }
    return 0;
}

// How a transfer driven by driveTransfer ended.
struct TransferEnd
{
    CURLcode result = CURLE_OK;
    CURLMcode multiFailure = CURLM_OK; // libcurl could not drive the transfer at all
};

// Whether a request made now waits in slices, calling the while-waiting hook between them.
bool waitsInSlices()
{
    return bool(whileWaiting) && whileWaitingDepth == 0;
}

// Drives the one transfer on multi to its end, waiting for the network in slices and calling
// the hook whenever it has not run for its interval; libcurl's own timers (connect, total, the
// progress callback's read watch) wake it earlier.
TransferEnd driveTransfer(CURLM *multi)
{
    std::optional<TransferEnd> end;
    // Lets libcurl do what it can now; true once the transfer has ended or libcurl failed.
    const auto advance = [&] {
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(multi, &running); code != CURLM_OK) {
            end = TransferEnd{CURLE_OK, code};
            return true;
        }
        int queued = 0;
        while (const CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                end = TransferEnd{message->data.result};
                return true;
            }
        }
        return false;
    };
    if (!advance()) {
        WaitWhileWaiting([&](std::chrono::milliseconds wait) {
            if (const CURLMcode code = curl_multi_poll(multi, nullptr, 0, int(wait.count()), nullptr); code != CURLM_OK) {
                end = TransferEnd{CURLE_OK, code};
                return true;
            }
            return advance();
        });
    }
    return *end;
}

// Runs for every reply: reads the parameters in place rather than splitting and copying them.
QByteArray charsetOf(const QByteArray &contentType)
{
    constexpr QByteArrayView key("charset=");
    QByteArrayView rest(contentType);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(';');
        const QByteArrayView parameter = (end < 0 ? rest : rest.first(end)).trimmed();
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (parameter.size() >= key.size() && qstrnicmp(parameter.data(), key.data(), size_t(key.size())) == 0) {
            QByteArrayView value = parameter.sliced(key.size()).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.sliced(1, value.size() - 2);
            return value.toByteArray();
        }
    }
    return {};
}

// localhost, 127.0.0.0/8 or ::1 (also as ::ffff:127.x.y.z), as libcurl writes a URL's host:
// IPv6 in brackets, every IPv4 form as four decimal numbers.
bool isThisMachine(QByteArray host)
{
    host = host.toLower();
    if (host.endsWith('.'))
        host.chop(1);
    if (host == "localhost")
        return true;
    if (host.startsWith('[') && host.endsWith(']')) {
        host = host.mid(1, host.size() - 2);
        if (const qsizetype zone = host.indexOf('%'); zone >= 0)
            host.truncate(zone);
        in6_addr address{};
        if (inet_pton(AF_INET6, host.constData(), &address) != 1)
            return false;
        if (IN6_IS_ADDR_LOOPBACK(&address))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr[12] == 127;
    }
    in_addr address{};
    return inet_pton(AF_INET, host.constData(), &address) == 1
           && (ntohl(address.s_addr) >> 24) == 127;
}

struct CurlUrlDeleter
{
    void operator()(CURLU *url) const noexcept { curl_url_cleanup(url); }
};

// A part of a URL read by libcurl, empty when it has none.
QByteArray urlPart(CURLU *url, CURLUPart what)
{
    char *part = nullptr;
    if (curl_url_get(url, what, &part, 0) != CURLUE_OK)
        return {};
    const QByteArray text(part);
    curl_free(part);
    return text;
}

// The local port of socket, -1 when it has none.
int localPortOf(curl_socket_t socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

// A held request's connection, read from its socket without taking anything from it.
class SocketConnection final : public HeldConnection
{
public:
    SocketConnection(curl_socket_t socket, bool plainHttp) : m_socket(socket), m_plainHttp(plainHttp) {}

    bool Broken() const override
    {
        if (m_socket == CURL_SOCKET_BAD)
            return false; // not one of ours: libcurl found it alive when it took it
        pollfd watched{m_socket, POLLIN | POLLRDHUP, 0};
        if (::poll(&watched, 1, 0) <= 0)
            return false;
        if (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))
            return true;
        // Over TLS the server may send session tickets unasked; over plain http nothing comes
        // before a request but an error page or the end of the connection.
        return m_plainHttp && (watched.revents & POLLIN);
    }

private:
    curl_socket_t m_socket;
    bool m_plainHttp;
};

// What a held request's pre-request callback works with.
struct HeldSendState
{
    const BeforeSend *beforeSend = nullptr;
    const std::vector<curl_socket_t> *sockets = nullptr; // every socket the client has open
    bool plainHttp = false;
    bool stopped = false; // the callback sent nothing
};

int holdRequest(void *statePtr, char *, char *, int, int localPort) noexcept
{
    auto &state = *static_cast<HeldSendState *>(statePtr);
    try {
        curl_socket_t socket = CURL_SOCKET_BAD;
        for (const curl_socket_t candidate : *state.sockets) {
            if (localPortOf(candidate) == localPort)
                socket = candidate;
        }
        if ((*state.beforeSend)(SocketConnection(socket, state.plainHttp)))
            return CURL_PREREQFUNC_OK;
    } catch (...) {
        // A caller that fails sends nothing, as one that says no.
    }
    state.stopped = true;
    return CURL_PREREQFUNC_ABORT;
}

// The failure of a request that ran out of its time for the whole of it: the limit, how much of
// the reply had come, then libcurl's own words.
QString wholeRequestTimeout(CURL *curl, std::chrono::milliseconds limit, qsizetype received, const char *curlText)
{
    curl_off_t announced = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    const QString part =
        announced >= 0 ? u"%1 of %2 bytes"_s.arg(received).arg(announced) : u"%1 bytes"_s.arg(received);
    return u"Timed out: the request was not over within %1 ms, the limit for a whole request; %2 of the reply had "
           u"come (%3)"_s.arg(limit.count())
        .arg(part, QString::fromUtf8(curlText[0] != '\0' ? curlText : curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)));
}

} // namespace

QString TlsRefusalReason(int curlResult, long verifyResult)
{
    switch (curlResult) {
    case CURLE_PEER_FAILED_VERIFICATION:
        break;
    case CURLE_SSL_CONNECT_ERROR:
        return u"TLS handshake failed"_s;
    case CURLE_SSL_CACERT_BADFILE:
        return u"trusted certificates not usable"_s;
    default:
        return {};
    }
    switch (verifyResult) {
    // libcurl compares the host name itself, before it asks for the chain's result: a name that
    // does not match leaves the result unset ("unspecified"), or OK.
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return u"host name does not match"_s;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return u"certificate expired"_s;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return u"certificate not yet valid"_s;
    case X509_V_ERR_CERT_REVOKED:
        return u"certificate revoked"_s;
    default:
        return u"certificate not trusted"_s;
    }
}

bool IsPlainHttpToAnotherHost(const QString &url)
{
    const std::unique_ptr<CURLU, CurlUrlDeleter> parsed(curl_url());
    if (!parsed
        || curl_url_set(parsed.get(), CURLUPART_URL, url.toUtf8().constData(),
                        CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME)
               != CURLUE_OK)
        return false;
    return urlPart(parsed.get(), CURLUPART_SCHEME).toLower() == "http"
           && !isThisMachine(urlPart(parsed.get(), CURLUPART_HOST));
}

ReplyHeaderLine ReadReplyHeaderLine(std::string_view line)
{
    ReplyHeaderLine reading;
    if (line.substr(0, 5) == "HTTP/") {
        reading.isStatusLine = true;
        const size_t blank = line.find(' ');
        reading.status = blank == std::string_view::npos ? 0 : long(leadingNumber(line.substr(blank + 1)));
    } else if (line.size() > 15 && strncasecmp(line.data(), "content-length:", 15) == 0) {
        reading.contentLength = leadingNumber(line.substr(15));
    }
    return reading;
}

void SetReadTimeoutCeiling(std::chrono::milliseconds ceiling)
{
    readTimeoutCeiling = ceiling;
}

void SetWhileWaiting(std::function<void()> hook, std::chrono::milliseconds interval)
{
    whileWaiting = std::move(hook);
    whileWaitingInterval = interval;
}

bool InsideWhileWaiting()
{
    return whileWaitingDepth > 0;
}

void WaitWhileWaiting(const std::function<bool(std::chrono::milliseconds slice)> &waitFor)
{
    using namespace std::chrono;
    const bool hooked = waitsInSlices();
    const milliseconds slice = hooked ? std::max(whileWaitingInterval, milliseconds(1)) : milliseconds(1000);
    for (;;) {
        milliseconds wait = slice;
        if (hooked) {
            if (Clock::now() - whileWaitingLastRun >= slice)
                callWhileWaiting();
            wait = std::clamp(duration_cast<milliseconds>(whileWaitingLastRun + slice - Clock::now()),
                              milliseconds(1), slice);
        }
        if (waitFor(wait))
            return;
    }
}

QString HttpStatusFailure(long status, const QByteArray &statusLine)
{
    if (bringsReply(status))
        return {};
    QString line = QString::fromLatin1(statusLine).trimmed();
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return line.isEmpty() ? u"HTTP status %1"_s.arg(status) : line;
}

void RefuseUnsafeUrl(const QString &url)
{
    const char16_t *const units = reinterpret_cast<const char16_t *>(url.utf16());
    for (qsizetype i = 0; i < url.size(); ++i) {
        const char16_t c = units[i];
        if (c >= 0x20 && (c < 0x7F || c > 0x9F)) // U+0000 to U+001F and U+007F to U+009F are the controls
            continue;
        const QString code = u"%1"_s.arg(uint(url[i].unicode()), 4, 16, QChar(u'0')).toUpper();
        throw EHttpError(u"The URL holds a control character (U+%1 at position %2) and was not sent"_s.arg(code).arg(i));
    }
}

HttpRequestPlan PlanRequest(const HttpRequestSettings &settings, std::chrono::milliseconds readTimeout,
                            HttpMethod method, const QString &url, const QByteArray &body)
{
    HttpRequestPlan plan;
    plan.method = method;
    plan.url = url.toUtf8();
    plan.readTimeout = readTimeout;
    if (method == HttpMethod::Post)
        plan.body = body;
    plan.headers = headerLines(settings);
    return plan;
}

QString DecodeReplyBody(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = charsetOf(contentType);
    const auto encoding = charset.isEmpty() ? std::nullopt : QStringConverter::encodingForName(charset.constData());
    // Stateless: the body is whole, so a sequence cut off at its end becomes U+FFFD instead of
    // waiting for bytes that never come (and vanishing).
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    return decoder.decode(body);
}

// One easy handle, and for requests that wait in slices (a while-waiting hook is set) a multi
// handle of its own, made at the first such request. After a sliced transfer the easy handle
// stays in the multi handle until the next one, so that libcurl can still name the connection
// the transfer left open. A request without a hook runs as libcurl's blocking call, which keeps
// a smaller multi handle of its own for the connection.
struct HttpClient::Session
{
    Session() = default;
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    ~Session()
    {
        if (attached)
            curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }

    // Keeps the sockets libcurl opens for this handle from now on, so that a held request can
    // look at its connection's.
    void TrackSockets()
    {
        if (std::exchange(tracking, true))
            return;
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &openSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &closeSocket);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    }
    static curl_socket_t openSocket(void *self, curlsocktype, curl_sockaddr *address)
    {
        const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
        if (socket == CURL_SOCKET_BAD)
            return socket;
        try {
            static_cast<Session *>(self)->sockets.push_back(socket);
        } catch (...) {
            ::close(socket);
            return CURL_SOCKET_BAD;
        }
        return socket;
    }
    static int closeSocket(void *self, curl_socket_t socket)
    {
        auto &sockets = static_cast<Session *>(self)->sockets;
        sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
        return ::close(socket);
    }

    CURLM *multi = nullptr;
    CURL *easy = curl_easy_init();
    bool attached = false;
    bool tracking = false;
    std::vector<curl_socket_t> sockets; // open ones, once tracked
    // The system's certificate folder as libcurl was built to use it (a static text of libcurl's),
    // given back whenever no certificates of the user's are trusted.
    const char *systemCaPath = [this] {
        char *path = nullptr;
        if (!easy || curl_easy_getinfo(easy, CURLINFO_CAPATH, &path) != CURLE_OK)
            return static_cast<const char *>(nullptr);
        return static_cast<const char *>(path);
    }();
};

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

HttpRequestPlan HttpClient::Plan(HttpMethod method, const QString &url, const QByteArray &body) const
{
    return PlanRequest(Request, ReadTimeout, method, url, body);
}

QString HttpClient::Get(const QString &url)
{
    RefuseUnsafeUrl(url);
    const Reply reply = Perform(Plan(HttpMethod::Get, url));
    return DecodeReplyBody(reply.body, reply.contentType);
}

QString HttpClient::Post(const QString &url, const QByteArray &body)
{
    RefuseUnsafeUrl(url);
    const Reply reply = Perform(Plan(HttpMethod::Post, url, body));
    return DecodeReplyBody(reply.body, reply.contentType);
}

QByteArray HttpClient::GetBytes(const QString &url)
{
    RefuseUnsafeUrl(url);
    return Perform(Plan(HttpMethod::Get, url)).body;
}

QByteArray HttpClient::GetBytesHeld(const QString &url, const BeforeSend &beforeSend)
{
    RefuseUnsafeUrl(url);
    return Perform(Plan(HttpMethod::Get, url), &beforeSend).body;
}

std::chrono::microseconds HttpClient::Ping(const QString &baseUrl)
{
    RefuseUnsafeUrl(baseUrl);
    HttpRequestPlan plan = Plan(HttpMethod::Options, baseUrl);
    plan.statusFails = false;
    Perform(plan);
    curl_off_t sent = 0;
    curl_off_t firstByte = 0;
    curl_easy_getinfo(m_session->easy, CURLINFO_PRETRANSFER_TIME_T, &sent);
    curl_easy_getinfo(m_session->easy, CURLINFO_STARTTRANSFER_TIME_T, &firstByte);
    return std::chrono::microseconds(std::max<curl_off_t>(firstByte - sent, 0));
}

QString HttpClient::ReplyHeader(HttpMethod method, const QString &url, const QByteArray &headerName,
                                std::chrono::milliseconds connectTimeout, std::chrono::milliseconds totalTimeout)
{
    HttpRequestPlan plan = Plan(method, url);
    plan.connectTimeout = connectTimeout;
    plan.totalTimeout = totalTimeout;
    plan.statusFails = false;
    Perform(plan);
    curl_header *header = nullptr;
    if (curl_easy_header(m_session->easy, headerName.constData(), 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return {};
    return QString::fromLatin1(header->value);
}

bool HttpClient::Connected() const
{
    if (!m_session || m_connectionClosed)
        return false;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(m_session->easy, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK)
        return false;
    return socket != CURL_SOCKET_BAD;
}

// Closes the connection on the wire and keeps the handle: making and freeing a handle costs
// about as much as a small lookup's own work. The closed connection stays in the handle's cache
// until the next request, which finds it dead (shut down both ways) and opens a new one.
void HttpClient::Disconnect()
{
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (m_session && curl_easy_getinfo(m_session->easy, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK
        && socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
    m_connectionClosed = true;
}

HttpClient::Reply HttpClient::Perform(const HttpRequestPlan &plan, const BeforeSend *beforeSend)
{
    if (m_busy)
        throw EHttpError(u"The connection is waiting for another reply; the request was not sent"_s);
    if (!m_session) {
        auto session = std::make_unique<Session>();
        if (!session->easy)
            throw EHttpError(u"libcurl could not make a request handle"_s);
        m_session = std::move(session);
    }
    CURL *curl = m_session->easy;
    if (beforeSend || plan.method == HttpMethod::Options)
        m_session->TrackSockets(); // the connection a later held request may go out on
    const bool sliced = waitsInSlices();
    if (sliced && !m_session->multi) {
        m_session->multi = curl_multi_init();
        if (!m_session->multi)
            throw EHttpError(u"libcurl could not make a request handle"_s);
    }
    CURLM *multi = m_session->multi;
    if (m_session->attached) {
        curl_multi_remove_handle(multi, curl);
        m_session->attached = false;
    }
    m_connectionClosed = false;

    HeaderList headers;
    auto addHeader = [&headers](const QByteArray &line) {
        curl_slist *extended = curl_slist_append(headers.get(), line.constData());
        if (!extended)
            throw EHttpError(u"libcurl could not store a request header"_s);
        (void)headers.release();
        headers.reset(extended);
    };
    bool hasAccept = false;
    for (const QByteArray &line : plan.headers) {
        addHeader(line);
        hasAccept = hasAccept || line.startsWith("Accept:");
    }
    if (!hasAccept)
        addHeader("Accept:"); // no libcurl default when the setting is empty
    if (plan.method == HttpMethod::Post)
        addHeader("Expect:"); // send a POST body at once, as every other client of the node does

    std::array<char, CURL_ERROR_SIZE> errorText{};
    Transfer transfer;
    transfer.maxBytes = MaxReplyBytes;
    transfer.statusFails = plan.statusFails;
    const std::chrono::milliseconds readTimeout = cappedReadTimeout(plan.readTimeout);
    const std::chrono::milliseconds totalTimeout =
        plan.totalTimeout.count() > 0 ? plan.totalTimeout : readTimeout * kWholeRequestFactor;
    ReadWatch watch{readTimeout};
    // Copied by libcurl: the handle outlives this request, the setting may change before the next.
    curl_blob trusted{const_cast<char *>(TrustedCertificates.constData()), size_t(TrustedCertificates.size()),
                      CURL_BLOB_COPY};

    curl_easy_setopt(curl, CURLOPT_URL, plan.url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(plan.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(totalTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText.data());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &takeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxReplyBytes)); // an announced size above it
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The blob takes the place of the system's bundle file, not of its folder: without the
    // folder cleared, every authority of the system would still be trusted beside it.
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, TrustedCertificates.isEmpty() ? nullptr : &trusted);
    curl_easy_setopt(curl, CURLOPT_CAPATH, TrustedCertificates.isEmpty() ? m_session->systemCaPath : nullptr);
    if (plan.method == HttpMethod::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(plan.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, plan.body.constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    if (plan.method == HttpMethod::Options) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "OPTIONS");
        curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, "*");
    }
    HeldSendState held;
    if (beforeSend) {
        held.beforeSend = beforeSend;
        held.sockets = &m_session->sockets;
        held.plainHttp = !plan.url.startsWith("https:") && !plan.url.startsWith("HTTPS:");
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &holdRequest);
        curl_easy_setopt(curl, CURLOPT_PREREQDATA, &held);
    }
    if (readTimeout.count() > 0) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &watchProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    } else {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    }

    TransferEnd end;
    const Clock::time_point started = Clock::now();
    if (!sliced) {
        m_busy = true;
        end.result = curl_easy_perform(curl);
        m_busy = false;
    } else if (const CURLMcode code = curl_multi_add_handle(multi, curl); code != CURLM_OK) {
        end.multiFailure = code;
    } else {
        m_session->attached = true;
        m_busy = true;
        end = driveTransfer(multi);
        m_busy = false;
    }
    const CURLcode result = end.result;

    // Nothing below may point into this frame once it is gone.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, static_cast<char *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, static_cast<void *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, static_cast<void *>(nullptr));
    if (beforeSend) {
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, static_cast<curl_prereq_callback>(nullptr));
        curl_easy_setopt(curl, CURLOPT_PREREQDATA, static_cast<void *>(nullptr));
    }
    if (plan.method == HttpMethod::Options) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, static_cast<char *>(nullptr));
        curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, static_cast<char *>(nullptr));
    }

    long verifyResult = X509_V_OK;
    if (result == CURLE_PEER_FAILED_VERIFICATION)
        curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
    QString refusal; // why an https peer was refused, if it was
    QString failure;
    if (end.multiFailure != CURLM_OK)
        failure = QString::fromUtf8(curl_multi_strerror(end.multiFailure));
    else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        failure = u"The reply is larger than %1; the request was stopped"_s.arg(sizeText(MaxReplyBytes));
    else if (transfer.outOfMemory)
        failure = u"Out of memory while receiving the reply; the request was stopped"_s;
    else if (result == CURLE_OK || transfer.refusedStatus)
        failure = plan.statusFails ? HttpStatusFailure(transfer.status, transfer.statusLine) : QString();
    else if (watch.expired)
        failure = u"Read timed out: no data for %1 ms"_s.arg(readTimeout.count());
    else if (held.stopped)
        failure = u"The request was held back and not sent"_s;
    else if (result == CURLE_OPERATION_TIMEDOUT && totalTimeout.count() > 0
             && Clock::now() - started >= totalTimeout - kTimerSlack)
        failure = wholeRequestTimeout(curl, totalTimeout, transfer.body.size(), errorText.data());
    else {
        failure = QString::fromUtf8(errorText[0] != '\0' ? errorText.data() : curl_easy_strerror(result));
        refusal = TlsRefusalReason(result, verifyResult);
        if (!refusal.isEmpty())
            failure = refusal + u": "_s + failure; // libcurl's own words after the user's
    }
    if (!failure.isEmpty()) {
        // Whatever state the handle and its connection were left in, the next request starts afresh.
        m_session.reset();
        if (!refusal.isEmpty())
            throw ETlsError(RedactSecrets(failure));
        throw EHttpError(RedactSecrets(failure));
    }

    const char *contentType = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
    return {std::move(transfer.body), contentType ? QByteArray(contentType) : QByteArray()};
}
