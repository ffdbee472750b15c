/*
 * Drives one node, started from a two-account seed written to a temporary directory, through a
 * complete asset exchange and checks each reply either byte for byte or member by member.
 * initTestCase must run first, because it writes the seed and starts the node that every helper
 * queries. submit sends a transaction request and yields the new transaction id, or an empty
 * string after logging the refusal. number reads one numeric member of a reply. wholeFlow is a
 * single sequence whose later steps depend on the ids, orders and balances of earlier ones, so its
 * steps cannot be reordered or split apart.
 */
#include "tst_exchangeflow.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Each seed account's balance as written in the seed; replies give balances 100 times larger,
// which is why the expected balances below start from initialNxt * 100.
constexpr qint64 initialNxt = 100000;
// Two funded accounts, so the seller can pay the issue fee and the buyer can reserve funds for its
// bids.
const char *const seedJson = R"({
  "accounts": [
    {"name": "seller", "secretPhrase": "zentravo flow seller", "balance": 100000},
    {"name": "buyer", "secretPhrase": "zentravo flow buyer", "balance": 100000}
  ]
})";
// Form-encoded, so '+' stands for the blanks of the seed's secret phrases.
const QString seller = QStringLiteral("secretPhrase=zentravo+flow+seller");
const QString buyer = QStringLiteral("secretPhrase=zentravo+flow+buyer");
// Appended to every transaction except the issue, which names its own fee; each such fee of 1
// costs the sender 100 in balance units.
const QString fees = QStringLiteral("&fee=1&deadline=1440");

// Yields an empty object when the reply is not a JSON object, so later lookups find nothing
// instead of failing.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

void ExchangeFlowTest::initTestCase()
{
    // The seed file lives in m_dir, a member, so the directory stays in place for as long as the
    // node runs.
    QVERIFY(m_dir.isValid());
    QFile seed(m_dir.filePath(QStringLiteral("flow.json")));
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write(seedJson);
    // Closing flushes the seed to disk before the node process is started and reads it.
    seed.close();
    TestNodeProcess::Options options;
    options.seed = seed.fileName();
    m_node = std::make_unique<TestNodeProcess>(options);
    QVERIFY2(m_node->start(), qPrintable(m_node->errorString()));
}

QByteArray ExchangeFlowTest::api(const QString &query) const
{
    return m_node->api(query);
}

QString ExchangeFlowTest::submit(const QString &query) const
{
    const QByteArray reply = api(query);
    // A refused request has no "transaction" member, which makes id empty; callers check for
    // emptiness.
    const QString id = objectOf(reply).value(QStringLiteral("transaction")).toString();
    if (id.isEmpty())
        qWarning("refused: %s -> %s", qPrintable(query), reply.constData());
    return id;
}

qint64 ExchangeFlowTest::number(const QString &query, const QString &member) const
{
    // A missing or non-numeric member falls back to -1, which no balance, subtype or confirmation
    // count below can equal.
    return qint64(objectOf(api(query)).value(member).toDouble(-1));
}

