// The query a request sends: names and values form-encoded, ids passed as they are.
#include "node/nodequery.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestNodeQuery : public QObject
{
    Q_OBJECT

private slots:
    void encodesKeysAndValues_data();
    void encodesKeysAndValues();
};

void TestNodeQuery::encodesKeysAndValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("query");

    QTest::newRow("id") << u"asset"_s << u"15567963851557972867"_s
                        << u"requestType=getAsset&asset=15567963851557972867"_s;
    QTest::newRow("unreserved marks") << u"a-b"_s << u"A.b_c~9"_s << u"requestType=getAsset&a-b=A.b_c~9"_s;
    // A null QString still produces the key and its '=', with nothing after it.
    QTest::newRow("empty value") << u"order"_s << QString() << u"requestType=getAsset&order="_s;
    QTest::newRow("blank") << u"asset"_s << u"42 7"_s << u"requestType=getAsset&asset=42+7"_s;
    QTest::newRow("query marks") << u"asset"_s << u"1&x=2"_s << u"requestType=getAsset&asset=1%26x%3D2"_s;
    QTest::newRow("plus and star") << u"asset"_s << u"+*"_s << u"requestType=getAsset&asset=%2B%2A"_s;
    QTest::newRow("beyond ASCII") << u"name"_s << u"Grün"_s << u"requestType=getAsset&name=Gr%C3%BCn"_s;
    QTest::newRow("key encoded too") << u"a b"_s << u"1"_s << u"requestType=getAsset&a+b=1"_s;
}

void TestNodeQuery::encodesKeysAndValues()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, query);
    const NodeQuery built = NodeQuery(u"getAsset"_s).add(key, value);
    QCOMPARE(built.query(), query);
    // url() puts nothing between the prefix and the query, so the prefix has to carry its own '?'.
    QCOMPARE(built.url(u"http://127.0.0.1:6876/nxt?"_s), u"http://127.0.0.1:6876/nxt?"_s + query);
}

QTEST_MAIN(TestNodeQuery)
#include "tst_nodequery.moc"
