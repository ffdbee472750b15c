/*
 * Exercises TNXTThread and the free placement functions PlaceAskOrder and PlaceBidOrder, against a
 * test node built from the demo seed or against a CannedServer. Among the checks: the exact query
 * each API_ call sends, when a reply counts as an error and becomes the last error, and how each
 * object's HttpClient is created, reused and dropped. TLS trust and the timing rule for handing
 * log entries off are covered too. The phrase, the node URL and the trusted certificates come from
 * process-wide setters. initTestCase installs a phrase source that reads g_phrase, and init resets
 * g_phrase, the node URL, the node's fault and its request record before each test.
 */
#include "node/common.h"
#include "node/error.h"
#include "node/httpclient.h"
#include "node/nxtthread.h"

#include "cannedserver.h"
#include "demoids.h"
#include "testnodeprocess.h"

#include <nlohmann/json.hpp>

#include <QScopeGuard>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using ClientCall = std::function<QString(TNXTThread &client)>;
// Lets a std::function be a QTest data column, so each catalogue row carries the call it makes.
Q_DECLARE_METATYPE(ClientCall)

namespace {

// What a new object's first request sends as User-Agent; oneHttpClientPerObject compares against
// it.
const QString kUserAgent = u"Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                           u"Chrome/32.0.1700.76 Safari/537.36"_s;

// The secret phrase the client objects of this test sign with.
QString g_phrase;

// Header names are matched without regard to case, as HTTP treats them; an absent header gives an
// empty string.
QString headerValue(const QJsonObject &request, const QString &name)
{
    const QJsonObject headers = request.value(u"headers"_s).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return {};
}

// The last error an API_ operation raised with, or "(none)" when it raised nothing.
QString raisedBy(const std::function<void()> &call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.message();
    }
    // Keeps a thrown empty message, which signedRequestsNeedAPhrase expects from a fresh object,
    // apart from no throw at all.
    return u"(none)"_s;
}

TestNodeProcess::Options demoSeed()
{
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    return options;
}

} // namespace

class TestNxtThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void catalogueUrls_data();
    void catalogueUrls();
    void signedRequestsNeedAPhrase();
    void readTimeoutRule_data();
    void readTimeoutRule();
    void replyJudgement_data();
    void replyJudgement();
    void refusedConnection();
    void failureThenSuccess();
    void oneHttpClientPerObject();
    void unusedObjectIsDestroyed();
    void encodeQueryValue_data();
    void encodeQueryValue();
    void lastErrorHoldsNoPhrase();
    void placeAskOrder();
    void placementWithoutNodeUrl();
    void nonLatinPhraseSignsForItsAccount();
    void httpsNode();
    void logHandOff_data();
    void logHandOff();

private:
    QString base() const { return m_node.baseUrl(); }
    QJsonObject lastRequest() const
    {
        const QList<QJsonObject> requests = m_node.recordedRequests();
        // An empty object when nothing was recorded, so callers can read value() without a check.
        return requests.isEmpty() ? QJsonObject() : requests.last();
    }

    TestNodeProcess m_node{demoSeed()};
};

void TestNxtThread::initTestCase()
{
    QVERIFY2(m_node.start(), qPrintable(m_node.errorString()));
    // Installed once for all tests; the source reads g_phrase on each call, so a test changes the
    // phrase by assigning g_phrase.
    SetSecretPhraseSource([] { return g_phrase; });
}

void TestNxtThread::init()
{
    m_node.admin(u"/admin/fault?mode=none"_s);
    m_node.clearRecord();
    g_phrase = QString::fromLatin1(demo::alicePhrase);
    // Tests that point the node URL elsewhere rely on this reset.
    SetNodeURL(m_node.baseUrl());
}

