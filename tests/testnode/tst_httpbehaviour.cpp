/*
 * Checks what an HTTP client sees from the node: API headers, the 404 page, the optional Date
 * header, a moved clock, the injectable faults, the record of received requests, and HTTPS.
 * initTestCase starts one shared node with default options. Tests that arm faults on it use a
 * count of 1 or clear the fault again, so later tests find it answering normally. Tests that need
 * other options start their own node, which stops when the test function returns. Requests go
 * through the probe helpers, which return the curl code, status, headers and body.
 */
#include "tst_httpbehaviour.h"

#include "httpprobe.h"
#include "testcertificates.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a full URL from the node's base URL and a path that may carry a query.
QString url(const TestNodeProcess &node, const char *pathAndQuery)
{
    return node.baseUrl() + QString::fromUtf8(pathAndQuery);
}

} // namespace

void HttpBehaviourTest::initTestCase()
{
    // Started with default options: no seed, no Date header, plain HTTP.
    m_node = std::make_unique<TestNodeProcess>();
    QVERIFY2(m_node->start(), qPrintable(m_node->errorString()));
}

void HttpBehaviourTest::apiHeaders()
{
    const HttpReply get = httpGet(url(*m_node, "/nxt?requestType=getTime"));
    const HttpReply post = httpPost(url(*m_node, "/nxt"), "requestType=nothing");
    // A POST with an unknown requestType still gets a 200 reply with the same headers as a valid
    // GET.
    for (const HttpReply &reply : {get, post}) {
        QCOMPARE(reply.code, CURLE_OK);
        QCOMPARE(reply.status, 200L);
        QCOMPARE(reply.header("Content-Type"), QByteArray("text/plain; charset=UTF-8"));
        QCOMPARE(reply.header("Cache-Control"), QByteArray("no-cache, no-store, must-revalidate, private"));
        // Content-Length must match the body that actually arrived, and the body has no trailing
        // newline.
        QCOMPARE(reply.header("Content-Length").toLongLong(), reply.body.size());
        QVERIFY2(!reply.hasHeader("Date"), reply.headers.constData());
        QVERIFY(!reply.body.endsWith('\n'));
    }
    QVERIFY(QJsonDocument::fromJson(get.body).object().value(QStringLiteral("time")).toDouble() > 4e8);
}

void HttpBehaviourTest::otherPathsAreNotFound()
{
    const HttpReply reply = httpGet(url(*m_node, "/api?requestType=getTime"));
    QCOMPARE(reply.status, 404L);
    // The 404 page is HTML in ISO-8859-1 and names the path without its query.
    QCOMPARE(reply.header("Content-Type"), QByteArray("text/html; charset=ISO-8859-1"));
    QVERIFY(reply.body.contains("Problem accessing /api."));
    QVERIFY(!reply.hasHeader("Date"));
}

