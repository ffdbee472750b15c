/*
 * Exercises the HTTP client against three kinds of peer: one node process shared by all tests,
 * which records every request and takes one-shot faults through its admin URL; an in-process
 * CannedServer that answers each request with a fixed status and body and records the client port;
 * and pure helpers (Plan, DecodeReplyBody, HttpStatusFailure, IsPlainHttpToAnotherHost) checked
 * row by row from the *_data slots. The node is started once in initTestCase. cleanup runs after
 * every test and clears the waiting hook, the fault mode and the record, so each test starts from
 * a quiet node with an empty record. Failures are caught as EHttpError or ETlsError and their
 * message text is compared. Many tests then send one more request on the same client to show that
 * it recovered.
 */
#include "node/error.h"
#include "node/httpclient.h"

#include "cannedserver.h"
#include "testcertificates.h"
#include "testnodeprocess.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Walks the recorded "headers" object and compares names without regard to case, so the test does
// not depend on how the recorder spells a key. It returns the first match, or an empty string when
// the header is absent; tests compare that empty string with QString() to show that a header was
// not sent.
QString headerValue(const QJsonObject &request, const QString &name)
{
    const QJsonObject headers = request.value(u"headers"_s).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return {};
}

// The settings the issue command leaves on the shared client.
void applyIssueSettings(HttpClient &http)
{
    // These values must match the "after the issue command" row of plannedHeaders_data; a change
    // here means a change to that row too.
    http.Request.UserAgent = u"Mozilla/5.0 (Windows NT 6.1; WOW64)"_s;
    http.Request.ContentType = u"text/xml; charset=utf-8"_s;
    http.Request.ContentEncoding = u"utf-8"_s;
    http.Options = {};
    http.Request.CharSet = u"utf-8"_s;
    http.ReadTimeout = 30000ms;
}

} // namespace

// QtTest runs the private slots in the order they are declared. Each *_data slot supplies the rows
// for the slot of the same name without the suffix.
class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void plannedHeaders_data();
    void plannedHeaders();
    void replyDecoding_data();
    void replyDecoding();

    void settingsGoOutAsHeaders();
    void postSendsItsBody();
    void errorStatusRaises();
    void silentNodeRunsIntoReadTimeout();
    void tricklingNodeRunsIntoTheWholeRequestLimit();
    void whileWaitingHookRunsAndRefusesReentry();
    void refusedConnectionRaises();
    void keptConnectionAndDisconnect();
    void disconnectedConnectionsDoNotPileUp();
    void replyCharsetIsHonoured();

    void replySizeCap_data();
    void replySizeCap();
    void controlCharacterUrlIsRefused_data();
    void controlCharacterUrlIsRefused();
    void statusTable_data();
    void statusTable();
    void statusesOverTheWire_data();
    void statusesOverTheWire();
    void httpsPeerIsChecked_data();
    void httpsPeerIsChecked();
    void httpsFollowsNoRedirect();
    void httpsToAPlainHttpPort();
    void plainHttpToAnotherHost_data();
    void plainHttpToAnotherHost();

private:
    // Shared by every test; cleanup resets its fault mode and its record after each one.
    TestNodeProcess m_node;
};

void TestHttpClient::initTestCase()
{
    // If the node cannot start, the whole test case stops here and prints the node's own error
    // text.
    QVERIFY2(m_node.start(), qPrintable(m_node.errorString()));
}

void TestHttpClient::cleanup()
{
    // The hook is set through a free function, not on a client, so it would outlive the test that
    // set it unless it is cleared here.
    SetWhileWaiting({});
    // A test that fails before its request leaves its one-shot fault unused; mode=none keeps that
    // fault from hitting the next test.
    m_node.admin(u"/admin/fault?mode=none"_s);
    // Tests count the recorded requests, so the record has to start empty.
    m_node.clearRecord();
}

