// The decoding of an HTTP reply body by its Content-Type. Input: the header's value up to the
// first newline, then the body. Properties: the text is never longer than the body in bytes
// (every decoder makes at most one code unit per byte, or two per four-byte sequence), and a
// body whose Content-Type says UTF-8, or says nothing usable, decodes as UTF-8 does.
#include "fuzztarget.h"

#include "node/httpclient.h"

#include <QStringConverter>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *begin = reinterpret_cast<const char *>(data);
    const char *end = begin + size;
    const char *newline = std::find(begin, end, '\n');
    const QByteArray contentType(begin, qsizetype(newline - begin));
    const QByteArray body = newline == end ? QByteArray() : QByteArray(newline + 1, qsizetype(end - newline - 1));

    const QString text = DecodeReplyBody(body, contentType);
    if (text.size() > body.size())
        fuzzPropertyFailed("the text is longer than the body");
    if (!contentType.toLower().contains("charset=") && text != QString::fromUtf8(body))
        fuzzPropertyFailed("a body without a charset is not read as UTF-8");
    return 0;
}
