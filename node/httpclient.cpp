#include "node/httpclient.h"

#include "node/error.h"
#include "node/redaction.h"

#include <QStringDecoder>

#include <curl/curl.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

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

size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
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

QByteArray charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray parameter = part.trimmed();
        if (parameter.toLower().startsWith("charset=")) {
            QByteArray value = parameter.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

} // namespace

HttpRequestPlan PlanRequest(const HttpRequestSettings &settings, std::chrono::milliseconds readTimeout,
                            HttpMethod method, const QString &url, const QByteArray &body)
{
    HttpRequestPlan plan;
    plan.method = method;
    plan.url = url.toUtf8();
    plan.readTimeout = readTimeout;
    if (method == HttpMethod::Post)
        plan.body = body;
    if (!settings.UserAgent.isEmpty())
        plan.headers << headerLine("User-Agent", settings.UserAgent);
    if (!settings.Accept.isEmpty())
        plan.headers << headerLine("Accept", settings.Accept);
    if (!settings.ContentType.isEmpty()) {
        QString contentType = settings.ContentType;
        if (!settings.CharSet.isEmpty() && !hasCharsetParameter(contentType))
            contentType += u"; charset="_s + settings.CharSet;
        plan.headers << headerLine("Content-Type", contentType);
    }
    if (!settings.ContentEncoding.isEmpty())
        plan.headers << headerLine("Content-Encoding", settings.ContentEncoding);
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

void HttpClient::CurlHandleDeleter::operator()(void *handle) const noexcept
{
    curl_easy_cleanup(handle);
}

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

HttpRequestPlan HttpClient::Plan(HttpMethod method, const QString &url, const QByteArray &body) const
{
    return PlanRequest(Request, ReadTimeout, method, url, body);
}

QString HttpClient::Get(const QString &url)
{
    return Perform(Plan(HttpMethod::Get, url));
}

QString HttpClient::Post(const QString &url, const QByteArray &body)
{
    return Perform(Plan(HttpMethod::Post, url, body));
}

bool HttpClient::Connected() const
{
    if (!m_handle)
        return false;
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(m_handle.get(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK)
        return false;
    return socket != CURL_SOCKET_BAD;
}

void HttpClient::Disconnect()
{
    // The connection cache belongs to the easy handle: freeing the handle closes it.
    m_handle.reset();
}

QString HttpClient::Perform(const HttpRequestPlan &plan)
{
    if (!m_handle) {
        m_handle.reset(curl_easy_init());
        if (!m_handle)
            throw EHttpError(u"libcurl could not make a request handle"_s);
    }
    CURL *curl = m_handle.get();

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
    addHeader("Expect:");     // send a POST body at once, as every other client of the node does

    std::array<char, CURL_ERROR_SIZE> errorText{};
    QByteArray body;
    ReadWatch watch{plan.readTimeout};

    curl_easy_setopt(curl, CURLOPT_URL, plan.url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText.data());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (plan.method == HttpMethod::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(plan.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, plan.body.constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    if (plan.readTimeout.count() > 0) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &watchProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    } else {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    }

    const CURLcode result = curl_easy_perform(curl);

    // Nothing below may point into this frame once it is gone.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, static_cast<char *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void *>(nullptr));
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, static_cast<void *>(nullptr));

    if (result != CURLE_OK) {
        QString text;
        if (watch.expired)
            text = u"Read timed out: no data for %1 ms"_s.arg(plan.readTimeout.count());
        else if (errorText[0] != '\0')
            text = QString::fromUtf8(errorText.data());
        else
            text = QString::fromUtf8(curl_easy_strerror(result));
        throw EHttpError(RedactSecrets(text));
    }

    const char *contentType = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
    return DecodeReplyBody(body, contentType ? QByteArray(contentType) : QByteArray());
}