void TestHttpClient::plannedHeaders_data()
{
    // "change" picks which settings plannedHeaders applies; "headers" lists the exact header
    // lines, in order.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<QByteArray>>("headers");

    const QByteArray indy = "User-Agent: Mozilla/3.0 (compatible; Indy Library)";
    const QByteArray accept = "Accept: text/html, */*";
    // A fresh client sends only User-Agent and Accept, with no Content-Type and no
    // Content-Encoding.
    QTest::newRow("as created") << QString() << QList<QByteArray>{indy, accept};
    QTest::newRow("after the issue command")
        << u"issue"_s
        << QList<QByteArray>{"User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64)", accept,
                             "Content-Type: text/xml; charset=utf-8", "Content-Encoding: utf-8"};
    // CharSet is appended to a content type that has no charset of its own, giving
    // "application/x-www-form-urlencoded; charset=utf-8". The issue row's "text/xml;
    // charset=utf-8" already has one and gets no second charset.
    QTest::newRow("form content type takes the charset")
        << u"form"_s
        << QList<QByteArray>{"User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64)", accept,
                             "Content-Type: application/x-www-form-urlencoded; charset=utf-8",
                             "Content-Encoding: utf-8"};
    // A cleared Accept leaves out the whole line; it does not become an empty "Accept: " header.
    QTest::newRow("empty accept sends none") << u"no accept"_s << QList<QByteArray>{indy};
    // The CR and the LF each became a space ("a", two spaces, "X-Evil: 1"), so the injected text
    // stays inside User-Agent and no second header line appears.
    QTest::newRow("a line break stays in its header")
        << u"injection"_s << QList<QByteArray>{"User-Agent: a  X-Evil: 1", accept};
}

void TestHttpClient::plannedHeaders()
{
    QFETCH(QString, change);
    QFETCH(QList<QByteArray>, headers);

    HttpClient http;
    // "form" builds on the issue settings and replaces only the content type, so both rows share
    // the other three headers.
    if (change == u"issue"_s || change == u"form"_s)
        applyIssueSettings(http);
    if (change == u"form"_s)
        http.Request.ContentType = u"application/x-www-form-urlencoded"_s;
    if (change == u"no accept"_s)
        http.Request.Accept.clear();
    if (change == u"injection"_s)
        http.Request.UserAgent = u"a\r\nX-Evil: 1"_s;

    // Plan builds the request without sending it, so the headers can be compared byte for byte
    // with no server involved.
    const HttpRequestPlan plan = http.Plan(HttpMethod::Get, u"http://127.0.0.1:6876/nxt?requestType=getTime"_s);
    QCOMPARE(plan.headers, headers);
    QCOMPARE(plan.url, QByteArray("http://127.0.0.1:6876/nxt?requestType=getTime"));
    // A GET plan carries no body.
    QVERIFY(plan.body.isEmpty());
}

void TestHttpClient::replyDecoding_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    // The UTF-8 bytes of the expected text, used again by every row that should fall back to
    // UTF-8.
    const QByteArray gruen = "Gr\xc3\xbcn";
    QTest::newRow("UTF-8 named") << gruen << QByteArray("text/plain; charset=UTF-8") << u"Grün"_s;
    QTest::newRow("no charset: UTF-8") << gruen << QByteArray("text/plain") << u"Grün"_s;
    QTest::newRow("no content type: UTF-8") << gruen << QByteArray() << u"Grün"_s;
    // An unknown charset name falls back to UTF-8 rather than failing.
    QTest::newRow("unknown charset: UTF-8") << gruen << QByteArray("text/plain; charset=x-unknown") << u"Grün"_s;
    // The quotes around the charset value are stripped before the name is matched, so the single
    // byte 0xFC decodes as ü.
    QTest::newRow("Latin-1, quoted") << QByteArray("Gr\xfcn") << QByteArray("text/html; charset=\"ISO-8859-1\"")
                                     << u"Grün"_s;
    // A multibyte sequence cut off at the end becomes one U+FFFD; it is neither dropped nor raised
    // as an error.
    QTest::newRow("UTF-8 cut off at the end") << QByteArray("Gr\xc3") << QByteArray("text/plain; charset=UTF-8")
                                              << u"Gr\uFFFD"_s;
}

void TestHttpClient::replyDecoding()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(DecodeReplyBody(body, contentType), text);
}