void TestNxtThread::catalogueUrls_data()
{
    QTest::addColumn<ClientCall>("call");
    QTest::addColumn<QString>("query");       // as it reached the node, raw
    QTest::addColumn<QString>("decodedKey");   // a parameter whose decoded value is checked too
    QTest::addColumn<QString>("decodedValue");

    // The demo phrase as it appears in a query, with blanks turned to '+'; the zerocoinFromNxt row
    // checks its decoded value against demo::alicePhrase.
    const QString S = u"zentravo+demo+alice"_s;
    const QString id25 = u"1234567890123456789012345"_s;
    const QString long300(300, u'p');
    const QString serial150(150, u's');
    const QString acct = QString::fromLatin1(demo::alice);
    // Rows that leave key empty skip the decoded-value check.
    const auto row = [](const char *name, ClientCall call, const QString &query, const QString &key = {},
                        const QString &value = {}) { QTest::newRow(name) << call << query << key << value; };

    row("getState", [](TNXTThread &c) { return c.API_GetState(); }, u"requestType=getState"_s);
    row("getBlock", [](TNXTThread &c) { return c.API_GetBlock(u"2680262203532249785"_s); },
        u"requestType=getBlock&block=2680262203532249785"_s);
    row("getPeers", [](TNXTThread &c) { return c.API_getPeers(); }, u"requestType=getPeers"_s);
    row("getAssetIds", [](TNXTThread &c) { return c.API_getAssetIDs(); }, u"requestType=getAssetIds"_s);
    // '&' and '=' are escaped and the blank becomes '+', so the alias stays one parameter.
    row("getAliasURI with & and =", [](TNXTThread &c) { return c.API_getAliasURI(u"a&b=c d"_s); },
        u"requestType=getAliasURI&alias=a%26b%3Dc+d"_s, u"alias"_s, u"a&b=c d"_s);
    // Aliases and peers are cut to 255 characters, and asset ids to 22.
    row("getAliasURI cut to 255", [long300](TNXTThread &c) { return c.API_getAliasURI(long300); },
        u"requestType=getAliasURI&alias="_s + long300.left(255));
    row("getAsset cut to 22", [id25](TNXTThread &c) { return c.API_getAssetID(id25); },
        u"requestType=getAsset&asset="_s + id25.left(22));
    row("getPeer cut to 255", [long300](TNXTThread &c) { return c.API_getPeer(long300); },
        u"requestType=getPeer&peer="_s + long300.left(255));
    // '~' is escaped too (%7E), alongside the UTF-8 bytes of the Cyrillic letters.
    row("getPeer, non-Latin", [](TNXTThread &c) { return c.API_getPeer(u"узел~1"_s); },
        u"requestType=getPeer&peer=%D1%83%D0%B7%D0%B5%D0%BB%7E1"_s, u"peer"_s, u"узел~1"_s);
    row("getUnconfirmedTransactionIds", [](TNXTThread &c) { return c.API_getUnconfirmedTransactionIds(); },
        u"requestType=getUnconfirmedTransactionIds"_s);
    row("getBalance", [acct](TNXTThread &c) { return c.API_GetBalance(acct); },
        u"requestType=getBalance&account="_s + acct);
    row("getAccount", [acct](TNXTThread &c) { return c.API_GetAccount(acct); },
        u"requestType=getAccount&account="_s + acct);
    row("getAccountPublicKey", [acct](TNXTThread &c) { return c.API_GetAccountPublicKey(acct); },
        u"requestType=getAccountPublicKey&account="_s + acct);
    // The timestamp follows the account and is sent as given, even when negative.
    row("getAccountTransactionIds", [acct](TNXTThread &c) { return c.API_GetAcountTransactionsIDs(acct, -5); },
        u"requestType=getAccountTransactionIds&account="_s + acct + u"&timestamp=-5"_s);
    row("getTransaction", [](TNXTThread &c) { return c.API_GetTransaction(u"77"_s); },
        u"requestType=getTransaction&transaction=77"_s);
    row("getTime", [](TNXTThread &c) { return c.API_GetTime(); }, u"requestType=getTime"_s);
    row("getAccountCurrentBidOrderIds", [acct](TNXTThread &c) { return c.API_GetAccountCurrentBidOrderIdsAccount(acct); },
        u"requestType=getAccountCurrentBidOrderIds&account="_s + acct);
    row("getAccountCurrentAskOrderIds", [acct](TNXTThread &c) { return c.API_GetAccountCurrentAskOrderIdsAccount(acct); },
        u"requestType=getAccountCurrentAskOrderIds&account="_s + acct);
    row("getBidOrder", [](TNXTThread &c) { return c.API_getBidOrder(u"5603915366007421489"_s); },
        u"requestType=getBidOrder&order=5603915366007421489"_s);
    row("getAskOrder", [](TNXTThread &c) { return c.API_getAskOrder(u"2685361747445026523"_s); },
        u"requestType=getAskOrder&order=2685361747445026523"_s);
    // Both order-id lists add timestamp=0 on their own.
    row("getAskOrderIds", [](TNXTThread &c) { return c.API_getAskOrderIds(u"8902089645724853452"_s); },
        u"requestType=getAskOrderIds&asset=8902089645724853452&timestamp=0"_s);
    row("getBidOrderIds", [](TNXTThread &c) { return c.API_getBidOrderIds(u"8902089645724853452"_s); },
        u"requestType=getBidOrderIds&asset=8902089645724853452&timestamp=0"_s);
    // An index of -1 is left out of the query, while 0 and above are sent, each index on its own.
    row("getTrades, no indexes", [](TNXTThread &c) { return c.API_getTrades(u"9"_s, -1, -1); },
        u"requestType=getTrades&asset=9"_s);
    row("getTrades, first index 0", [](TNXTThread &c) { return c.API_getTrades(u"9"_s, 0, -1); },
        u"requestType=getTrades&asset=9&firstIndex=0"_s);
    row("getTrades, last index only", [](TNXTThread &c) { return c.API_getTrades(u"9"_s, -1, 7); },
        u"requestType=getTrades&asset=9&lastIndex=7"_s);
    row("getTrades, both", [](TNXTThread &c) { return c.API_getTrades(u"9"_s, 2, 5); },
        u"requestType=getTrades&asset=9&firstIndex=2&lastIndex=5"_s);
    // The account argument is not sent; amount is 100, and the 1 and 1440 become fee and deadline.
    row("zerocoinFromNxt", [acct](TNXTThread &c) { return c.API_zerocoinFromNxt(acct, 1, 1440); },
        u"requestType=zerocoinFromNxt&secretPhrase="_s + S + u"&amount=100&fee=1&deadline=1440"_s, u"secretPhrase"_s,
        QString::fromLatin1(demo::alicePhrase));
    // The account argument is not sent here either; only the phrase goes with the request.
    row("getZerocoins: no account", [acct](TNXTThread &c) { return c.API_getZerocoins(acct); },
        u"requestType=getZerocoins&secretPhrase="_s + S);
    // zerocoinToNxt sends amount = 100 - fee: fee 1 gives 99, fee 0 gives 100 and fee 150 gives
    // -50. Recipient and serial number are sent; the account is not.
    row("zerocoinToNxt, fee 1", [acct](TNXTThread &c) { return c.API_zerocoinToNxt(acct, u"42"_s, u"s1"_s, 1, 60); },
        u"requestType=zerocoinToNxt&secretPhrase="_s + S + u"&serialNumber=s1&recipient=42&amount=99&fee=1&deadline=60"_s);
    row("zerocoinToNxt, fee 0", [acct](TNXTThread &c) { return c.API_zerocoinToNxt(acct, u"42"_s, u"s1"_s, 0, 60); },
        u"requestType=zerocoinToNxt&secretPhrase="_s + S + u"&serialNumber=s1&recipient=42&amount=100&fee=0&deadline=60"_s);
    // Serial numbers are cut to 100 characters.
    row("zerocoinToNxt, fee 150, serial cut to 100",
        [acct, serial150](TNXTThread &c) { return c.API_zerocoinToNxt(acct, u"42"_s, serial150, 150, 60); },
        u"requestType=zerocoinToNxt&secretPhrase="_s + S + u"&serialNumber="_s + serial150.left(100) +
            u"&recipient=42&amount=-50&fee=150&deadline=60"_s);
    // Placements are free functions that make their own client from the node URL set in init, so
    // these rows ignore the TNXTThread they are given.
    row("placeAskOrder", [acct](TNXTThread &) {
            return PlaceAskOrder(nullptr, acct, QString::fromLatin1(demo::zgold), 1, 500, 1, 1440);
        },
        u"requestType=placeAskOrder&secretPhrase="_s + S + u"&asset=8902089645724853452&quantity=1&price=500&fee=1&deadline=1440"_s);
    row("placeBidOrder", [acct](TNXTThread &) {
            return PlaceBidOrder(nullptr, acct, QString::fromLatin1(demo::zgold), 2, 100, 1, 1440);
        },
        u"requestType=placeBidOrder&secretPhrase="_s + S + u"&asset=8902089645724853452&quantity=2&price=100&fee=1&deadline=1440"_s);
    // The asset id is cut to 22 characters as in getAsset; quantity -1 and price 0 are sent as
    // given.
    row("placeAskOrder, asset id cut to 22", [acct, id25](TNXTThread &) {
            return PlaceAskOrder(nullptr, acct, id25, -1, 0, 1, 1440);
        },
        u"requestType=placeAskOrder&secretPhrase="_s + S + u"&asset="_s + id25.left(22) + u"&quantity=-1&price=0&fee=1&deadline=1440"_s);
}

