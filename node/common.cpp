#include "node/common.h"

#include <curl/curl.h>

#include <mutex>

void InitTlsLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { (void)curl_global_init(CURL_GLOBAL_ALL); });
}

// One pass over the bytes into a buffer of the largest size the result can take: every request
// of a placement encodes its values, and the library's general encoder costs several times more.
QByteArray PercentEncodeQueryValue(const QString &value, const QByteArray &keptMarks)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QByteArray encoded(utf8.size() * 3, Qt::Uninitialized);
    char *out = encoded.data();
    for (const char c : utf8) {
        const auto byte = uchar(c);
        if (byte == ' ') {
            *out++ = '+';
        } else if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
                   || (byte != 0 && keptMarks.contains(c))) {
            *out++ = c;
        } else {
            *out++ = '%';
            *out++ = hex[byte >> 4];
            *out++ = hex[byte & 0xF];
        }
    }
    encoded.truncate(out - encoded.constData());
    return encoded;
}

QByteArray EncodeQueryValue(const QString &value)
{
    return PercentEncodeQueryValue(value, QByteArrayLiteral("!$'()*-.@_"));
}
