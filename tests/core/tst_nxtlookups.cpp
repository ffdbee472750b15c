/*
 * Runs QueryNxtObject and QueryNxtTransaction against a test node process built from the demo
 * seed, or against a CannedServer with one fixed reply. Each lookup is checked three ways: the
 * request that reached the node, what the reply handler received, and which Exception class
 * escaped afterwards. initTestCase reads a real asset id, its name and a transaction id from the
 * node's API, so the data functions can build rows from them. init disarms faults and clears the
 * node's request record, so each request count covers one test only.
 */
#include "node/error.h"
#include "node/httpclient.h"
#include "node/jsonreply.h"
#include "node/nxtlookups.h"
#include "node/requeststep.h"

#include "cannedserver.h"
#include "demoids.h"
#include "replymember.h"
#include "testnodeprocess.h"

#include <nlohmann/json.hpp>

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One lookup as a caller makes it: what its reply handling saw, in order ("none", or the text
// of one member of the object, or "{}" when it lacks that member), the class of the failure
// that followed, and js afterwards.
struct Lookup
{
    QStringList seen;
    QString raised;
    JsonReply js;
};

// Catches the base Exception, so a thrown failure becomes its className() in raised instead of
// ending the test. Whatever the handler recorded before the throw stays in seen.
Lookup queryObject(HttpClient &http, const QString &myHttp, int kind, const QString &id,
                   const std::string &member = "name")
{
    Lookup lookup;
    try {
        QueryNxtObject(http, myHttp, kind, id, lookup.js,
                       [&](const JsonReply &js) { lookup.seen << replyMemberText(js, member); });
    } catch (const Exception &e) {
        lookup.raised = e.className();
    }
    return lookup;
}

// The fixed seed gives every node started from it the demo:: ids, such as the order ids in
// recordKinds_data; this includes the second node in failedGetEndsTheLoop.
TestNodeProcess::Options demoSeed()
{
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    return options;
}

} // namespace

class TestNxtLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recordKinds_data();
    void recordKinds();
    void blankIdSendsNothing_data();
    void blankIdSendsNothing();
    void valuesReachTheNodeAsTyped_data();
    void valuesReachTheNodeAsTyped();
    void replyOutcomes_data();
    void replyOutcomes();
    void nodeFaultsEndTheLookup_data();
    void nodeFaultsEndTheLookup();
    void failedGetEndsTheLoop();
    void leftoverConnectionIsClosed();
    void transactionLookup_data();
    void transactionLookup();
    void unknownKindRaises();

private:
    // Lookups append their query text directly, so the prefix ends in '?'.
    QString myHttp() const { return m_node.baseUrl() + u"/nxt?"_s; }

    TestNodeProcess m_node{demoSeed()};
    QString m_assetId;
    QString m_assetName;
    QString m_transactionId; // one of alice's: her payment from the genesis account
};

void TestNxtLookups::initTestCase()
{
    QVERIFY2(m_node.start(), qPrintable(m_node.errorString()));
    // QtTest runs this before any _data function, so rows built from m_assetId, m_assetName and
    // m_transactionId see real values.
    const auto ids = nlohmann::json::parse(m_node.api(u"requestType=getAssetIds"_s).toStdString());
    QVERIFY(!ids.at("assetIds").empty());
    m_assetId = QString::fromStdString(ids.at("assetIds").at(0).get<std::string>());
    const auto asset = nlohmann::json::parse(m_node.api(u"requestType=getAsset&asset="_s + m_assetId).toStdString());
    m_assetName = QString::fromStdString(asset.at("name").get<std::string>());
    const auto transactions = nlohmann::json::parse(
        m_node.api(u"requestType=getAccountTransactionIds&timestamp=0&account="_s + QString::fromLatin1(demo::alice))
            .toStdString());
    QVERIFY(!transactions.at("transactionIds").empty());
    m_transactionId = QString::fromStdString(transactions.at("transactionIds").at(0).get<std::string>());
}

void TestNxtLookups::init()
{
    // A fault armed with count=1 that a failed test left unused would otherwise hit the next
    // test's first request.
    m_node.admin(u"/admin/fault?mode=none"_s);
    // Cleared so that recordedRequests() and recordedApiRequests() count this test's requests
    // alone.
    m_node.clearRecord();
}

