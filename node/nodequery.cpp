#include "node/nodequery.h"

#include "node/common.h"

using namespace Qt::StringLiterals;

QByteArray FormEncode(const QString &value)
{
    return PercentEncodeQueryValue(value, QByteArrayLiteral("-._~"));
}

namespace {

// Ids and request names need no encoding; most parameters are such, and a lookup loop builds
// one query per row.
QString formEncoded(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'-' || u == u'.' || u == u'_' || u == u'~';
        if (!kept)
            return QString::fromLatin1(FormEncode(text));
    }
    return text;
}

} // namespace

NodeQuery::NodeQuery(const QString &requestType) : m_query(u"requestType="_s + requestType) {}

NodeQuery &NodeQuery::add(const QString &key, const QString &value)
{
    m_query += u'&' + formEncoded(key) + u'=' + formEncoded(value);
    return *this;
}

NodeQuery &NodeQuery::addLiteral(const QString &piece)
{
    m_query += piece;
    return *this;
}