void TestHttpClient::settingsGoOutAsHeaders()
{
    HttpClient http;
    // The first request goes out with the defaults and the second after the settings change. This
    // shows that the settings are read at each request, not fixed when the client is made.
    http.Get(m_node.baseUrl() + u"/nxt?requestType=getTime"_s);
    applyIssueSettings(http);
    http.Get(m_node.baseUrl() + u"/nxt?requestType=getTime"_s);

    // Filtering by requestType keeps only the two getTime calls.
    const QList<QJsonObject> requests = m_node.recordedApiRequests(u"getTime"_s);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(headerValue(requests[0], u"User-Agent"_s), u"Mozilla/3.0 (compatible; Indy Library)"_s);
    QCOMPARE(headerValue(requests[0], u"Accept"_s), u"text/html, */*"_s);
    // An empty result means the header was not sent at all.
    QCOMPARE(headerValue(requests[0], u"Content-Type"_s), QString());
    QCOMPARE(headerValue(requests[1], u"User-Agent"_s), u"Mozilla/5.0 (Windows NT 6.1; WOW64)"_s);
    QCOMPARE(headerValue(requests[1], u"Content-Type"_s), u"text/xml; charset=utf-8"_s);
    QCOMPARE(headerValue(requests[1], u"Content-Encoding"_s), u"utf-8"_s);
}

void TestHttpClient::postSendsItsBody()
{
    HttpClient http;
    http.Request.ContentType = u"application/x-www-form-urlencoded"_s;
    // Post returns the reply body as text, and the node's getTime reply has a "time" key.
    const QString reply = http.Post(m_node.baseUrl() + u"/nxt"_s, "requestType=getTime");
    QVERIFY2(reply.contains(u"\"time\""_s), qPrintable(reply));

    // All recorded requests, not only getTime ones; exactly one is expected.
    const QList<QJsonObject> requests = m_node.recordedRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].value(u"method"_s).toString(), u"POST"_s);
    QCOMPARE(requests[0].value(u"body"_s).toString(), u"requestType=getTime"_s);
}

void TestHttpClient::errorStatusRaises()
{
    // count=1 makes only the next request get status 500.
    m_node.admin(u"/admin/fault?mode=http500&count=1"_s);
    HttpClient http;
    try {
        http.Get(m_node.baseUrl() + u"/nxt?requestType=getTime"_s);
        QFAIL("no EHttpError");
    } catch (const EHttpError &e) {
        // The status code appears in the message.
        QVERIFY2(e.message().contains(u"500"_s), qPrintable(e.message()));
    }
    // The fault was for one request: the client goes on working.
    QVERIFY(http.Get(m_node.baseUrl() + u"/nxt?requestType=getTime"_s).contains(u"time"_s));
}

void TestHttpClient::silentNodeRunsIntoReadTimeout()
{
    // The node stays silent for 2500 ms once, well past the 300 ms read time-out set below.
    m_node.admin(u"/admin/fault?mode=delay&ms=2500&count=1"_s);
    HttpClient http;
    http.ReadTimeout = 300ms;
    try {
        http.Get(m_node.baseUrl() + u"/nxt?requestType=getTime"_s);
        QFAIL("no EHttpError");
    } catch (const EHttpError &e) {
        QVERIFY2(e.message().contains(u"timed out"_s), qPrintable(e.message()));
    }
}

// A node that sends a byte now and then never lets the read time-out run out, which starts again
// with every byte; the limit for the whole request does, and its text says so.
void TestHttpClient::tricklingNodeRunsIntoTheWholeRequestLimit()
{
    m_node.admin(u"/admin/fault?mode=trickle&ms=100&count=1"_s); // getTime's reply would take about 2 s
    HttpClient http;
    http.ReadTimeout = 300ms;
    // A plan's totalTimeout of zero leaves the whole-request limit to the client, which is
    // ReadTimeout times kWholeRequestFactor.
    QCOMPARE(http.Plan(HttpMethod::Get, m_node.baseUrl()).totalTimeout, 0ms); // the client's own limit
    try {
        http.Get(m_node.baseUrl() + u"/nxt?requestType=getTime"_s);
        QFAIL("no EHttpError");
    } catch (const EHttpError &e) {
        // The expected prefix is computed from kWholeRequestFactor, so it follows any change to
        // the factor.
        const QString limit = u"Timed out: the request was not over within %1 ms, the limit for a whole request; "_s
                                  .arg((300ms * kWholeRequestFactor).count());
        QVERIFY2(e.message().startsWith(limit), qPrintable(e.message()));
        // The message ends with how many bytes had arrived out of how many, plus a detail in
        // parentheses.
        QVERIFY2(QRegularExpression(u"; \\d+ of \\d+ bytes of the reply had come \\(.+\\)$"_s).match(e.message()).hasMatch(),
                 qPrintable(e.message()));
    }
    // The next request starts afresh and is whole.
    QVERIFY(http.Get(m_node.baseUrl() + u"/nxt?requestType=getTime"_s).contains(u"time"_s));
}

