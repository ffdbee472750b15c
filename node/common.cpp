#include "node/common.h"

#include <curl/curl.h>

#include <mutex>

void InitTlsLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { (void)curl_global_init(CURL_GLOBAL_ALL); });
}

QByteArray PercentEncodeQueryValue(const QString &value, const QByteArray &keptMarks)
{
    // Qt never encodes these four unless told to.
    QByteArray encodedAnyway;
    for (const char mark : QByteArrayLiteral("-._~")) {
        if (!keptMarks.contains(mark))
            encodedAnyway += mark;
    }
    QByteArray encoded = value.toUtf8().toPercentEncoding(keptMarks + ' ', encodedAnyway, '%');
    encoded.replace(' ', '+');
    return encoded;
}

QByteArray EncodeQueryValue(const QString &value)
{
    return PercentEncodeQueryValue(value, QByteArrayLiteral("!$'()*-.@_"));
}
