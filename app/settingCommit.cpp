#include "app/settingCommit.h"

#include "app/dataNext.h"
#include "node/error.h"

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
    if (at == text.size())
        throw fail();
    qint64 magnitude = 0;
    const qint64 limit = qint64(std::numeric_limits<qint32>::max()) + (negative ? 1 : 0);
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            throw fail();
        magnitude = magnitude * 10 + (c - u'0');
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

void CommitSettings(TDataNxt &data, const SettingTexts &texts)
{
    data.NxtNode = texts.node.trimmed();
    data.Account = texts.account.trimmed();
    data.SecretPhrase = texts.secretPhrase.trimmed();
    data.TimeSourceURL = texts.timeSource.trimmed();
    data.nMin = StrToInt(texts.min);
    data.nMax = StrToInt(texts.max);
    data.myHttp = data.NxtNode + u"/nxt?"_s;
}

ListSources ListSourcesOf(const TDataNxt &data)
{
    return {data.myHttp, data.Account};
}

ListsAnew ListsToStartAnew(const ListSources &before, const ListSources &after)
{
    if (after.myHttp != before.myHttp)
        return ListsAnew::All;
    if (after.account != before.account)
        return ListsAnew::Transactions;
    return ListsAnew::None;
}
