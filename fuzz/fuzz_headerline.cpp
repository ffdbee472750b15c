// One header line of a reply as libcurl hands it over (status line or header, line end included),
// read as the client reads it. Properties: a status line's status is the number its text carries
// after the first blank, a Content-Length line's size is never negative, and the failure text of
// a status is empty exactly for a status that brings a reply and never holds a control character.
#include "fuzztarget.h"

#include "node/httpclient.h"

#include <string_view>

namespace {

// The digits right after the first blank and any further blanks, up to 15 of them; -1 if none.
long long digitsAfterBlank(std::string_view line)
{
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return -1;
    size_t i = blank + 1;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    long long value = -1;
    for (int digits = 0; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
        if (digits == 15)
            return -1; // past what this check follows
        value = (value < 0 ? 0 : value * 10) + (line[i] - '0');
    }
    return value;
}

bool bringsReply(long status)
{
    return status >= 200 && status <= 299 && status != 204 && status != 205 && status != 206;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    const ReplyHeaderLine reading = ReadReplyHeaderLine(line);
    if (reading.isStatusLine != (line.substr(0, 5) == "HTTP/"))
        fuzzPropertyFailed("a status line taken for a header or the other way round");
    if (!reading.isStatusLine) {
        if (reading.status != 0)
            fuzzPropertyFailed("a header line gave a status");
        if (reading.contentLength < -1)
            fuzzPropertyFailed("a negative Content-Length");
        return 0;
    }
    if (reading.status < 0 || reading.contentLength != -1)
        fuzzPropertyFailed("a status line gave a negative status or a size");
    const long long expected = digitsAfterBlank(line);
    if (expected >= 0 && reading.status != expected)
        fuzzPropertyFailed("the status is not the number of the status line");

    const QByteArray statusLine(line.data(), qsizetype(std::min<size_t>(line.size(), 200)));
    const QString failure = HttpStatusFailure(reading.status, statusLine);
    if (failure.isEmpty() != bringsReply(reading.status))
        fuzzPropertyFailed("a status's failure text disagrees with whether it brings a reply");
    for (const QChar c : failure) {
        if (c.category() == QChar::Other_Control)
            fuzzPropertyFailed("a control character in a status's failure text");
    }
    return 0;
}