void TestNxtThread::catalogueUrls()
{
    QFETCH(ClientCall, call);
    QFETCH(QString, query);
    QFETCH(QString, decodedKey);
    QFETCH(QString, decodedValue);

    TNXTThread client(true);
    client.SetServerURL(base());
    raisedBy([&] { call(client); }); // the node refuses some of them; only what was sent counts here
    const QList<QJsonObject> requests = m_node.recordedRequests();
    // Exactly one request per call, so no call retries or makes a second lookup.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].value(u"method"_s).toString(), u"GET"_s);
    QCOMPARE(requests[0].value(u"path"_s).toString(), u"/nxt"_s);
    // The raw query is compared, so the rows fix both the escaping and the order of the
    // parameters.
    QCOMPARE(requests[0].value(u"query"_s).toString(), query);
    if (!decodedKey.isEmpty())
        QCOMPARE(requests[0].value(u"params"_s).toObject().value(decodedKey).toString(), decodedValue);
}

void TestNxtThread::signedRequestsNeedAPhrase()
{
    // With an empty phrase, the signed calls below send nothing.
    g_phrase.clear();
    TNXTThread client(true);
    client.SetServerURL(base());
    // GetSecret returns what the phrase source gives, whatever its two arguments.
    QCOMPARE(client.GetSecret(u"any"_s, u"any title"_s), QString());
    // A fresh object raises with its empty last error; after a failure, with that failure.
    QCOMPARE(raisedBy([&] { client.API_getZerocoins(u"1"_s); }), QString());
    // An unknown asset id draws an error reply from the node, which becomes the last error.
    const QString unknownAsset = raisedBy([&] { client.API_getAssetID(u"1"_s); });
    QVERIFY2(unknownAsset.contains(u"\"errorCode\":"_s), qPrintable(unknownAsset));
    // Without a phrase, each signed call sends nothing and raises with the last error left by
    // getAsset.
    QCOMPARE(raisedBy([&] { client.API_zerocoinFromNxt(u"1"_s, 1, 60); }), unknownAsset);
    QCOMPARE(raisedBy([&] { client.API_zerocoinToNxt(u"1"_s, u"2"_s, u"3"_s, 1, 60); }), unknownAsset);
    QCOMPARE(m_node.recordedRequests().size(), 1); // the getAsset alone

    // A placement without a phrase returns empty text, leaves NodeLastError empty and sends
    // nothing.
    QCOMPARE(PlaceBidOrder(nullptr, u"1"_s, QString::fromLatin1(demo::zgold), 1, 1, 1, 1440), QString());
    QCOMPARE(NodeLastError(), QString());
    QCOMPARE(m_node.recordedRequests().size(), 1);

    g_phrase = u"with a blank"_s;
    // The phrase comes back untrimmed, blank included, and empty arguments are accepted.
    QCOMPARE(client.GetSecret(QString(), QString()), u"with a blank"_s);
}