// While a slow reply is awaited the hook runs again and again. A request it makes on the waiting
// client is refused without disturbing the one under way; another client's request goes through
// and calls no hook of its own.
void TestHttpClient::whileWaitingHookRunsAndRefusesReentry()
{
    const QString url = m_node.baseUrl() + u"/nxt?requestType=getTime"_s;
    HttpClient waiting;
    HttpClient other;
    int calls = 0;
    QString refused;
    QString otherReply;
    // Every wait of the waiting client runs this hook, and calls counts each run. Only the second
    // run acts: it tries a request on the busy client, keeps the refusal text, and then makes a
    // request on the other client.
    SetWhileWaiting([&] {
        if (++calls != 2)
            return;
        try {
            waiting.Get(url);
        } catch (const EHttpError &e) {
            refused = e.message();
        }
        otherReply = other.Get(url);
    }, 10ms);
    // A 400 ms delay on the single slow reply gives the hook time to run more than twice at the 10
    // ms passed above.
    m_node.admin(u"/admin/fault?mode=delay&ms=400&count=1"_s);
    QVERIFY(waiting.Get(url).contains(u"time"_s));
    QVERIFY2(calls > 2, qPrintable(QString::number(calls))); // and again after its own requests
    QCOMPARE(refused, u"The connection is waiting for another reply; the request was not sent"_s);
    QVERIFY(otherReply.contains(u"time"_s));
    // The refused request did not close the waiting client's connection.
    QVERIFY(waiting.Connected());
    QCOMPARE(m_node.recordedRequests().size(), 2); // the slow one and the other client's
}

void TestHttpClient::refusedConnectionRaises()
{
    // Starting a node and then stopping it gives a URL with a port where nothing listens.
    TestNodeProcess stopped;
    QVERIFY2(stopped.start(), qPrintable(stopped.errorString()));
    const QString url = stopped.baseUrl() + u"/nxt?requestType=getTime"_s;
    stopped.stop();
    HttpClient http;
    try {
        http.Get(url);
        QFAIL("no EHttpError");
    } catch (const EHttpError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    // A failed connect leaves the client without a connection.
    QVERIFY(!http.Connected());
}

void TestHttpClient::keptConnectionAndDisconnect()
{
    // The server answers 200 with "{}" to every request.
    CannedServer server;
    QVERIFY(server.isListening());
    server.setReply(200, "{}");
    HttpClient http;
    QVERIFY(!http.Connected());
    http.Get(server.baseUrl() + u"/a"_s);
    // After a successful request the client keeps the connection.
    QVERIFY(http.Connected());
    http.Get(server.baseUrl() + u"/b"_s);
    http.Disconnect();
    QVERIFY(!http.Connected());
    http.Get(server.baseUrl() + u"/c"_s);

    const QList<CannedServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[1].clientPort, requests[0].clientPort); // the kept connection
    QVERIFY(requests[2].clientPort != requests[1].clientPort); // a new one
}

// A lookup loop closes the last connection before each request: the closed connections must
// not stay open in the client behind its back.
void TestHttpClient::disconnectedConnectionsDoNotPileUp()
{
    CannedServer server;
    QVERIFY(server.isListening());
    server.setReply(200, "{}");
    HttpClient http;
    // Counts the entries of /proc/self/fd, the descriptors this process has open on Linux.
    const auto openDescriptors = [] { return QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(); };
    http.Get(server.baseUrl() + u"/first"_s);
    // Measured after the first request, so the kept connection is already counted.
    const qsizetype before = openDescriptors();
    for (int i = 0; i < 40; ++i) {
        http.Disconnect();
        QVERIFY(!http.Connected());
        http.Get(server.baseUrl() + u"/next"_s);
        QVERIFY(http.Connected());
    }
    // One descriptor of slack is allowed; 40 leaked connections would go far past it.
    QVERIFY2(openDescriptors() <= before + 1, qPrintable(u"%1 before, %2 after"_s.arg(before).arg(openDescriptors())));

    QSet<int> ports;
    for (const CannedServer::Request &request : server.requests())
        ports.insert(request.clientPort);
    // 1 first request + 40 after a Disconnect = 41 distinct client ports.
    QCOMPARE(ports.size(), 41); // a new connection after every Disconnect
}