void HttpBehaviourTest::dateHeaderOnRequest()
{
    TestNodeProcess::Options options;
    options.dateHeader = true;
    // A node of its own, so the shared node keeps replying without a Date header.
    TestNodeProcess dated(options);
    QVERIFY2(dated.start(), qPrintable(dated.errorString()));
    // The Date header comes both on API replies and on the 404 page.
    for (const char *path : {"/nxt?requestType=getTime", "/missing"}) {
        const HttpReply reply = httpGet(url(dated, path));
        const QByteArray date = reply.header("Date");
        // Uses the C locale so that the English day and month names parse whatever the system
        // locale is.
        QDateTime parsed = QLocale::c().toDateTime(QString::fromLatin1(date), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        QVERIFY2(parsed.isValid(), date.constData());
        // The parsed value would otherwise count as local time; the header is in GMT.
        parsed.setTimeSpec(Qt::UTC);
        // The window is a whole day because this test checks only that the header is a plausible
        // current date.
        QVERIFY(qAbs(parsed.secsTo(QDateTime::currentDateTimeUtc())) < 24 * 3600);
    }
}

void HttpBehaviourTest::clockOffset_data()
{
    QTest::addColumn<qint64>("offsetMs");
    QTest::newRow("none") << qint64(0);
    QTest::newRow("ahead 90 minutes") << qint64(90 * 60 * 1000);
    // This is -172800500 ms, so the node's clock is both days and a fraction of a second behind.
    QTest::newRow("behind 2 days and 500 ms") << qint64(-2 * 86400 * 1000 - 500);
}

// The Date header and getTime read the same moved clock; each is checked against this process's
// clock moved by the same amount, allowing for the time the exchange takes.
void HttpBehaviourTest::clockOffset()
{
    QFETCH(qint64, offsetMs);
    TestNodeProcess::Options options;
    options.dateHeader = true;
    options.extraArguments << QStringLiteral("--clock-offset-ms") << QString::number(offsetMs);
    TestNodeProcess node(options);
    QVERIFY2(node.start(), qPrintable(node.errorString()));

    // before and after frame the request on this process's clock, moved by the same offset as the
    // node's.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() + offsetMs;
    const HttpReply reply = httpGet(url(node, "/nxt?requestType=getTime"));
    const qint64 after = QDateTime::currentMSecsSinceEpoch() + offsetMs;

    QDateTime date = QLocale::c().toDateTime(QString::fromLatin1(reply.header("Date")),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    date.setTimeSpec(Qt::UTC);
    QVERIFY2(date.isValid(), reply.headers.constData());
    // The header drops the fraction of its second.
    QVERIFY2(date.toMSecsSinceEpoch() > before - 1000 && date.toMSecsSinceEpoch() <= after,
             qPrintable(date.toString(Qt::ISODate)));

    constexpr qint64 nxtEpochMs = 1385294400000; // 2013-11-24 12:00:00 UTC
    // getTime counts seconds from nxtEpochMs, so the check converts the window into milliseconds
    // from that epoch.
    const qint64 nodeSeconds = qint64(QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("time")).toDouble());
    // getTime rounds to the nearest second.
    QVERIFY2(nodeSeconds * 1000 >= before - nxtEpochMs - 500 && nodeSeconds * 1000 <= after - nxtEpochMs + 500,
             reply.body.constData());
}

void HttpBehaviourTest::faultModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("curlCode");
    QTest::addColumn<long>("status");
    QTest::addColumn<QByteArray>("bodyStart");
    QTest::addColumn<qsizetype>("bodySize");
    // In the "close" row the connection ends without any reply, so curl gets nothing and there is
    // no status.
    QTest::newRow("close") << QStringLiteral("close") << int(CURLE_GOT_NOTHING) << 0L << QByteArray() << qsizetype(0);
    // A bodySize of -1 means the body's length is not checked, only its start.
    QTest::newRow("http500") << QStringLiteral("http500") << int(CURLE_OK) << 500L << QByteArray("<html>") << qsizetype(-1);
    QTest::newRow("nonjson") << QStringLiteral("nonjson") << int(CURLE_OK) << 200L << QByteArray("<html>") << qsizetype(-1);
    QTest::newRow("empty") << QStringLiteral("empty") << int(CURLE_OK) << 200L << QByteArray() << qsizetype(0);
    QTest::newRow("array") << QStringLiteral("array") << int(CURLE_OK) << 200L << QByteArray("[1,2,3]") << qsizetype(7);
    // The marker body is exactly {"errorCode":4}, which is 15 bytes.
    QTest::newRow("marker") << QStringLiteral("marker") << int(CURLE_OK) << 200L << QByteArray("{\"errorCode\":4}")
                            << qsizetype(15);
    // The huge body is 10 MiB that begins like a JSON object.
    QTest::newRow("huge") << QStringLiteral("huge") << int(CURLE_OK) << 200L << QByteArray("{\"padding\":\"xxx")
                          << qsizetype(10 * 1024 * 1024);
}