void TestNxtThread::readTimeoutRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("timeoutMs");
    // Only a URL holding the exact text /nxt?requestType, anywhere and in that case, gets the
    // 30-second read timeout; every other URL gets 10 seconds.
    QTest::newRow("getState") << u"/nxt?requestType=getState"_s << 30000;
    QTest::newRow("the bare base URL") << QString() << 10000;
    QTest::newRow("the marker further in") << u"/x/nxt?requestType=getTime"_s << 30000;
    QTest::newRow("another case") << u"/NXT?requestType=getTime"_s << 10000;
    QTest::newRow("the query alone") << u"/nxt?a=1&requestType=getTime"_s << 10000;
}

void TestNxtThread::readTimeoutRule()
{
    QFETCH(QString, path);
    QFETCH(int, timeoutMs);
    TNXTThread client(true);
    // The reply is not checked; the call is made for the HttpClient it creates and the timeout set
    // on that client.
    client.HTTPGet(base() + path);
    QVERIFY(client.HTTP());
    QCOMPARE(client.HTTP()->ReadTimeout, std::chrono::milliseconds(timeoutMs));
}

void TestNxtThread::replyJudgement_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("lastError");

    const QByteArray text = "text/plain; charset=UTF-8";
    const QByteArray both = R"({"errorCode":4,"errorDescription":"Incorrect \"asset\""})";
    const QByteArray java8 = R"({"errorDescription":"Unknown asset","errorCode":5})";
    // A body is an error reply only when it holds both the text "errorCode": and
    // "errorDescription":, in either order. HTTPGet then returns empty text and the body becomes
    // the last error.
    QTest::newRow("both markers") << both << text << QString() << QString::fromLatin1(both);
    QTest::newRow("both markers, other order") << java8 << text << QString() << QString::fromLatin1(java8);
    // Either marker alone leaves the body as the result.
    QTest::newRow("errorCode alone") << QByteArray(R"({"errorCode":4})") << text << u"{\"errorCode\":4}"_s << QString();
    QTest::newRow("errorDescription alone") << QByteArray(R"({"errorDescription":"x"})") << text
                                            << u"{\"errorDescription\":\"x\"}"_s << QString();
    // The markers are matched as literal text, so a blank before a colon makes this body a result.
    QTest::newRow("a blank before a colon") << QByteArray(R"({"errorCode" :4,"errorDescription":"x"})") << text
                                            << u"{\"errorCode\" :4,\"errorDescription\":\"x\"}"_s << QString();
    QTest::newRow("a good reply") << QByteArray(R"({"time":1})") << text << u"{\"time\":1}"_s << QString();
    // An empty body gives empty text but no last error.
    QTest::newRow("an empty body") << QByteArray() << text << QString() << QString();
    // The body's bytes are read as UTF-8 even though the header declares ISO-8859-1.
    QTest::newRow("UTF-8 whatever the declared charset")
        << QByteArray("{\"name\":\"\xd0\xa0\xd1\x83\xd0\xb1\xd0\xbb\xd1\x8c\"}") << QByteArray("text/plain; charset=ISO-8859-1")
        << u"{\"name\":\"Рубль\"}"_s << QString();
}