void TestHttpClient::replyCharsetIsHonoured()
{
    CannedServer server;
    QVERIFY(server.isListening());
    // The body is ISO-8859-1 and the content type says so; the client must decode by that charset,
    // not by UTF-8.
    server.setReply(200, "{\"name\":\"Gr\xfcn\"}", "text/plain; charset=ISO-8859-1");
    HttpClient http;
    QCOMPARE(http.Get(server.baseUrl() + u"/"_s), u"{\"name\":\"Grün\"}"_s);
}

void TestHttpClient::replySizeCap_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("chunks without end") << u"endless"_s;
    QTest::newRow("an announced size above the cap") << u"huge"_s; // the node's 10 MiB reply
}

void TestHttpClient::replySizeCap()
{
    QFETCH(QString, source);
    CannedServer endless;
    QVERIFY(endless.isListening());
    // The endless server is always set up, but it is used only in the "endless" row.
    endless.setEndlessReply();
    const QString url = (source == u"huge"_s ? m_node.baseUrl() : endless.baseUrl()) + u"/nxt?requestType=getTime"_s;

    HttpClient http;
    // A 1 MiB cap, which the expected message spells "1 MiB".
    http.MaxReplyBytes = 1024 * 1024;
    // Get and GetBytes both go through the same client and the same cap.
    for (const auto &get : {std::function<void()>([&] { http.Get(url); }), std::function<void()>([&] { http.GetBytes(url); })}) {
        // The fault is rearmed before each of the two calls because each call uses it up.
        if (source == u"huge"_s)
            m_node.admin(u"/admin/fault?mode=huge&count=1"_s);
        try {
            get();
            QFAIL("no EHttpError");
        } catch (const EHttpError &e) {
            QCOMPARE(e.message(), u"The reply is larger than 1 MiB; the request was stopped"_s);
        }
        // Going over the cap drops the connection.
        QVERIFY(!http.Connected());
    }
    // The same client serves the next request.
    QVERIFY(http.Get(m_node.baseUrl() + u"/nxt?requestType=getTime"_s).contains(u"\"time\""_s));
}

void TestHttpClient::controlCharacterUrlIsRefused_data()
{
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("code");
    // The code column holds the hex code point that the message prints after "U+".
    QTest::newRow("NUL") << QString(QChar(0)) << u"0000"_s;
    QTest::newRow("line feed") << u"\n"_s << u"000A"_s;
    QTest::newRow("carriage return") << u"\r"_s << u"000D"_s;
    QTest::newRow("tab") << u"\t"_s << u"0009"_s;
    QTest::newRow("DEL") << u"\x7f"_s << u"007F"_s;
    // A C1 control outside ASCII is refused as well.
    QTest::newRow("C1 next line") << QString(QChar(0x85)) << u"0085"_s;
}

void TestHttpClient::controlCharacterUrlIsRefused()
{
    QFETCH(QString, inserted);
    QFETCH(QString, code);
    CannedServer server;
    QVERIFY(server.isListening());
    server.setReply(200, "{}");
    // The control character goes inside the query, between two parameters.
    const QString url = server.baseUrl() + u"/nxt?requestType=getAsset"_s + inserted + u"&asset=1"_s;
    HttpClient http;
    try {
        http.Get(url);
        QFAIL("no EHttpError");
    } catch (const EHttpError &e) {
        QVERIFY2(e.message().startsWith(u"The URL holds a control character (U+"_s + code), qPrintable(e.message()));
    }
    // Post checks the URL the same way.
    QVERIFY_THROWS_EXCEPTION(EHttpError, http.Post(url, "a=1"));
    QVERIFY(server.requests().isEmpty()); // nothing, not even the part before the character
    // The same client still works with a clean URL.
    QCOMPARE(http.Get(server.baseUrl() + u"/nxt?requestType=getAsset&asset=1"_s), u"{}"_s);
}