void ExchangeFlowTest::wholeFlow()
{
    const QString sellerId = QStringLiteral("15961080340301899730");
    const QString buyerId = QStringLiteral("10738622741147498073");
    const QString balanceOf = QStringLiteral("requestType=getBalance&account=");

    // Issue: the asset is the issuing transaction, the issuer holds all of it.
    const QString asset = submit(QStringLiteral("requestType=issueAsset&") + seller
                                 + QStringLiteral("&name=FlowX&description=flow+%2F+test&quantity=1000&fee=1000"));
    QVERIFY(!asset.isEmpty());
    // Compared as exact bytes, so member order and escaping matter: the "%2F" sent in the query
    // comes back as "\/" inside the description.
    QCOMPARE(api(QStringLiteral("requestType=getAsset&asset=") + asset),
             QByteArray(R"({"quantity":1000,"name":"FlowX","description":"flow \/ test","account":")")
                 + sellerId.toLatin1() + "\"}");
    const QJsonObject issuer = objectOf(api(QStringLiteral("requestType=getAccount&account=") + sellerId));
    QCOMPARE(issuer.value(QStringLiteral("publicKey")).toString().size(), 64);
    QCOMPARE(issuer.value(QStringLiteral("assetBalances")).toArray(),
             QJsonArray({QJsonObject{{QStringLiteral("balance"), 1000}, {QStringLiteral("asset"), asset}}}));

    // Transfer to the buyer.
    const QString transfer = submit(QStringLiteral("requestType=transferAsset&") + seller
                                    + QStringLiteral("&recipient=%1&asset=%2&quantity=100").arg(buyerId, asset) + fees);
    QVERIFY(!transfer.isEmpty());
    // The buyer still holds its full 10000000 because the seller paid the transfer's fee.
    QCOMPARE(api(QStringLiteral("requestType=getAccount&account=") + buyerId),
             QByteArray(R"({"balance":10000000,"effectiveBalance":10000000,"assetBalances":[{"balance":100,"asset":")")
                 + asset.toLatin1() + "\"}]}");

    // The ask is older: the bid buys at the ask's price and gets back what it over-reserved.
    const QString ask = submit(QStringLiteral("requestType=placeAskOrder&") + seller
                               + QStringLiteral("&asset=%1&quantity=50&price=250").arg(asset) + fees);
    // The bid offers 300 for 60 units against an older ask of 50 at 250, so only 50 units can
    // trade, at the ask's price.
    const QString bid = submit(QStringLiteral("requestType=placeBidOrder&") + buyer
                               + QStringLiteral("&asset=%1&quantity=60&price=300").arg(asset) + fees);
    QVERIFY(!ask.isEmpty() && !bid.isEmpty());
    const QJsonArray trades = objectOf(api(QStringLiteral("requestType=getTrades&asset=") + asset))
                                  .value(QStringLiteral("trades"))
                                  .toArray();
    QCOMPARE(trades.size(), 1);
    const QJsonObject trade = trades.at(0).toObject();
    QCOMPARE(trade.value(QStringLiteral("askOrderId")).toString(), ask);
    QCOMPARE(trade.value(QStringLiteral("bidOrderId")).toString(), bid);
    QCOMPARE(trade.value(QStringLiteral("quantity")).toInt(), 50);
    QCOMPARE(trade.value(QStringLiteral("price")).toInt(), 250);
    // The ask was filled completely, so it no longer exists as an order.
    QCOMPARE(api(QStringLiteral("requestType=getAskOrder&order=") + ask), QByteArray(R"({"errorDescription":"Unknown order","errorCode":5})"));
    QCOMPARE(api(QStringLiteral("requestType=getBidOrder&order=") + bid),
             QByteArray(R"({"quantity":10,"price":300,"asset":")") + asset.toLatin1() + R"(","account":")"
                 + buyerId.toLatin1() + "\"}");
    // Worked numbers: start = 10000000. Seller: the issue fee of 1000 costs 100000, the transfer
    // and ask fees cost 200, and the 50 units sold at 250 bring in 12500, giving 9912300. Buyer:
    // one fee costs 100 and the trade 12500, giving 9987400. The still-open 10 units at 300 hold
    // back another 3000 from the unconfirmed balance only, giving 9984400.
    const qint64 start = initialNxt * 100;
    QCOMPARE(number(balanceOf + sellerId, QStringLiteral("balance")), start - 1000 * 100 - 2 * 100 + 50 * 250);
    QCOMPARE(number(balanceOf + buyerId, QStringLiteral("balance")), start - 100 - 50 * 250);
    QCOMPARE(number(balanceOf + buyerId, QStringLiteral("unconfirmedBalance")), start - 100 - 50 * 250 - 10 * 300);

    // Now the bid is older: a cheaper ask sells at the bid's price.
    const QString lowAsk = submit(QStringLiteral("requestType=placeAskOrder&") + seller
                                  + QStringLiteral("&asset=%1&quantity=4&price=200").arg(asset) + fees);
    QVERIFY(!lowAsk.isEmpty());
    // firstIndex=1 skips the first trade, so element 0 is the trade made by lowAsk.
    const QJsonObject second = objectOf(api(QStringLiteral("requestType=getTrades&asset=%1&firstIndex=1").arg(asset)))
                                   .value(QStringLiteral("trades"))
                                   .toArray()
                                   .at(0)
                                   .toObject();
    QCOMPARE(second.value(QStringLiteral("askOrderId")).toString(), lowAsk);
    // The bid still had 10 units left at 300 and was older, so the 4 units offered at 200 trade at
    // 300.
    QCOMPARE(second.value(QStringLiteral("price")).toInt(), 300);

    // Cancelling the rest of the bid frees its reservation; the order is gone.
    const QString cancelBid = submit(QStringLiteral("requestType=cancelBidOrder&") + buyer
                                     + QStringLiteral("&order=") + bid + fees);
    QVERIFY(!cancelBid.isEmpty());
    QCOMPARE(api(QStringLiteral("requestType=getBidOrder&order=") + bid), QByteArray(R"({"errorDescription":"Unknown order","errorCode":5})"));
    // With the remaining 6 units of the bid cancelled, nothing is held back any more, so both
    // balances agree.
    QCOMPARE(number(balanceOf + buyerId, QStringLiteral("unconfirmedBalance")),
             number(balanceOf + buyerId, QStringLiteral("balance")));
    QCOMPARE(api(QStringLiteral("requestType=getAccountCurrentBidOrderIds&account=") + buyerId), QByteArray(R"({"bidOrderIds":[]})"));

    // An ask cancelled before it trades gives its units back.
    const QString openAsk = submit(QStringLiteral("requestType=placeAskOrder&") + seller
                                   + QStringLiteral("&asset=%1&quantity=10&price=999").arg(asset) + fees);
    QCOMPARE(api(QStringLiteral("requestType=getAccountCurrentAskOrderIds&account=") + sellerId),
             QByteArray(R"({"askOrderIds":[")") + openAsk.toLatin1() + "\"]}");
    const QString cancelAsk = submit(QStringLiteral("requestType=cancelAskOrder&") + seller
                                     + QStringLiteral("&order=") + openAsk + fees);
    QVERIFY(!cancelAsk.isEmpty());
    // 1000 issued, 100 transferred, 54 sold; the cancelled 10 can be moved again.
    QVERIFY(!submit(QStringLiteral("requestType=transferAsset&") + seller
                    + QStringLiteral("&recipient=%1&asset=%2&quantity=846").arg(buyerId, asset) + fees)
                 .isEmpty());

    // The seller's transactions, oldest first, with their subtypes and attachments.
    const QJsonArray ids = objectOf(api(QStringLiteral("requestType=getAccountTransactionIds&account=%1&timestamp=0&type=2")
                                            .arg(sellerId)))
                               .value(QStringLiteral("transactionIds"))
                               .toArray();
    // The bid and cancelBid were sent by the buyer, so they are not expected in the seller's list.
    const QStringList expectedIds{asset, transfer, ask, lowAsk, openAsk, cancelAsk};
    for (const QString &id : expectedIds)
        QVERIFY2(ids.contains(id), qPrintable(id));
    const auto attachmentOf = [this](const QString &id) {
        return objectOf(api(QStringLiteral("requestType=getTransaction&transaction=") + id))
            .value(QStringLiteral("attachment"))
            .toObject();
    };
    const auto subtypeOf = [this](const QString &id) {
        return number(QStringLiteral("requestType=getTransaction&transaction=") + id, QStringLiteral("subtype"));
    };
    // Each kind of asset transaction has its own subtype: issue 0, transfer 1, ask 2, bid 3, ask
    // cancel 4, bid cancel 5.
    QCOMPARE(subtypeOf(asset), 0);
    QCOMPARE(attachmentOf(asset), (QJsonObject{{QStringLiteral("quantity"), 1000},
                                               {QStringLiteral("name"), QStringLiteral("FlowX")},
                                               {QStringLiteral("description"), QStringLiteral("flow / test")}}));
    QCOMPARE(subtypeOf(transfer), 1);
    QCOMPARE(attachmentOf(transfer), (QJsonObject{{QStringLiteral("quantity"), 100}, {QStringLiteral("asset"), asset}}));
    QCOMPARE(subtypeOf(ask), 2);
    QCOMPARE(attachmentOf(ask), (QJsonObject{{QStringLiteral("quantity"), 50},
                                             {QStringLiteral("price"), 250},
                                             {QStringLiteral("asset"), asset}}));
    QCOMPARE(subtypeOf(bid), 3);
    QCOMPARE(subtypeOf(openAsk), 2);
    QCOMPARE(subtypeOf(cancelAsk), 4);
    QCOMPARE(attachmentOf(cancelAsk), (QJsonObject{{QStringLiteral("order"), openAsk}}));
    QCOMPARE(subtypeOf(cancelBid), 5);
    QCOMPARE(attachmentOf(cancelBid), (QJsonObject{{QStringLiteral("order"), bid}}));
    const QByteArray transferText = api(QStringLiteral("requestType=getTransaction&transaction=") + transfer);
    QVERIFY2(transferText.contains(QByteArray(R"("recipient":")" + buyerId.toLatin1() + '"')), transferText.constData());
    // Asset transfers move no coin amount and reference no earlier transaction, and the reply
    // shows both explicitly.
    QVERIFY(transferText.contains(R"("amount":0,"referencedTransaction":"0")"));

    // A transfer is listed for its recipient; issues, orders and cancels for the genesis account.
    const QByteArray buyerList = api(QStringLiteral("requestType=getAccountTransactionIds&account=%1&timestamp=0").arg(buyerId));
    QVERIFY(buyerList.contains(transfer.toLatin1()));
    // With subtype=0, only issues are listed, and this flow made exactly one.
    const QByteArray genesisList = api(QStringLiteral("requestType=getAccountTransactionIds&account=1739068987193023818&timestamp=0&type=2&subtype=0"));
    QCOMPARE(genesisList, QByteArray(R"({"transactionIds":[")") + asset.toLatin1() + "\"]}");

    // Every new block adds a confirmation to what came before.
    const QString confirmationsOf = QStringLiteral("requestType=getTransaction&transaction=") + asset;
    // Each submit here is followed by one new block, so the single transfer below adds one
    // confirmation.
    const qint64 before = number(confirmationsOf, QStringLiteral("confirmations"));
    QVERIFY(before > 0);
    QVERIFY(!submit(QStringLiteral("requestType=transferAsset&") + buyer
                    + QStringLiteral("&recipient=%1&asset=%2&quantity=1").arg(sellerId, asset) + fees)
                 .isEmpty());
    QCOMPARE(number(confirmationsOf, QStringLiteral("confirmations")), before + 1);
    // Forging two more blocks adds two more confirmations, giving before + 3.
    m_node->admin(QStringLiteral("/admin/forge?blocks=2"));
    QCOMPARE(number(confirmationsOf, QStringLiteral("confirmations")), before + 3);
}