void TestNxtThread::replyJudgement()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, result);
    QFETCH(QString, lastError);
    CannedServer server;
    QVERIFY(server.isListening());
    server.setReply(200, body.toStdString(), contentType.toStdString());
    TNXTThread client(true);
    client.SetServerURL(server.baseUrl());
    QCOMPARE(client.HTTPGet(server.baseUrl() + u"/nxt?requestType=getTime"_s), result);
    QCOMPARE(client.GetLastError(), lastError);
    // API_GetTime throws with the last error whenever HTTPGet's text is empty, an empty body
    // included, and otherwise returns that text.
    if (result.isEmpty())
        QCOMPARE(raisedBy([&] { client.API_GetTime(); }), lastError);
    else
        QCOMPARE(client.API_GetTime(), result);
}

void TestNxtThread::refusedConnection()
{
    // Started and stopped again to get a URL on which nothing listens.
    TestNodeProcess stopped;
    QVERIFY2(stopped.start(), qPrintable(stopped.errorString()));
    const QString url = stopped.baseUrl();
    stopped.stop();
    TNXTThread client(true);
    client.SetServerURL(url);
    QCOMPARE(client.HTTPGet(url + u"/nxt?requestType=getTime"_s), QString());
    QVERIFY2(client.GetLastError().startsWith(u"EHttpError "_s), qPrintable(client.GetLastError()));
    // The prefix "EHttpError " is 11 characters, so this shows a reason follows it.
    QVERIFY(client.GetLastError().size() > 11);
    QCOMPARE(raisedBy([&] { client.API_GetTime(); }), client.GetLastError());
}

void TestNxtThread::failureThenSuccess()
{
    TNXTThread client(true);
    client.SetServerURL(base());
    // count=1 lets each fault hit one request, so the third request reaches the node normally.
    m_node.admin(u"/admin/fault?mode=close&count=1"_s);
    QCOMPARE(client.HTTPGet(base() + u"/nxt?requestType=getTime"_s), QString());
    QVERIFY(client.GetLastError().startsWith(u"EHttpError "_s));
    m_node.admin(u"/admin/fault?mode=http500&count=1"_s);
    QCOMPARE(client.HTTPGet(base() + u"/nxt?requestType=getTime"_s), QString());
    // After the class name, the last error holds the status line of the failed reply.
    QVERIFY2(client.GetLastError().startsWith(u"EHttpError HTTP/1.1 500"_s), qPrintable(client.GetLastError()));
    QVERIFY(client.API_GetTime().contains(u"\"time\":"_s));
    // A successful request empties the last error.
    QCOMPARE(client.GetLastError(), QString());
}

void TestNxtThread::oneHttpClientPerObject()
{
    TNXTThread client(true);
    client.SetServerURL(base());
    // No HttpClient exists until the first request.
    QVERIFY(!client.HTTP());
    client.API_GetTime();
    HttpClient *const first = client.HTTP();
    QVERIFY(first);
    // The user agent is the object's from its first request on; the content headers are set anew each time.
    first->Request.UserAgent = u"changed in between"_s;
    first->Request.ContentType = u"text/plain"_s;
    client.API_GetTime();
    QCOMPARE(client.HTTP(), first);

    const QList<QJsonObject> requests = m_node.recordedApiRequests(u"getTime"_s);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(headerValue(requests[0], u"User-Agent"_s), kUserAgent);
    QCOMPARE(headerValue(requests[1], u"User-Agent"_s), u"changed in between"_s);
    for (const QJsonObject &request : requests) {
        // Content-Type and Content-Encoding have these values on both requests, although
        // ContentType was changed in between.
        QCOMPARE(headerValue(request, u"Content-Type"_s), u"text/xml; charset=utf-8"_s);
        QCOMPARE(headerValue(request, u"Content-Encoding"_s), u"utf-8"_s);
    }
    QCOMPARE(requests[1].value(u"headers"_s).toObject().value(u"Connection"_s).toString(), QString());
    // deinit releases the object's HttpClient, so HTTP() returns null afterwards.
    client.deinit();
    QVERIFY(!client.HTTP());
    QVERIFY(client.API_GetTime().contains(u"\"time\":"_s)); // a new client for a request after deinit
}

void TestNxtThread::unusedObjectIsDestroyed()
{
    // This object goes through init, Execute and deinit without an API_ call, then is destroyed;
    // it makes no HttpClient and sends nothing.
    auto client = std::make_unique<TNXTThread>(true);
    QVERIFY(!client->HTTP());
    QCOMPARE(client->Logic, nullptr);
    QVERIFY(client->LogEntries.isEmpty());
    client->init();
    client->Execute();
    client->deinit();
    client.reset();
    QVERIFY(m_node.recordedRequests().isEmpty());
}

