// The client object's node-error test over a reply body as HTTPGet takes it (bytes read as UTF-8):
// an error exactly when both markers are in the text, whatever else it holds.
#include "fuzztarget.h"

#include "node/nxtthread.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool error = IsNodeErrorReply(text);
    const bool both = text.indexOf(QStringLiteral("\"errorCode\":")) >= 0
                      && text.indexOf(QStringLiteral("\"errorDescription\":")) >= 0;
    if (error != both)
        fuzzPropertyFailed("the error test disagrees with the two markers");
    // Either marker alone is no error, wherever the other would stand.
    if (IsNodeErrorReply(QString(text).replace(QStringLiteral("\"errorCode\":"), QStringLiteral("#"))))
        fuzzPropertyFailed("a reply without \"errorCode\": taken for an error");
    return 0;
}