void HttpBehaviourTest::faultModes()
{
    QFETCH(QString, mode);
    QFETCH(int, curlCode);
    QFETCH(long, status);
    QFETCH(QByteArray, bodyStart);
    QFETCH(qsizetype, bodySize);
    // The admin reply echoes the armed count, which confirms that the fault applies to one
    // request.
    QVERIFY(m_node->admin(QStringLiteral("/admin/fault?mode=%1&count=1").arg(mode)).contains("\"count\":1"));
    const HttpReply faulty = httpGet(url(*m_node, "/nxt?requestType=getTime"));
    QCOMPARE(int(faulty.code), curlCode);
    QCOMPARE(faulty.status, status);
    QVERIFY(faulty.body.startsWith(bodyStart));
    if (bodySize >= 0)
        QCOMPARE(faulty.body.size(), bodySize);
    // Only the one request was hit.
    QVERIFY(httpGet(url(*m_node, "/nxt?requestType=getTime")).body.startsWith("{\"time\":"));
}

void HttpBehaviourTest::faultCountAndClearing()
{
    // A reset breaks off a reply that has begun: the client gets headers and part of the body.
    m_node->admin(QStringLiteral("/admin/fault?mode=reset&count=2"));
    // count=2 breaks exactly two requests. Depending on when curl notices the reset, it reports
    // either a partial transfer or a receive error; the 200 status shows the headers were already
    // sent.
    for (int i = 0; i < 2; ++i) {
        const HttpReply broken = httpGet(url(*m_node, "/nxt?requestType=getTime"));
        QVERIFY2(broken.code == CURLE_PARTIAL_FILE || broken.code == CURLE_RECV_ERROR, curl_easy_strerror(broken.code));
        QCOMPARE(broken.status, 200L);
    }
    // The third request is answered normally, so the count was used up.
    QCOMPARE(httpGet(url(*m_node, "/nxt?requestType=getTime")).code, CURLE_OK);

    // Count 0: until cleared.
    m_node->admin(QStringLiteral("/admin/fault?mode=array"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_node->api(QStringLiteral("requestType=getTime")), QByteArray("[1,2,3]"));
    // Clearing returns the whole fault state reset: mode none, no pause, count 0.
    QCOMPARE(m_node->admin(QStringLiteral("/admin/fault?mode=none")), QByteArray(R"({"mode":"none","ms":0,"count":0})"));
    QVERIFY(m_node->api(QStringLiteral("requestType=getTime")).startsWith("{\"time\":"));

    // An unknown mode is refused with status 400 and a JSON object.
    const HttpReply refused = httpGet(url(*m_node, "/admin/fault?mode=sideways"));
    QCOMPARE(refused.status, 400L);
    QVERIFY(QJsonDocument::fromJson(refused.body).isObject());
}

void HttpBehaviourTest::delayedReplyStillActs()
{
    // The 200 ms delay only holds back the reply; the asset is still issued and can be looked up.
    m_node->admin(QStringLiteral("/admin/fault?mode=delay&count=1&ms=200"));
    const QByteArray reply = m_node->api(QStringLiteral(
        "requestType=issueAsset&secretPhrase=zentravo+test+account&name=Delayed&quantity=5&fee=1000"));
    const QString id = QJsonDocument::fromJson(reply).object().value(QStringLiteral("transaction")).toString();
    QVERIFY2(!id.isEmpty(), reply.constData());
    QVERIFY(m_node->api(QStringLiteral("requestType=getAsset&asset=") + id).contains("\"name\":\"Delayed\""));
}

// The request is carried out and its whole reply comes, each byte of the body a pause after the
// one before, so the reply takes as many pauses as it has bytes (less one).
void HttpBehaviourTest::trickledReplyComesByteByByte()
{
    constexpr int pauseMs = 20;
    QVERIFY(m_node->admin(QStringLiteral("/admin/fault?mode=trickle&count=1&ms=%1").arg(pauseMs))
                .contains("\"mode\":\"trickle\""));
    QElapsedTimer timer;
    timer.start();
    const HttpReply reply = httpGet(
        url(*m_node, "/nxt?requestType=issueAsset&secretPhrase=zentravo+test+account&name=Trickle&quantity=5&fee=1000"));
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(reply.code, CURLE_OK);
    QCOMPARE(reply.status, 200L);
    QCOMPARE(reply.header("Content-Length").toLongLong(), reply.body.size());
    const QString id = QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("transaction")).toString();
    QVERIFY2(!id.isEmpty(), reply.body.constData());
    // A body of N bytes needs N - 1 pauses; for example, 120 bytes at 20 ms need at least 2380 ms.
    QVERIFY2(elapsed >= (reply.body.size() - 1) * pauseMs, qPrintable(QString::number(elapsed)));
    QVERIFY(m_node->api(QStringLiteral("requestType=getAsset&asset=") + id).contains("\"name\":\"Trickle\""));
    // Only the one request was hit.
    QVERIFY(httpGet(url(*m_node, "/nxt?requestType=getTime")).body.startsWith("{\"time\":"));
}