void TestNxtLookups::recordKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("requestType");
    QTest::addColumn<QString>("idKey");
    QTest::addColumn<QString>("member"); // which member of the object the reply handling reports
    QTest::addColumn<QString>("seen");   // its text, or "none" without an object

    const QString unknown = u"1234567890"_s;
    // Kind 1 sends getAsset keyed asset; kinds 2 and 3 send getAskOrder and getBidOrder keyed
    // order. Each kind checks a member its record has, the order rows using quantity and asset.
    QTest::newRow("asset") << 1 << m_assetId << u"getAsset"_s << u"asset"_s << u"name"_s << m_assetName;
    // An id the node does not know gets an error reply: the handler sees no object, yet nothing is
    // thrown.
    QTest::newRow("unknown asset: error reply") << 1 << unknown << u"getAsset"_s << u"asset"_s << u"name"_s
                                                << u"none"_s;
    QTest::newRow("open ask order") << 2 << QString::fromLatin1(demo::zgoldAliceAsk) << u"getAskOrder"_s
                                    << u"order"_s << u"quantity"_s << u"30"_s;
    QTest::newRow("unknown ask order") << 2 << unknown << u"getAskOrder"_s << u"order"_s << u"asset"_s << u"none"_s;
    QTest::newRow("open bid order") << 3 << QString::fromLatin1(demo::zgoldCarolBid) << u"getBidOrder"_s
                                    << u"order"_s << u"asset"_s << QString::fromLatin1(demo::zgold);
    QTest::newRow("unknown bid order") << 3 << unknown << u"getBidOrder"_s << u"order"_s << u"asset"_s << u"none"_s;
}

void TestNxtLookups::recordKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, id);
    QFETCH(QString, requestType);
    QFETCH(QString, idKey);
    QFETCH(QString, member);
    QFETCH(QString, seen);

    HttpClient http;
    const Lookup lookup = queryObject(http, myHttp(), kind, id, member.toStdString());
    QCOMPARE(lookup.seen, QStringList{seen});
    // js holds an object exactly when the handler saw one, so an error reply leaves it empty.
    QCOMPARE(bool(lookup.js), seen != u"none"_s);
    QVERIFY(lookup.raised.isEmpty());

    const QList<QJsonObject> requests = m_node.recordedApiRequests(requestType);
    QCOMPARE(requests.size(), 1);
    // These ids are digits only, so they appear in the query unescaped.
    QCOMPARE(requests[0].value(u"query"_s).toString(), u"requestType=%1&%2=%3"_s.arg(requestType, idKey, id));
}

void TestNxtLookups::blankIdSendsNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << QString();
    QTest::newRow("three blanks") << u"   "_s;
}

void TestNxtLookups::blankIdSendsNothing()
{
    QFETCH(QString, id);
    HttpClient http;
    // An empty or all-blank id ends the lookup before any request; the handler still runs once,
    // with no object.
    const Lookup lookup = queryObject(http, myHttp(), 1, id);
    QCOMPARE(lookup.seen, QStringList{u"none"_s});
    QVERIFY(lookup.raised.isEmpty());
    QVERIFY(m_node.recordedRequests().isEmpty());
    // A reply of an earlier lookup does not survive a blank one.
    JsonReply js = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    QueryNxtObject(http, myHttp(), 1, id, js, [](const JsonReply &) {});
    QVERIFY(!js);
}

void TestNxtLookups::valuesReachTheNodeAsTyped_data()
{
    QTest::addColumn<QString>("id");
    // Only a blank-only id is refused; a value with other characters is sent untrimmed.
    QTest::newRow("leading blank is kept") << u" 5"_s;
    QTest::newRow("ampersand and equals") << u"a&b=c"_s;
    QTest::newRow("hash") << u"12#3"_s;
    QTest::newRow("plus") << u"1+1"_s;
    QTest::newRow("percent") << u"100%25"_s;
    QTest::newRow("blanks inside") << u"two  words"_s;
    QTest::newRow("non-ASCII letters") << u"Grün 黄金"_s;
    // A value shaped like another parameter must stay inside the asset value, which the key check
    // below confirms.
    QTest::newRow("secret-looking key inside") << u"x&secretPhrase=y"_s;
}

void TestNxtLookups::valuesReachTheNodeAsTyped()
{
    QFETCH(QString, id);
    HttpClient http;
    queryObject(http, myHttp(), 1, id);

    const QList<QJsonObject> requests = m_node.recordedApiRequests(u"getAsset"_s);
    QCOMPARE(requests.size(), 1);
    const QJsonObject params = requests[0].value(u"params"_s).toObject();
    // The node decodes the query, so an exact match means every character survives the encoding.
    QCOMPARE(params.value(u"asset"_s).toString(), id);
    // Exactly two keys arrive, so no '&' or '=' in the id split off a parameter. QJsonObject sorts
    // its keys, so this order is alphabetical, not the sending order.
    QCOMPARE(params.keys(), QStringList({u"asset"_s, u"requestType"_s}));
}