void TestNxtThread::encodeQueryValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("empty") << QString() << QByteArray();
    // A blank becomes '+', and both '+' and '%' are escaped, so decoding the query gives them
    // back.
    QTest::newRow("blank") << u" "_s << QByteArray("+");
    QTest::newRow("ampersand") << u"&"_s << QByteArray("%26");
    // '~' is escaped here, while NodeQuery in tst_nodequery keeps '~' and escapes '*', which this
    // encoder keeps.
    QTest::newRow("tilde") << u"~"_s << QByteArray("%7E");
    QTest::newRow("plus") << u"+"_s << QByteArray("%2B");
    QTest::newRow("percent") << u"%"_s << QByteArray("%25");
    QTest::newRow("letters and digits") << u"azAZ09"_s << QByteArray("azAZ09");
    // Besides letters and digits, only these ten marks pass unescaped.
    QTest::newRow("the ten kept marks") << u"!$'()*-.@_"_s << QByteArray("!$'()*-.@_");
    QTest::newRow("other marks") << u"\"#,/:;<=>?[\\]^`{|}"_s
                                 << QByteArray("%22%23%2C%2F%3A%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D");
    QTest::newRow("Cyrillic: UTF-8 bytes") << u"ж"_s << QByteArray("%D0%B6");
    QTest::newRow("Chinese") << u"秘"_s << QByteArray("%E7%A7%98");
    // A character outside the BMP is one code point of four UTF-8 bytes, and each byte is escaped.
    QTest::newRow("outside the BMP") << u"😀"_s << QByteArray("%F0%9F%98%80");
    // The _s literal keeps the embedded NUL, so the value has three characters, and the NUL is
    // escaped rather than ending the text.
    QTest::newRow("NUL is sent, not an end") << QString(u"a\0b"_s) << QByteArray("a%00b");
    QTest::newRow("a demo phrase") << u"zentravo demo bob"_s << QByteArray("zentravo+demo+bob");
}

void TestNxtThread::encodeQueryValue()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    QCOMPARE(EncodeQueryValue(value), encoded);
    // Each UTF-8 byte becomes at most three characters (%XX), so the output can never exceed three
    // times the UTF-8 length; the empty row gives 0 on both sides.
    QVERIFY(encoded.size() <= 3 * value.toUtf8().size());
}

void TestNxtThread::lastErrorHoldsNoPhrase()
{
    g_phrase = u"my phrase & more"_s;
    CannedServer server;
    QVERIFY(server.isListening());
    // A node (or a proxy) that quotes the request back in its error.
    server.setReply(200, R"({"errorCode":4,"errorDescription":"bad: my phrase & more / my+phrase+%26+more"})");
    // init sets the node URL back for later tests.
    SetNodeURL(server.baseUrl());
    QCOMPARE(PlaceAskOrder(nullptr, u"1"_s, u"2"_s, 1, 1, 1, 1440), QString());
    // Both spellings of the phrase, plain and form-encoded, are replaced by *** in NodeLastError.
    QCOMPARE(NodeLastError(), u"{\"errorCode\":4,\"errorDescription\":\"bad: *** / ***\"}"_s);

}

void TestNxtThread::placeAskOrder()
{
    // An error reply: empty text, the node's reply in NodeLastError.
    QCOMPARE(PlaceAskOrder(nullptr, u"1"_s, u"1"_s, 1, 500, 1, 1440), QString());
    const QString reply = NodeLastError();
    QVERIFY2(reply.contains(u"\"errorCode\":"_s) && reply.contains(u"\"errorDescription\":"_s), qPrintable(reply));
    // Sending the recorded query to the node again gives the same text, so NodeLastError is the
    // node's reply unchanged.
    QCOMPARE(QString::fromUtf8(m_node.api(lastRequest().value(u"query"_s).toString())), reply);

    // An accepted order: the node's reply; NodeLastError emptied as the call began.
    int logic = 0;
    // A non-null first argument is accepted as well.
    const QString accepted = PlaceAskOrder(&logic, u"1"_s, QString::fromLatin1(demo::zgold), 1, 900, 1, 1440);
    QVERIFY2(accepted.startsWith(u"{\"transaction\":\""_s), qPrintable(accepted));
    QCOMPARE(NodeLastError(), QString());
    // NodeURL gives back what init set.
    QCOMPARE(NodeURL(), base());

    // Without a phrase nothing is sent and NodeLastError stays empty, also after an error.
    PlaceAskOrder(nullptr, u"1"_s, u"1"_s, 1, 500, 1, 1440);
    // A last error is left here on purpose, so the check below shows that a call without a phrase
    // empties it.
    QVERIFY(!NodeLastError().isEmpty());
    g_phrase.clear();
    const qsizetype sent = m_node.recordedRequests().size();
    QCOMPARE(PlaceAskOrder(nullptr, u"1"_s, QString::fromLatin1(demo::zgold), 1, 900, 1, 1440), QString());
    QCOMPARE(NodeLastError(), QString());
    QCOMPARE(m_node.recordedRequests().size(), sent);
}