void HttpBehaviourTest::recordKeepsRawAndDecoded()
{
    // Clearing first means the record holds only the two requests made below.
    m_node->clearRecord();
    // "&", "=", "#", "+", blanks and non-ASCII letters, all percent-encoded in one value.
    const QByteArray encoded = "a%26b%3Dc%23d%2Be+f%20g%C3%A9%E2%82%AC%D0%96";
    const QString expected = QStringLiteral("a&b=c#d+e f g\u00e9\u20ac\u0416");
    // alias is given twice: params keeps only the first value, the decoded one.
    const QByteArray query = "requestType=getAliasURI&alias=" + encoded + "&alias=second";
    httpGet(m_node->baseUrl() + QStringLiteral("/nxt?") + QString::fromLatin1(query));
    httpPost(url(*m_node, "/nxt?requestType=getAliasURI"), "alias=" + encoded);

    const QList<QJsonObject> requests = m_node->recordedRequests();
    QCOMPARE(requests.size(), 2);
    const QJsonObject get = requests.at(0);
    QCOMPARE(get.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    QCOMPARE(get.value(QStringLiteral("path")).toString(), QStringLiteral("/nxt"));
    // The query is recorded raw, still percent-encoded, alongside the decoded params.
    QCOMPARE(get.value(QStringLiteral("query")).toString(), QString::fromLatin1(query));
    QCOMPARE(get.value(QStringLiteral("body")).toString(), QString());
    QCOMPARE(get.value(QStringLiteral("params")).toObject(),
             (QJsonObject{{QStringLiteral("requestType"), QStringLiteral("getAliasURI")},
                          {QStringLiteral("alias"), expected}}));
    QCOMPARE(get.value(QStringLiteral("headers")).toObject().value(QStringLiteral("User-Agent")).toString(),
             QStringLiteral("zentravo-tests"));
    // REMOTE_ADDR is not among the recorded request headers.
    QVERIFY(!get.value(QStringLiteral("headers")).toObject().contains(QStringLiteral("REMOTE_ADDR")));

    const QJsonObject post = requests.at(1);
    QCOMPARE(post.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    // For a POST, the query comes from the URL and the body is recorded raw, while params holds
    // the decoded value taken from the body.
    QCOMPARE(post.value(QStringLiteral("query")).toString(), QStringLiteral("requestType=getAliasURI"));
    QCOMPARE(post.value(QStringLiteral("body")).toString(), QString::fromLatin1("alias=" + encoded));
    QCOMPARE(post.value(QStringLiteral("params")).toObject().value(QStringLiteral("alias")).toString(), expected);
    // The filter selects by requestType, so both the GET and the POST are counted.
    QCOMPARE(m_node->recordedApiRequests(QStringLiteral("getAliasURI")).size(), 2);
}

void HttpBehaviourTest::recordReplacesInvalidUtf8()
{
    m_node->clearRecord();
    // The bytes \xff\xfe are sent raw, and %FF decodes to a byte that is not valid UTF-8 either.
    httpPost(url(*m_node, "/nxt"), QByteArray("requestType=getTime&raw=") + "\xff\xfe" + "&coded=%FF");
    const QList<QJsonObject> requests = m_node->recordedRequests();
    QCOMPARE(requests.size(), 1);
    const QJsonObject params = requests.at(0).value(QStringLiteral("params")).toObject();
    // Each invalid byte becomes one U+FFFD, so two raw bytes give two replacement characters.
    QCOMPARE(params.value(QStringLiteral("raw")).toString(), QStringLiteral("\ufffd\ufffd"));
    QCOMPARE(params.value(QStringLiteral("coded")).toString(), QStringLiteral("\ufffd"));
    QVERIFY(requests.at(0).value(QStringLiteral("body")).toString().contains(QStringLiteral("\ufffd")));
}

void HttpBehaviourTest::adminRequestsAreNotRecorded()
{
    m_node->clearRecord();
    // Neither admin call is recorded, while a request to an unknown path is recorded.
    m_node->admin(QStringLiteral("/admin/fault?mode=none"));
    m_node->admin(QStringLiteral("/admin/forge"));
    httpGet(url(*m_node, "/elsewhere"));
    const QList<QJsonObject> requests = m_node->recordedRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).value(QStringLiteral("path")).toString(), QStringLiteral("/elsewhere"));
}