void TestNxtLookups::replyOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("seen");    // what the caller's handling sees
    QTest::addColumn<QString>("failure"); // class of the failure that follows, or empty

    // In every row the handler runs exactly once, even where a failure is thrown after it.
    QTest::newRow("good reply") << 200 << QByteArray(R"({"name":"Gold"})") << u"Gold"_s << QString();
    // An errorCode of 0, 0.7 or -1 still counts as success, and the object goes to the handler;
    // errorCode 4 below makes an error reply.
    QTest::newRow("errorCode 0") << 200 << QByteArray(R"({"errorCode":0,"name":"Zero"})") << u"Zero"_s << QString();
    QTest::newRow("errorCode 0.7") << 200 << QByteArray(R"({"errorCode":0.7,"name":"Frac"})") << u"Frac"_s
                                   << QString();
    QTest::newRow("errorCode -1") << 200 << QByteArray(R"({"errorCode":-1,"name":"Neg"})") << u"Neg"_s << QString();
    QTest::newRow("error reply") << 200 << QByteArray(R"({"errorCode":4,"errorDescription":"x"})") << u"none"_s
                                 << QString();
    QTest::newRow("empty reply") << 200 << QByteArray() << u"none"_s << QString();
    // A body that is empty or does not parse as JSON is handled like an error reply, without a
    // throw. Parsed JSON of the wrong shape, an array or a text errorCode, throws EJsonError.
    QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << u"none"_s << QString();
    QTest::newRow("JSON array") << 200 << QByteArray("[]") << u"none"_s << u"EJsonError"_s;
    QTest::newRow("errorCode as text") << 200 << QByteArray(R"({"errorCode":"4"})") << u"none"_s << u"EJsonError"_s;
    // A 404 status throws EHttpError although the body is a valid object.
    QTest::newRow("HTTP error status") << 404 << QByteArray(R"({"name":"x"})") << u"none"_s << u"EHttpError"_s;
}

void TestNxtLookups::replyOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, seen);
    QFETCH(QString, failure);

    CannedServer server;
    QVERIFY(server.isListening());
    // The server answers with this status and body, so the id 7 sent below plays no part in the
    // outcome.
    server.setReply(status, body.toStdString());
    HttpClient http;
    const Lookup lookup = queryObject(http, server.baseUrl() + u"/nxt?"_s, 1, u"7"_s);
    QCOMPARE(lookup.seen, QStringList{seen});
    QCOMPARE(lookup.raised, failure);
    QCOMPARE(bool(lookup.js), seen != u"none"_s);
}

void TestNxtLookups::nodeFaultsEndTheLookup_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("failure");

    // The same split as with canned replies: unparsable or empty bodies end the lookup quietly,
    // while a wrong JSON shape, a 500 status or a broken connection throws.
    QTest::newRow("not JSON") << u"nonjson"_s << QString();
    QTest::newRow("empty body") << u"empty"_s << QString();
    QTest::newRow("JSON array") << u"array"_s << u"EJsonError"_s;
    QTest::newRow("HTTP 500") << u"http500"_s << u"EHttpError"_s;
    QTest::newRow("connection closed") << u"close"_s << u"EHttpError"_s;
    QTest::newRow("connection reset") << u"reset"_s << u"EHttpError"_s;
}

void TestNxtLookups::nodeFaultsEndTheLookup()
{
    QFETCH(QString, mode);
    QFETCH(QString, failure);

    // count=1 arms the fault for the next request only, which is this lookup's.
    m_node.admin(u"/admin/fault?mode=%1&count=1"_s.arg(mode));
    HttpClient http;
    const Lookup lookup = queryObject(http, myHttp(), 1, m_assetId);
    QCOMPARE(lookup.seen, QStringList{u"none"_s});
    QCOMPARE(lookup.raised, failure);
}

