#pragma once

#include <QByteArray>
#include <QString>

// Form encoding of a query value: the UTF-8 bytes of value, with A-Z a-z 0-9 - . _ ~ kept,
// a blank written as "+" and every other byte as "%" and two uppercase hex digits. The node
// decodes this back into exactly the text typed.
QByteArray FormEncode(const QString &value);

// Builds a node request: "requestType=" name, then "&" key "=" value per parameter.
//   NodeQuery(u"getAsset"_s).add(u"asset"_s, id).url(myHttp)
class NodeQuery final
{
public:
    explicit NodeQuery(const QString &requestType);

    // A parameter whose key and value are form-encoded.
    NodeQuery &add(const QString &key, const QString &value);
    // A fixed piece written as it is, such as "&fee=1&deadline=1440".
    NodeQuery &addLiteral(const QString &piece);

    QString query() const { return m_query; }
    QString url(const QString &myHttp) const { return myHttp + m_query; }

private:
    QString m_query;
};
