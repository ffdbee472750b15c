/*
 * Performs one blocking libcurl exchange per call and returns its outcome, status, header block
 * and body in an HttpReply. httpGet and httpPost both go through perform(). They differ only in
 * whether a form body and its Content-Type header are sent. header() then searches the collected
 * block.
 */
#include "httpprobe.h"

#include <QList>

#include <memory>

namespace {

size_t appendTo(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

HttpReply perform(const QString &url, const QByteArray *postBody, const QByteArray &contentType,
                  const QString &trustedFile = QString())
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    HttpReply reply;
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.constData());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &appendTo);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply.body);
    // The same append callback gathers the header lines, so reply.headers holds them as received,
    // each ending in CRLF.
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &appendTo);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "zentravo-tests");
    const QByteArray trusted = trustedFile.toLocal8Bit();
    if (!trusted.isEmpty())
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, trusted.constData());
    // Declared outside the branch because libcurl reads the header list during perform, so the
    // list must live until then.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
    if (postBody) {
        const QByteArray typeHeader = "Content-Type: " + contentType;
        headers.reset(curl_slist_append(nullptr, typeHeader.constData()));
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, postBody->constData());
        // An explicit size sends the body as it is, including NUL bytes, instead of stopping at
        // the first one.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, long(postBody->size()));
    }
    reply.code = curl_easy_perform(curl.get());
    // status stays 0 when no response arrived.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

} // namespace

QByteArray HttpReply::header(const QByteArray &name) const
{
    const QList<QByteArray> lines = headers.split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, such as the status line, give -1 and are skipped, and the first
        // matching header wins. For example, "Content-Type: text/plain\r" with the name
        // "content-type" gives "text/plain", because trimming removes the CR.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

HttpReply httpGet(const QString &url, const QString &trustedFile)
{
    return perform(url, nullptr, QByteArray(), trustedFile);
}

HttpReply httpPost(const QString &url, const QByteArray &body, const QByteArray &contentType)
{
    return perform(url, &body, contentType);
}