void TestNxtLookups::failedGetEndsTheLoop()
{
    // A node of its own, since stopping m_node would break every later test.
    TestNodeProcess node{demoSeed()};
    QVERIFY2(node.start(), qPrintable(node.errorString()));
    const QString prefix = node.baseUrl() + u"/nxt?"_s;
    HttpClient http;
    // The loop of a view: each round ends with the handling of its reply; a failure ends the loop.
    QStringList seen;
    int rounds = 0;
    try {
        for (; rounds < 3; ++rounds) {
            // Round 0 gets its object; stopping the node before round 1 makes that round's GET
            // fail.
            if (rounds == 1)
                node.stop();
            // Declared inside the loop, so each round starts with no object.
            JsonReply js;
            QueryNxtObject(http, prefix, 1, m_assetId, js,
                           [&seen](const JsonReply &reply) { seen << (reply ? u"object"_s : u"none"_s); });
        }
        QFAIL("the loop ran to its end");
    } catch (const EHttpError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    // The throw skips round 1's ++rounds, so the counter stays at 1.
    QCOMPARE(rounds, 1);
    // Round 1's handler ran, with no object, before the EHttpError left the loop.
    QCOMPARE(seen, QStringList({u"object"_s, u"none"_s}));
}

void TestNxtLookups::leftoverConnectionIsClosed()
{
    CannedServer server;
    QVERIFY(server.isListening());
    server.setReply(200, R"({"name":"Gold"})");
    const QString prefix = server.baseUrl() + u"/nxt?"_s;
    HttpClient http;
    const auto ignore = [](const QString &) {};
    // Keep leaves the step's connection open; the two steps share one client port, as checked
    // below.
    RunRequestStep(http, prefix + u"requestType=getAssetIds"_s, LeftoverConnection::Keep, ignore);
    RunRequestStep(http, prefix + u"requestType=getAssetIds"_s, LeftoverConnection::Keep, ignore);
    queryObject(http, prefix, 1, u"7"_s);

    const QList<CannedServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[1].clientPort, requests[0].clientPort);
    // The lookup arrives from a new port, so a connection kept open by a step is not reused for
    // it.
    QVERIFY(requests[2].clientPort != requests[1].clientPort);
}

// What the caller sees, in order: the URL (and how many requests the node had received by
// then), then what the reply handling saw; and the class of the failure that followed.
void TestNxtLookups::transactionLookup_data()
{
    QTest::addColumn<QString>("fault"); // armed for the one request, or empty
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("query"); // the URL's part after the request prefix
    QTest::addColumn<QString>("seen");  // the transaction's recipient, or "none"
    QTest::addColumn<QString>("failure");

    QTest::newRow("alice's transaction") << QString() << m_transactionId
                                         << QString(u"requestType=getTransaction&transaction="_s + m_transactionId)
                                         << QString::fromLatin1(demo::alice) << QString();
    QTest::newRow("unknown transaction: error reply") << QString() << u"42"_s
                                                      << u"requestType=getTransaction&transaction=42"_s << u"none"_s
                                                      << QString();
    // The fault breaks the connection, yet the URL callback has already run with 0 recorded
    // requests; the blank in the id is encoded as '+'.
    QTest::newRow("connection reset: URL before the request") << u"reset"_s << u"42 7"_s
                                                              << u"requestType=getTransaction&transaction=42+7"_s
                                                              << u"none"_s << u"EHttpError"_s;
}

void TestNxtLookups::transactionLookup()
{
    QFETCH(QString, fault);
    QFETCH(QString, id);
    QFETCH(QString, query);
    QFETCH(QString, seen);
    QFETCH(QString, failure);

    if (!fault.isEmpty())
        m_node.admin(u"/admin/fault?mode=%1&count=1"_s.arg(fault));
    HttpClient http;
    JsonReply js;
    QStringList events;
    QString raised;
    try {
        // Kind 1 is the transaction lookup; unknownKindRaises shows that kind 2 is refused. The
        // first callback gets the full URL before the request goes out, and the second gets the
        // reply.
        QueryNxtTransaction(
            http, myHttp(), 1, id, js,
            [&](const QString &url) { events << url << QString::number(m_node.recordedRequests().size()); },
            [&](const JsonReply &reply) { events << replyMemberText(reply, "recipient"); });
    } catch (const Exception &e) {
        raised = e.className();
    }
    QCOMPARE(events, QStringList({myHttp() + query, u"0"_s, seen}));
    QCOMPARE(raised, failure);
    QCOMPARE(bool(js), seen != u"none"_s);
    // One getTransaction is recorded in every row, the reset row too, so the node records a
    // request even when the fault then breaks its connection.
    QCOMPARE(m_node.recordedApiRequests(u"getTransaction"_s).size(), 1);
}

void TestNxtLookups::unknownKindRaises()
{
    HttpClient http;
    // Kind 4 is refused with the plain Exception class, before any request.
    QCOMPARE(queryObject(http, myHttp(), 4, u"1"_s).raised, u"Exception"_s);
    JsonReply js;
    // The kind check throws first, so the callbacks may be null here.
    QVERIFY_THROWS_EXCEPTION(Exception, QueryNxtTransaction(http, myHttp(), 2, u"1"_s, js, nullptr, nullptr));
    QVERIFY(m_node.recordedRequests().isEmpty());
}

QTEST_GUILESS_MAIN(TestNxtLookups)
#include "tst_nxtlookups.moc"