void TestNxtThread::placementWithoutNodeUrl()
{
    SetNodeURL(QString());
    QCOMPARE(NodeURL(), QString());
    QCOMPARE(PlaceBidOrder(nullptr, u"1"_s, u"2"_s, 1, 1, 1, 1440), QString());
    QVERIFY2(NodeLastError().startsWith(u"EHttpError "_s), qPrintable(NodeLastError()));
    // The demo phrase, whose words S in catalogueUrls_data shows, appears nowhere in the error.
    QVERIFY(!NodeLastError().contains(u"zentravo"_s));
}

void TestNxtThread::nonLatinPhraseSignsForItsAccount()
{
    // A chain whose one trader has a phrase in Cyrillic and Chinese and holds an asset of its own.
    const QString phrase = u"секретная фраза 秘密短语"_s;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One account holding the phrase and a balance, and one block in which that account issues an
    // asset; toStdString() gives the phrase as UTF-8.
    const nlohmann::json seed = {
        {"accounts", {{{"name", "ivan"}, {"secretPhrase", phrase.toStdString()}, {"balance", 100000}}}},
        {"blocks",
         {{{{"requestType", "issueAsset"}, {"as", "ivan"}, {"name", "ZIVAN"}, {"quantity", 1000}, {"fee", 1000}}}}},
    };
    QFile file(dir.filePath(u"seed.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(seed.dump()));
    file.close();
    TestNodeProcess::Options options;
    options.seed = file.fileName();
    TestNodeProcess node(options);
    QVERIFY2(node.start(), qPrintable(node.errorString()));

    const auto ids = nlohmann::json::parse(node.api(u"requestType=getAssetIds"_s).toStdString());
    const QString assetId = QString::fromStdString(ids.at("assetIds").at(0).get<std::string>());
    const auto asset = nlohmann::json::parse(node.api(u"requestType=getAsset&asset="_s + assetId).toStdString());
    // The seed names no account id, so the node derived issuer from the phrase.
    const std::string issuer = asset.at("account").get<std::string>();

    g_phrase = phrase;
    SetNodeURL(node.baseUrl());
    const QString reply = PlaceAskOrder(nullptr, QString::fromStdString(issuer), assetId, 10, 250, 1, 1440);
    QVERIFY2(!reply.isEmpty(), qPrintable(NodeLastError()));
    const auto transaction = nlohmann::json::parse(
        node.api(u"requestType=getTransaction&transaction="_s +
                 QString::fromStdString(nlohmann::json::parse(reply.toStdString()).at("transaction").get<std::string>()))
            .toStdString());
    // The node names the issuer as sender, so the phrase reached it with every character intact.
    QCOMPARE(transaction.at("sender").get<std::string>(), issuer);
}

void TestNxtThread::httpsNode()
{
    CannedServer server(CannedServer::Scheme::Https);
    QVERIFY(server.isListening());
    QVERIFY(!server.certificatePem().isEmpty());
    server.setReply(200, R"({"time":5})");
    InitTlsLibraries(); // as the program's start-up does; a second call changes nothing
    InitTlsLibraries();

    TNXTThread client(true);
    client.SetServerURL(server.baseUrl());
    // The client trusts the server's own certificate, given as PEM text.
    client.TrustedCertificates = server.certificatePem();
    QCOMPARE(client.API_GetTime(), u"{\"time\":5}"_s);
    QCOMPARE(client.API_GetTime(), u"{\"time\":5}"_s);
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests()[1].clientPort, server.requests()[0].clientPort); // the kept TLS connection
    // Trust withdrawn holds from the next request on, kept connection or not.
    client.TrustedCertificates.clear();
    // With the trust cleared, this request fails although a connection to the server is already
    // open.
    QCOMPARE(client.HTTPGet(server.baseUrl() + u"/nxt?requestType=getTime"_s), QString());
    client.TrustedCertificates = server.certificatePem();
    QCOMPARE(client.API_GetTime(), u"{\"time\":5}"_s);
    // The failed request never reached the server: the two earlier requests plus this one make 3.
    QCOMPARE(server.requests().size(), 3);

    // A certificate that nobody vouches for is a failed request, its reason in the last error.
    TNXTThread untrusting(true);
    QCOMPARE(untrusting.HTTPGet(server.baseUrl() + u"/nxt?requestType=getTime"_s), QString());
    QVERIFY2(untrusting.GetLastError().startsWith(u"ETlsError certificate not trusted: "_s),
             qPrintable(untrusting.GetLastError()));
    // An object with no trusted certificates sends nothing either.
    QCOMPARE(server.requests().size(), 3);

    // Objects made while a source names the certificates take them, the placements' objects too.
    SetTrustedCertificatesSource([&server] { return server.certificatePem(); });
    // Restores an empty source, so objects made in later tests do not take this server's
    // certificate.
    const auto forgetSource = qScopeGuard([] { SetTrustedCertificatesSource({}); });
    TNXTThread trusting(true);
    QCOMPARE(trusting.TrustedCertificates, server.certificatePem());
    SetNodeURL(server.baseUrl());
    SetSecretPhraseSource([] { return u"phrase"_s; });
    const auto forgetPhrase = qScopeGuard([] { SetSecretPhraseSource({}); });
    server.setReply(200, R"({"transaction":"5"})");
    // The placement's own object took the certificate from the source, and a fourth request
    // reached the server.
    QCOMPARE(PlaceAskOrder(nullptr, u"1"_s, u"2"_s, 1, 1, 1, 1), u"{\"transaction\":\"5\"}"_s);
    QCOMPARE(NodeLastError(), QString());
    QCOMPARE(server.requests().size(), 4);
}

void TestNxtThread::logHandOff_data()
{
    // Calls "level@tick" in order; after each, LastLogSync.
    QTest::addColumn<quint32>("createdAt");
    QTest::addColumn<QStringList>("calls");
    // An info, warning or error entry hands off at once. A debug or debugall entry hands off only
    // when its tick exceeds LastLogSync + 1000, computed in 32 bits. In the wrap row, 4294966796 +
    // 1000 wraps to 500, so the entry at 4294967000 hands off. Then 4294967000 + 1000 wraps to
    // 704, so 600 waits and 705 goes.
    QTest::addColumn<QList<quint32>>("lastLogSync");

    QTest::newRow("debug twice within a second: no hand-off")
        << 5000u << QStringList{u"debug@5200"_s, u"debug@6000"_s} << QList<quint32>{5000, 5000};
    // 6001 is 1001 ms after 5000 and hands off; 6000 in the row above is exactly 1000 ms later and
    // waits.
    QTest::newRow("debug after more than a second") << 5000u << QStringList{u"debug@6001"_s, u"debugall@6500"_s}
                                                    << QList<quint32>{6001, 6001};
    QTest::newRow("info at once") << 5000u << QStringList{u"info@5001"_s, u"warning@5002"_s, u"error@5003"_s}
                                  << QList<quint32>{5001, 5002, 5003};
    // The info entry moves LastLogSync to 100, so 1100 is exactly a second later and waits, while
    // 1101 goes.
    QTest::newRow("debug after info waits again") << 0u << QStringList{u"info@100"_s, u"debug@1100"_s, u"debug@1101"_s}
                                                  << QList<quint32>{100, 100, 1101};
    // The sum wraps with the counter: the first debug entry goes 204 ms after creation, the next ones
    // keep the one-second rule.
    QTest::newRow("across the 32-bit wrap")
        << 4294966796u << QStringList{u"debug@4294967000"_s, u"debug@600"_s, u"debug@705"_s}
        << QList<quint32>{4294967000u, 4294967000u, 705};
}

void TestNxtThread::logHandOff()
{
    QFETCH(quint32, createdAt);
    QFETCH(QStringList, calls);
    QFETCH(QList<quint32>, lastLogSync);

    const QHash<QString, TLogLevel> levels{{u"debugall"_s, TLogLevel::llDebugAll}, {u"debug"_s, TLogLevel::llDebug},
                                           {u"info"_s, TLogLevel::llInfo},         {u"warning"_s, TLogLevel::llWarning},
                                           {u"error"_s, TLogLevel::llError}};
    quint32 tick = createdAt;
    // The second argument is the clock the object reads; capturing tick by reference lets the loop
    // set the time before each Log call.
    TNXTThread client(true, [&tick] { return tick; });
    QCOMPARE(client.LastLogSync, createdAt);
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QStringList parts = calls[i].split(u'@');
        tick = parts[1].toUInt();
        client.Log(u"entry %1"_s.arg(i), levels.value(parts[0]), 0.0);
        QCOMPARE(client.LastLogSync, lastLogSync[i]);
    }
    // Every entry stays in LogEntries, whether handed off or not.
    QCOMPARE(client.LogEntries.size(), calls.size());
    QCOMPARE(client.LogEntries.last().level, levels.value(calls.last().split(u'@')[0]));
}

QTEST_GUILESS_MAIN(TestNxtThread)
#include "tst_nxtthread.moc"
