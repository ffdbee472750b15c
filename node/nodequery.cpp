#include "node/nodequery.h"

#include "node/common.h"

using namespace Qt::StringLiterals;

QByteArray FormEncode(const QString &value)
{
    return PercentEncodeQueryValue(value, QByteArrayLiteral("-._~"));
}

NodeQuery::NodeQuery(const QString &requestType) : m_query(u"requestType="_s + requestType) {}

NodeQuery &NodeQuery::add(const QString &key, const QString &value)
{
    m_query += u'&' + QString::fromLatin1(FormEncode(key)) + u'=' + QString::fromLatin1(FormEncode(value));
    return *this;
}

NodeQuery &NodeQuery::addLiteral(const QString &piece)
{
    m_query += piece;
    return *this;
}
