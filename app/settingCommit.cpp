/*
 * Turns the settings dialog's texts into the data module's settings, and tells which lists must
 * start anew. StrToInt is the strict integer reader behind both CommitSettings and NodeProfileFor.
 * CommitSettings takes the node, account, phrase and time source first, may warn about plain HTTP,
 * then reads the row range, rebuilds the request prefix and loads the certificate file last.
 * ListSourcesOf takes a snapshot that ListsToStartAnew compares before and after a commit.
 */
#include "app/settingCommit.h"

#include "app/dataNext.h"
#include "node/error.h"
#include "node/httpclient.h"
#include "node/trustedcertificates.h"
#include "node/usermessages.h"

#include <limits>

using namespace Qt::StringLiterals;

qint32 StrToInt(const QString &text)
{
    const auto fail = [&text]() -> EConvertError {
        return EConvertError(u"'%1' is not a valid integer value"_s.arg(text));
    };
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    // A lone sign, or empty text, has no digits and fails here.
    if (at == text.size())
        throw fail();
    qint64 magnitude = 0;
    // A negative number may reach one more: "-2147483648" reaches 2147483648, equal to the limit,
    // and negates to qint32's minimum, while unsigned "2147483648" exceeds 2147483647 and fails.
    const qint64 limit = qint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0);
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            throw fail();
        magnitude = magnitude * 10 + (c - u'0');
        // Checking after each digit keeps magnitude far inside qint64, so an arbitrarily long
        // digit run fails at its first digit past the limit.
        if (magnitude > limit)
            throw fail();
    }
    return qint32(negative ? -magnitude : magnitude);
}

std::optional<int> NodeProfileFor(const QString &minText)
{
    const qint32 row = StrToInt(minText);
    if (row < 1 || row > 8)
        return std::nullopt;
    return row;
}

QString RequestPrefix(const QString &node)
{
    return node + u"/nxt?"_s;
}

QString PlainHttpWarning(const QString &node, const QString &secretPhrase)
{
    // The phrase goes out with requests built on the prefix, so the prefix is what libcurl reads.
    if (secretPhrase.isEmpty() || !IsPlainHttpToAnotherHost(RequestPrefix(node)))
        return {};
    return u"The node %1 is reached over plain HTTP: your secret phrase will cross the network readable by "
           u"anyone on the way. Use an https node, or a node on this machine."_s.arg(node);
}

void SetTrustedCertificate(TDataNxt &data, const QString &path)
{
    const QString file = path.trimmed();
    // The file is read before any field is assigned, so a load that throws leaves all three fields
    // as they were.
    const QByteArray certificates = file.isEmpty() ? QByteArray() : LoadTrustedCertificates(file);
    data.TrustedCertificate = file;
    data.TrustedCertificatePem = certificates;
    data.IdHTTP1->TrustedCertificates = certificates;
}

void CommitSettings(TDataNxt &data, const SettingTexts &texts, UserMessages &messages)
{
    data.NxtNode = texts.node.trimmed();
    data.Account = texts.account.trimmed();
    data.SecretPhrase = texts.secretPhrase.trimmed();
    data.TimeSourceURL = texts.timeSource.trimmed();
    if (const QString warning = PlainHttpWarning(data.NxtNode, data.SecretPhrase); !warning.isEmpty())
        messages.ShowMessage(warning);
    // nMin is assigned before max is read, so a bad max keeps the new nMin and leaves myHttp
    // unrebuilt.
    data.nMin = StrToInt(texts.min);
    data.nMax = StrToInt(texts.max);
    data.myHttp = RequestPrefix(data.NxtNode);
    SetTrustedCertificate(data, texts.trustedCertificate);
}

ListSources ListSourcesOf(const TDataNxt &data)
{
    return {data.myHttp, data.Account};
}

ListsAnew ListsToStartAnew(const ListSources &before, const ListSources &after)
{
    // Prefixes are compared, not node texts, and a node change outranks an account change.
    if (after.myHttp != before.myHttp)
        return ListsAnew::All;
    if (after.account != before.account)
        return ListsAnew::Transactions;
    return ListsAnew::None;
}
