// Which requests of the windows close a connection the shared client left open.
#include "node/requeststep.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRequestStep : public QObject
{
    Q_OBJECT

private slots:
    void leftoverConnectionByRequest_data();
    void leftoverConnectionByRequest();
};

void TestRequestStep::leftoverConnectionByRequest_data()
{
    QTest::addColumn<QString>("requestType");
    QTest::addColumn<bool>("closes");
    // Matching is case-sensitive: "getasset" does not close although "getAsset" does. getAssetIds,
    // getAccountTransactionIds and transferAsset leave the connection as it is.
    const QList<std::pair<QString, bool>> rows{
        {u"getAssetIds"_s, false},    {u"getAsset"_s, true},         {u"getAskOrder"_s, true},
        {u"getBidOrder"_s, true},     {u"getTransaction"_s, true},   {u"getAskOrderIds"_s, true},
        {u"getBidOrderIds"_s, true},  {u"cancelAskOrder"_s, true},   {u"cancelBidOrder"_s, true},
        {u"getTrades"_s, true},       {u"getAccountTransactionIds"_s, false},
        {u"issueAsset"_s, true},      {u"transferAsset"_s, false},   {u"getasset"_s, false},
    };
    // Each request type names its row, so the types must be unique.
    for (const auto &[requestType, closes] : rows)
        QTest::newRow(qPrintable(requestType)) << requestType << closes;
}

void TestRequestStep::leftoverConnectionByRequest()
{
    QFETCH(QString, requestType);
    QFETCH(bool, closes);
    // Only Close is tested for. Any other LeftoverConnection value counts as not closing.
    QCOMPARE(LeftoverConnectionFor(requestType) == LeftoverConnection::Close, closes);
}

QTEST_APPLESS_MAIN(TestRequestStep)
#include "tst_requeststep.moc"
