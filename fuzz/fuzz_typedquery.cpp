// Typed text on its way into a request, and the redaction of the secret phrase. Input: UTF-16
// code units (two bytes each), any of them: "&", "=", "%", "+", "#", blanks, control characters,
// lone surrogates. Properties: the form encoding writes only unreserved characters, "+" and
// "%XX"; the simulated node decodes it back to exactly the UTF-8 of the text, as one parameter;
// a URL carrying the text as secretPhrase redacts to "secretPhrase=***" and nothing of the
// phrase; and in any text, every "secretPhrase=" left after redaction is followed by "***" alone
// (then "&", whitespace, a double quote or the end).
#include "fuzztarget.h"

#include "node/nodequery.h"
#include "node/redaction.h"

#include "requestparams.h"

#include <string>

namespace {

bool isFormByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~' || c == '+' || c == '%';
}

void checkEncoding(const QString &typed)
{
    const QByteArray encoded = FormEncode(typed);
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (!isFormByte(encoded[i]))
            fuzzPropertyFailed("the form encoding leaves a reserved byte:", encoded.constData());
        if (encoded[i] == '%') {
            const QByteArray hex = encoded.mid(i + 1, 2);
            if (hex.size() != 2 || hex != hex.toUpper() || !QByteArray::fromHex(hex).size())
                fuzzPropertyFailed("a % is not followed by two upper-case hex digits:", encoded.constData());
        }
    }

    testnode::RequestParams params;
    params.addFormEncoded(std::string("secretPhrase=") + encoded.constData() + "&asset=1");
    const std::string *decoded = params.find("secretPhrase");
    const QByteArray utf8 = typed.toUtf8();
    if (!decoded || *decoded != std::string(utf8.constData(), std::size_t(utf8.size())))
        fuzzPropertyFailed("the node does not decode the typed text back:", encoded.constData());
    if (params.all().size() != 2 || !params.find("asset") || *params.find("asset") != "1")
        fuzzPropertyFailed("the typed text split the query:", encoded.constData());
}

void checkUrlRedaction(const QString &phrase)
{
    const QString base = QStringLiteral("http://127.0.0.1:6876/nxt?");
    const QString url = NodeQuery(QStringLiteral("placeAskOrder"))
                            .add(QStringLiteral("secretPhrase"), phrase)
                            .add(QStringLiteral("asset"), QStringLiteral("1"))
                            .url(base);
    if (RedactSecrets(url) != base + QStringLiteral("requestType=placeAskOrder&secretPhrase=***&asset=1"))
        fuzzPropertyFailed("a URL's phrase is not redacted to ***:", RedactSecrets(url).toUtf8().constData());
}

void checkTextRedaction(const QString &text)
{
    static const QString key = QStringLiteral("secretPhrase=");
    const QString redacted = RedactSecrets(text);
    for (qsizetype at = redacted.indexOf(key, 0, Qt::CaseInsensitive); at >= 0;
         at = redacted.indexOf(key, at + 1, Qt::CaseInsensitive)) {
        const qsizetype value = at + key.size();
        const qsizetype after = value + 3;
        const bool ends = after == redacted.size() || redacted.at(after) == u'&' || redacted.at(after) == u'"'
                          || (redacted.at(after) == u'\\' && redacted.mid(after + 1, 1) == QStringLiteral("\""))
                          || QStringView(u" \t\n\v\f\r").contains(redacted.at(after));
        if (redacted.mid(value, 3) != QStringLiteral("***") || !ends)
            fuzzPropertyFailed("a secretPhrase= keeps its value:", redacted.toUtf8().constData());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString typed(qsizetype(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < typed.size(); ++i)
        typed[i] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));
    checkEncoding(typed);
    checkUrlRedaction(typed);
    checkTextRedaction(typed);
    return 0;
}