void TestHttpClient::statusTable_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QString>("failure"); // empty: a reply

    // A 100 that ends up as the last status is a failure, and the status line becomes the message.
    QTest::newRow("100 left as the last status") << 100 << QByteArray("HTTP/1.1 100 Continue") << u"HTTP/1.1 100 Continue"_s;
    QTest::newRow("101") << 101 << QByteArray("HTTP/1.1 101 Switching Protocols") << u"HTTP/1.1 101 Switching Protocols"_s;
    // Per these rows only 200, 201 and 203 give a reply; 204, 205 and 206 fail even though they
    // are 2xx.
    QTest::newRow("200") << 200 << QByteArray("HTTP/1.1 200 OK") << QString();
    QTest::newRow("201") << 201 << QByteArray("HTTP/1.1 201 Created") << QString();
    QTest::newRow("203") << 203 << QByteArray("HTTP/1.1 203 Non-Authoritative Information") << QString();
    QTest::newRow("204: no content") << 204 << QByteArray("HTTP/1.1 204 No Content") << u"HTTP/1.1 204 No Content"_s;
    QTest::newRow("205") << 205 << QByteArray("HTTP/1.1 205 Reset Content") << u"HTTP/1.1 205 Reset Content"_s;
    QTest::newRow("206: part of a body") << 206 << QByteArray("HTTP/1.1 206 Partial Content") << u"HTTP/1.1 206 Partial Content"_s;
    QTest::newRow("301") << 301 << QByteArray("HTTP/1.1 301 Moved Permanently") << u"HTTP/1.1 301 Moved Permanently"_s;
    // The trailing CR LF is removed from the message.
    QTest::newRow("302") << 302 << QByteArray("HTTP/1.1 302 Found\r\n") << u"HTTP/1.1 302 Found"_s;
    QTest::newRow("304") << 304 << QByteArray("HTTP/1.1 304 Not Modified") << u"HTTP/1.1 304 Not Modified"_s;
    QTest::newRow("404") << 404 << QByteArray("HTTP/1.1 404 Not Found") << u"HTTP/1.1 404 Not Found"_s;
    QTest::newRow("500") << 500 << QByteArray("HTTP/1.1 500 Server Error") << u"HTTP/1.1 500 Server Error"_s;
    QTest::newRow("no reason phrase") << 302 << QByteArray("HTTP/2 302") << u"HTTP/2 302"_s;
    // The control character in the reason phrase becomes a space.
    QTest::newRow("a control character in the reason") << 500 << QByteArray("HTTP/1.1 500 A\x01" "B") << u"HTTP/1.1 500 A B"_s;
    // With no status line, the message is built from the number alone.
    QTest::newRow("no status line") << 0 << QByteArray() << u"HTTP status 0"_s;
}

void TestHttpClient::statusTable()
{
    QFETCH(int, status);
    QFETCH(QByteArray, statusLine);
    QFETCH(QString, failure);
    // HttpStatusFailure returns an empty string when the body is the reply; otherwise it returns
    // the failure text.
    QCOMPARE(HttpStatusFailure(status, statusLine), failure);
}

void TestHttpClient::statusesOverTheWire_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("failure"); // empty: the body is the reply

    // A 302 with a body is still a failure, because the redirect is not followed.
    QTest::newRow("302 with a JSON body") << 302 << u"HTTP/1.1 302 Found"_s;
    QTest::newRow("204") << 204 << u"HTTP/1.1 204 No Content"_s;
    QTest::newRow("304") << 304 << u"HTTP/1.1 304 Not Modified"_s;
    QTest::newRow("404") << 404 << u"HTTP/1.1 404 Not Found"_s;
    QTest::newRow("201 with a body") << 201 << QString();
}

void TestHttpClient::statusesOverTheWire()
{
    QFETCH(int, status);
    QFETCH(QString, failure);
    CannedServer server;
    QVERIFY(server.isListening());
    // The same body is sent for every status, so only the status decides the outcome.
    server.setReply(status, "{\"time\":1}");
    HttpClient http;
    const QString url = server.baseUrl() + u"/nxt?requestType=getTime"_s;
    if (failure.isEmpty()) {
        QCOMPARE(http.Get(url), u"{\"time\":1}"_s);
        return;
    }
    try {
        http.Get(url);
        QFAIL("no EHttpError");
    } catch (const EHttpError &e) {
        QCOMPARE(e.message(), failure);
    }
    // After a failure the same client gets the next reply.
    server.setReply(200, "{\"time\":2}");
    QCOMPARE(http.Get(url), u"{\"time\":2}"_s);
}

