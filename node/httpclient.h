#pragma once

#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string_view>

// Options of the client's option set. The client builds no form bodies of its own, so the one
// option only records the state the forms expect (it is set at start, the issue command clears it).
enum class HttpOption { ForceEncodeParams = 0x1 };
Q_DECLARE_FLAGS(HttpOptions, HttpOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(HttpOptions)

// Request settings that go out as headers with every request. Empty texts send no header.
struct HttpRequestSettings
{
    QString UserAgent = QStringLiteral("Mozilla/3.0 (compatible; Indy Library)");
    QString Accept = QStringLiteral("text/html, */*");
    QString ContentType;     // the Content-Type header; CharSet is added as its charset parameter
    QString ContentEncoding; // the Content-Encoding header
    QString CharSet;
};

// Options asks the server itself, "OPTIONS * HTTP/1.1": no resource, no work, a reply all the same.
enum class HttpMethod { Get, Post, Options };

// Everything one request sends, computed without touching the network.
struct HttpRequestPlan
{
    HttpMethod method = HttpMethod::Get;
    QByteArray url;
    QList<QByteArray> headers; // "Name: value" lines, in sending order
    QByteArray body;           // POST only
    std::chrono::milliseconds readTimeout{0}; // 0: wait for data for ever
    std::chrono::milliseconds connectTimeout{0}; // 0: libcurl's own limit
    std::chrono::milliseconds totalTimeout{0};   // 0: kWholeRequestFactor times the read time-out
    bool statusFails = true;                     // false: a reply of any status is a reply
};

// Computes the request that the settings, method, URL and body make.
HttpRequestPlan PlanRequest(const HttpRequestSettings &settings, std::chrono::milliseconds readTimeout,
                            HttpMethod method, const QString &url, const QByteArray &body = {});

// The failure text of an HTTP status, empty when the status brings a reply. statusLine is the
// status line as received ("HTTP/1.1 302 Found"); it becomes the text. A reply is a 2xx status
// other than 204, 205 and 206 (no content, or not the whole of it). Every 1xx that ends a request,
// every 3xx (redirects are not followed), 4xx and 5xx is a failure.
QString HttpStatusFailure(long status, const QByteArray &statusLine);

// What one header line of a reply says, read in place (it runs for every header line):
// a status line ("HTTP/" first) gives its status code, 0 when none follows the first blank;
// a Content-Length line gives the size it announces. Numbers are the leading digits after
// any blanks, capped far above any status or size; -1 stands for no Content-Length.
struct ReplyHeaderLine
{
    bool isStatusLine = false;
    long status = 0;
    long long contentLength = -1;
};
ReplyHeaderLine ReadReplyHeaderLine(std::string_view line);

// Raises EHttpError when url holds a control character (U+0000 to U+001F, U+007F to U+009F):
// libcurl would cut the request at a NUL and send something else than what the caller shows.
void RefuseUnsafeUrl(const QString &url);

// Caps the read time-out of every request of the process, a limit of none (0) included: tests
// make a silent node fail in a fraction of a second where the program waits 30 s. 0 lifts the cap.
void SetReadTimeoutCeiling(std::chrono::milliseconds ceiling);

// Runs hook about every interval while a request of any client waits for the network, on the
// thread that made the request: the window repaints through it while a node is slow. The hook
// must not throw; a request it makes on the waiting client is refused with EHttpError, one on
// another client gets no hook of its own. An empty hook (the default) waits without interruption.
void SetWhileWaiting(std::function<void()> hook,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(20));

// True while the while-waiting hook runs: whatever it lets happen runs inside a request.
bool InsideWhileWaiting();

// Waits as a request does, for work done elsewhere: waitFor(slice) blocks for at most slice and
// returns true once the work is done; between its calls the while-waiting hook runs about every
// interval (without a hook, waitFor is called until it returns true).
void WaitWhileWaiting(const std::function<bool(std::chrono::milliseconds slice)> &waitFor);

// WaitWhileWaiting for a result that another thread makes: returns its value or raises what its
// work raised.
template <typename T>
T AwaitWhileWaiting(std::future<T> result)
{
    WaitWhileWaiting([&result](std::chrono::milliseconds slice) {
        return result.wait_for(slice) == std::future_status::ready;
    });
    return result.get();
}

// A request whose plan sets no limit for the whole of it may last this many times its read
// time-out, connecting included: the read time-out starts again with every byte, so a node that
// sends one byte a second would otherwise hold a request for as many seconds as its reply has
// bytes. A request without a read time-out has no such limit either.
inline constexpr int kWholeRequestFactor = 2;

// The reply size above which a request fails: far above any reply a node gives.
inline constexpr qsizetype kDefaultMaxReplyBytes = qsizetype(64) * 1024 * 1024;

// Why libcurl refused an https peer, in a user's words: "certificate not trusted", "host name
// does not match", "certificate expired", ... curlResult is the transfer's CURLcode, verifyResult
// the certificate check's code (CURLINFO_SSL_VERIFYRESULT). Empty for any other failure.
QString TlsRefusalReason(int curlResult, long verifyResult);

// True when url, read as libcurl reads it (no scheme is http), goes over plain http to a host
// other than this machine: not localhost, 127.0.0.0/8 or ::1. A URL libcurl cannot read is false:
// nothing is sent to it.
bool IsPlainHttpToAnotherHost(const QString &url);

// The connection a held request was made on, while the request waits to go out on it.
class HeldConnection
{
public:
    virtual ~HeldConnection() = default;
    // True when the peer has closed or reset the connection since it was made (or, over plain
    // http, sent something unasked): a request sent now would be lost or misread.
    virtual bool Broken() const = 0;
};

// Runs on the request's thread once the request's connection is made (the TLS handshake done
// for https) and before a byte of the request goes out; it may block until the request is due.
// Returns false to send nothing: the request then fails with EHttpError.
using BeforeSend = std::function<bool(const HeldConnection &connection)>;

// A blocking HTTP client. Its settings stay on the object until changed. No cookies, no redirects
// followed, no proxy; http and https, both as HTTP/1.1, so a node receives the same bytes either
// way. An https peer's certificate and host name are verified against the system's store, or
// against TrustedCertificates alone when set; a peer that fails raises ETlsError.
// The read time-out counts the time in which not a single byte moved in either direction; when it
// runs out the request fails. It is checked whenever the request wakes, at least once a second
// (every hook interval with a while-waiting hook), so a request may run that much past it. The
// whole request, however its bytes come, fails once it has lasted kWholeRequestFactor times the
// read time-out (or its plan's totalTimeout), each failure naming the limit that ran out.
// A connection left open by a request is kept for the next one until Disconnect() closes it.
// One request at a time: a second one while the first waits (from the
// while-waiting hook) raises EHttpError and leaves the first alone.
// Failures raise EHttpError (secret phrases redacted): libcurl's text, the status line of an
// HTTP status that brings no reply (see HttpStatusFailure), a reply above MaxReplyBytes, a URL
// with a control character (nothing sent). After any failure the next request starts afresh on
// a new connection.
class HttpClient final
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Returns the reply body decoded by the reply's charset (UTF-8 when none or unknown).
    QString Get(const QString &url);
    QString Post(const QString &url, const QByteArray &body);
    // Returns the reply body's bytes as received.
    QByteArray GetBytes(const QString &url);
    // GetBytes with beforeSend run between the connection and the request, so that the
    // connection can be made well before the request is due and the request held until then.
    QByteArray GetBytesHeld(const QString &url, const BeforeSend &beforeSend);
    // Sends "OPTIONS *" to the server of baseUrl on the connection kept from the last request
    // (a new one when there is none) and returns the time from the request going out to the
    // first byte of its reply: the round trip, whatever the reply's status. Raises EHttpError
    // when no reply comes.
    std::chrono::microseconds Ping(const QString &baseUrl);

    HttpRequestPlan Plan(HttpMethod method, const QString &url, const QByteArray &body = {}) const;

    // Sends one bodyless request and returns the reply's header headerName as it came (empty
    // text when the reply has none); the status and the body play no part. Raises EHttpError
    // when no reply arrives within the time-outs: connect, ReadTimeout without a byte, total.
    QString ReplyHeader(HttpMethod method, const QString &url, const QByteArray &headerName,
                        std::chrono::milliseconds connectTimeout, std::chrono::milliseconds totalTimeout);

    bool Connected() const; // a connection left open by the last request
    void Disconnect();

    HttpRequestSettings Request;
    HttpOptions Options = HttpOption::ForceEncodeParams;
    std::chrono::milliseconds ReadTimeout{0};
    qsizetype MaxReplyBytes = kDefaultMaxReplyBytes;
    // PEM; when set, the only trust anchors: an https peer must present one of them or a
    // certificate one of them signs.
    QByteArray TrustedCertificates;

private:
    struct Reply
    {
        QByteArray body;
        QByteArray contentType;
    };
    Reply Perform(const HttpRequestPlan &plan, const BeforeSend *beforeSend = nullptr);

    struct Session; // libcurl's handles, kept between requests for their connection
    std::unique_ptr<Session> m_session;
    bool m_connectionClosed = false; // by Disconnect, since the last request
    bool m_busy = false;             // a request is under way
};

// The reply body as text: decoded by the charset parameter of contentType (the reply's
// Content-Type header), UTF-8 when there is none or it names an encoding this build lacks.
QString DecodeReplyBody(const QByteArray &body, const QByteArray &contentType);