// With a certificate and key the node answers the same API over https, records what it gets, and
// its faults still break off connections; a plain http request to it gets no API reply.
void HttpBehaviourTest::servesHttpsWithItsCertificate()
{
    QTemporaryDir dir;
    const QString certificateFile = dir.filePath(QStringLiteral("node.pem"));
    const QString keyFile = dir.filePath(QStringLiteral("node.key"));
    // The certificate file is also passed to httpGet below, so the client can verify the node with
    // it.
    QVERIFY(TestCertificate::Make({}).writeFiles(certificateFile, keyFile));
    TestNodeProcess::Options options;
    options.tlsCertificate = certificateFile;
    options.tlsKey = keyFile;
    TestNodeProcess tls(options);
    QVERIFY2(tls.start(), qPrintable(tls.errorString()));
    QVERIFY(tls.baseUrl().startsWith(QStringLiteral("https://127.0.0.1:")));

    const HttpReply reply = httpGet(url(tls, "/nxt?requestType=getTime"), certificateFile);
    QCOMPARE(reply.code, CURLE_OK);
    QCOMPARE(reply.status, 200L);
    QCOMPARE(reply.header("Content-Type"), QByteArray("text/plain; charset=UTF-8"));
    QVERIFY(reply.body.startsWith("{\"time\":"));
    // Without that certificate the client refuses the connection at verification.
    QCOMPARE(httpGet(url(tls, "/nxt?requestType=getTime")).code, CURLE_PEER_FAILED_VERIFICATION);

    tls.admin(QStringLiteral("/admin/fault?mode=close&count=1"));
    QVERIFY(httpGet(url(tls, "/nxt?requestType=getTime"), certificateFile).code != CURLE_OK);
    QVERIFY(httpGet(url(tls, "/nxt?requestType=getTime"), certificateFile).body.startsWith("{\"time\":"));
    // Three of the four requests are recorded: the first reply, the one cut off by the fault, and
    // the last reply. The request refused at verification never reached the node.
    QCOMPARE(tls.recordedApiRequests(QStringLiteral("getTime")).size(), 3);

    // The same port spoken to over plain http.
    const HttpReply plain = httpGet(QStringLiteral("http://127.0.0.1:%1/nxt?requestType=getTime").arg(tls.port()));
    QVERIFY(!plain.body.startsWith("{\"time\":"));
}