// An https peer passes the check of its certificate and host name, or it receives no byte of
// the request; the failure names the reason first, libcurl's own words after it.
void TestHttpClient::httpsPeerIsChecked_data()
{
    QTest::addColumn<QString>("presented"); // the server's certificate
    QTest::addColumn<QString>("trusted");   // what the client trusts; "system": its store alone
    QTest::addColumn<QString>("reason");    // empty: the request goes through

    QTest::newRow("self-signed, trusted itself") << u"self-signed"_s << u"self-signed"_s << QString();
    QTest::newRow("signed by the trusted authority") << u"signed"_s << u"authority"_s << QString();
    // With nothing set in TrustedCertificates the client has only the system store, which does not
    // hold the test authority.
    QTest::newRow("the system's store knows no test authority")
        << u"signed"_s << u"system"_s << u"certificate not trusted"_s;
    QTest::newRow("another authority trusted") << u"signed"_s << u"other authority"_s << u"certificate not trusted"_s;
    QTest::newRow("self-signed, another trusted") << u"self-signed"_s << u"authority"_s << u"certificate not trusted"_s;
    // The certificate names only node.invalid, both as common name and as DNS alt name, while the
    // URL names the test host.
    QTest::newRow("made for another host") << u"other host"_s << u"authority"_s << u"host name does not match"_s;
    QTest::newRow("expired") << u"expired"_s << u"authority"_s << u"certificate expired"_s;
    QTest::newRow("not yet valid") << u"future"_s << u"authority"_s << u"certificate not yet valid"_s;
}

void TestHttpClient::httpsPeerIsChecked()
{
    QFETCH(QString, presented);
    QFETCH(QString, trusted);
    QFETCH(QString, reason);
    // Two separate authorities, so that trusting the wrong one can be tested.
    const TestCertificate authority = TestCertificate::Authority(u"Zentravo test authority"_s);
    const TestCertificate other = TestCertificate::Authority(u"Another authority"_s);
    TestCertificate::Contents contents;
    // Contents left as default give a valid certificate for the test host; each branch changes
    // just one property.
    if (presented == u"other host"_s) {
        contents.commonName = u"node.invalid"_s;
        contents.altNames = QStringList{u"DNS:node.invalid"_s};
    } else if (presented == u"expired"_s) {
        // 86400 s is one day, so this certificate was valid from two days ago to one day ago.
        contents.validFromSeconds = -2 * 86400;
        contents.validToSeconds = -86400;
    } else if (presented == u"future"_s) {
        // This one becomes valid one day from now, for one day.
        contents.validFromSeconds = 86400;
        contents.validToSeconds = 2 * 86400;
    }
    // A null signer makes the certificate self-signed.
    const TestCertificate certificate =
        TestCertificate::Make(contents, presented == u"self-signed"_s ? nullptr : &authority);
    QVERIFY(!certificate.isNull() && !authority.isNull() && !other.isNull());
    CannedServer server(certificate);
    QVERIFY(server.isListening());
    server.setReply(200, "{\"time\":7}");

    HttpClient http;
    // For "system" none of these branches applies, so TrustedCertificates stays unset.
    if (trusted == u"self-signed"_s)
        http.TrustedCertificates = certificate.certificatePem();
    else if (trusted == u"authority"_s)
        http.TrustedCertificates = authority.certificatePem();
    else if (trusted == u"other authority"_s)
        http.TrustedCertificates = other.certificatePem();
    // The secret phrase in the URL lets the test check that the error text does not repeat the
    // URL.
    const QString url = server.baseUrl() + u"/nxt?requestType=getTime&secretPhrase=not+for+anyone"_s;
    if (reason.isEmpty()) {
        QCOMPARE(http.Get(url), u"{\"time\":7}"_s);
        QCOMPARE(server.requests().size(), 1);
        return;
    }
    try {
        http.Get(url);
        QFAIL("no ETlsError");
    } catch (const ETlsError &e) {
        QVERIFY2(e.message().startsWith(reason + u": "_s), qPrintable(e.message()));
        // More than ten characters must follow the reason and its ": ".
        QVERIFY2(e.message().size() > reason.size() + 10, qPrintable(e.message())); // libcurl's words follow
        QVERIFY2(!e.message().contains(u"not+for+anyone"_s), qPrintable(e.message()));
    }
    // The check happens before any request bytes reach the server.
    QVERIFY(server.requests().isEmpty());
}

// Over https as over http a redirect is a failure, not a second request; an http URL works as
// before while certificates are trusted.
void TestHttpClient::httpsFollowsNoRedirect()
{
    CannedServer server(CannedServer::Scheme::Https);
    QVERIFY(server.isListening());
    server.setReply(302, "moved");
    HttpClient http;
    // Trusting the server's own certificate lets the handshake pass, so the only failure left is
    // the status.
    http.TrustedCertificates = server.certificatePem();
    try {
        http.Get(server.baseUrl() + u"/nxt?requestType=getTime"_s);
        QFAIL("no EHttpError");
    } catch (const EHttpError &e) {
        QCOMPARE(e.message(), u"HTTP/1.1 302 Found"_s);
    }
    // Exactly one request arrived, so the redirect was not followed.
    QCOMPARE(server.requests().size(), 1);
    // With certificates set, a plain http URL still works.
    QVERIFY(http.Get(m_node.baseUrl() + u"/nxt?requestType=getTime"_s).contains(u"\"time\":"_s));
}

// An https URL to a node that speaks plain http fails in the handshake, and says so.
void TestHttpClient::httpsToAPlainHttpPort()
{
    QString url = m_node.baseUrl() + u"/nxt?requestType=getTime"_s;
    // Only the scheme changes; the port is still the node's plain http port.
    url.replace(u"http://"_s, u"https://"_s);
    HttpClient http;
    try {
        http.Get(url);
        QFAIL("no ETlsError");
    } catch (const ETlsError &e) {
        QVERIFY2(e.message().startsWith(u"TLS handshake failed: "_s), qPrintable(e.message()));
    }
    // No getTime request reached the node.
    QVERIFY(m_node.recordedApiRequests(u"getTime"_s).isEmpty());
}

void TestHttpClient::plainHttpToAnotherHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("elsewhere");

    // IsPlainHttpToAnotherHost is true only for plain http to a host that is not loopback.
    QTest::newRow("http, address elsewhere") << u"http://192.0.2.10:6876/nxt?"_s << true;
    QTest::newRow("http, name elsewhere") << u"http://node.example:6876/nxt?"_s << true;
    // A URL without a scheme is treated as http.
    QTest::newRow("no scheme is http") << u"192.0.2.10:6876/nxt?"_s << true;
    QTest::newRow("scheme in capitals") << u"HTTP://192.0.2.10/nxt?"_s << true;
    // A loopback address used as the start of a name does not count as loopback.
    QTest::newRow("loopback name as a prefix") << u"http://127.0.0.1.example.com/nxt?"_s << true;
    // The part before "@" is user info; the host is the address after it.
    QTest::newRow("user name of a loopback look") << u"http://127.0.0.1@192.0.2.10/nxt?"_s << true;
    QTest::newRow("128.0.0.1") << u"http://128.0.0.1/nxt?"_s << true;
    QTest::newRow("::2") << u"http://[::2]/nxt?"_s << true;
    QTest::newRow("https elsewhere") << u"https://192.0.2.10:6876/nxt?"_s << false;
    QTest::newRow("127.0.0.1") << u"http://127.0.0.1:6876/nxt?"_s << false;
    QTest::newRow("elsewhere in 127.0.0.0/8") << u"http://127.45.6.7:6876/nxt?"_s << false;
    QTest::newRow("127.0.0.1 as one number") << u"http://2130706433:6876/nxt?"_s << false;
    QTest::newRow("localhost") << u"http://localhost:6876/nxt?"_s << false;
    // Capitals and a trailing dot still match localhost.
    QTest::newRow("LOCALHOST with a dot") << u"http://LOCALHOST.:6876/nxt?"_s << false;
    QTest::newRow("::1") << u"http://[::1]:6876/nxt?"_s << false;
    QTest::newRow("::1 written out") << u"http://[0:0:0:0:0:0:0:1]:6876/nxt?"_s << false;
    // An IPv4-mapped IPv6 loopback counts as loopback.
    QTest::newRow("127.0.0.1 as IPv6") << u"http://[::ffff:127.0.0.1]:6876/nxt?"_s << false;
    QTest::newRow("loopback without a scheme") << u"127.0.0.1:6876/nxt?"_s << false;
    QTest::newRow("a third slash is no empty host") << u"http:///node.example/nxt?"_s << true;
    // A URL that cannot be read gives false, since nothing will be sent.
    QTest::newRow("unreadable: nothing is sent") << u"http://node elsewhere/nxt?"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestHttpClient::plainHttpToAnotherHost()
{
    QFETCH(QString, url);
    QFETCH(bool, elsewhere);
    QCOMPARE(IsPlainHttpToAnotherHost(url), elsewhere);
}

// Creates a QCoreApplication with no GUI and runs the slots.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
