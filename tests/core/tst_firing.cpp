// The first order of a timed run fired from a thread of its own, against the simulated node behind
// a TCP relay that shows what crossed the wire and when: the connection made before the moment,
// the request held until the moment, a connection lost meanwhile, a call back, and the order
// aimed for arrival over a relay that delays each direction.
#include "app/firingthread.h"
#include "node/nxtthread.h"

#include "demoids.h"
#include "steppedclock.h"
#include "tcprelay.h"
#include "testcertificates.h"
#include "testnodeprocess.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using std::chrono::nanoseconds;

Q_DECLARE_METATYPE(FiringReport)

class TestFiring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sentAtTheMomentOnTheConnectionMadeBefore_data();
    void sentAtTheMomentOnTheConnectionMadeBefore();
    void lostEarlyConnectionSendsOnANewOne();
    void earlyConnectionThatCannotBeMadeIsTriedAgainAtTheMoment();
    void calledBackInTimeSendsNothing();
    void calledBackTooLateKeepsTheOrder();
    void aimedForArrivalLeavesHalfARoundTripEarly();
    void journalLines_data();
    void journalLines();

private:
    std::unique_ptr<TimedOrder> fire(const QString &nodeUrl, nanoseconds moment, bool aim = false);

    TestNodeProcess m_node{{u"demo"_s, false, 0, true, {}, {}, {}}};
    std::unique_ptr<TestNodeProcess> m_tlsNode;
    QTemporaryDir m_certificateDir;
    QByteArray m_certificatePem;
    SteppedClock m_clock;
    std::unique_ptr<TcpRelay> m_relay;
};

void TestFiring::initTestCase()
{
    QVERIFY2(m_node.start(), qPrintable(m_node.errorString()));
    const TestCertificate certificate = TestCertificate::Make({});
    const QString certificatePath = m_certificateDir.filePath(u"node.pem"_s);
    const QString keyPath = m_certificateDir.filePath(u"node.key"_s);
    QVERIFY(certificate.writeFiles(certificatePath, keyPath));
    m_certificatePem = certificate.certificatePem();
    m_tlsNode = std::make_unique<TestNodeProcess>(
        TestNodeProcess::Options{u"demo"_s, false, 0, true, certificatePath, keyPath, {}});
    QVERIFY2(m_tlsNode->start(), qPrintable(m_tlsNode->errorString()));
    SetSecretPhraseSource([] { return QString::fromLatin1(demo::alicePhrase); });
    SetTrustedCertificatesSource([this] { return m_certificatePem; });
}

void TestFiring::init()
{
    m_node.clearRecord();
    m_tlsNode->clearRecord();
    m_relay = std::make_unique<TcpRelay>(m_node.port());
    QVERIFY(m_relay->isListening());
}

void TestFiring::cleanup()
{
    m_relay.reset();
}

// An ask order of alice for ZGOLD at price 900 (nothing trades), fired at moment on the stepped clock.
std::unique_ptr<TimedOrder> TestFiring::fire(const QString &nodeUrl, nanoseconds moment, bool aim)
{
    SetNodeURL(nodeUrl);
    TPreparedOrder order =
        PrepareAskOrder(nullptr, QString::fromLatin1(demo::alice), QString::fromLatin1(demo::zgold), 1, 900, 1, 1440);
    return FireAt(std::move(order), {moment, aim, aim ? SystemClocks() : m_clock.clocks()});
}

// The connection is made (TLS included) and the request held: nothing of it crosses until the
// clock reaches the moment, and then it goes on that connection, carrying the bytes a placement
// sends at once.
void TestFiring::sentAtTheMomentOnTheConnectionMadeBefore_data()
{
    QTest::addColumn<bool>("https");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestFiring::sentAtTheMomentOnTheConnectionMadeBefore()
{
    QFETCH(bool, https);
    TestNodeProcess &node = https ? *m_tlsNode : m_node;
    m_relay = std::make_unique<TcpRelay>(node.port());
    const QString url = m_relay->baseUrl(https ? u"https"_s : u"http"_s);
    const nanoseconds moment = m_clock.now() + 1s;
    const std::unique_ptr<TimedOrder> order = fire(url, moment);

    QTRY_VERIFY(m_clock.sleeping());
    QTest::qWait(50); // what the client sent has crossed the relay
    QTRY_COMPARE(m_relay->connections(), 1);
    const qint64 handshake = m_relay->bytesToTarget();
    QCOMPARE(handshake > 0, https); // a TLS handshake, and nothing more: no request yet
    m_clock.moveTo(moment - 1ms);
    QTest::qWait(20);
    QVERIFY(node.recordedRequests().isEmpty());
    QCOMPARE(m_relay->bytesToTarget(), handshake);

    m_clock.moveTo(moment);
    const QString reply = order->Reply();
    QVERIFY2(reply.startsWith(u"{\"transaction\":\""_s), qPrintable(reply + NodeLastError()));
    const FiringReport report = order->Report();
    QVERIFY(report.sent);
    QVERIFY(!report.newConnection);
    QCOMPARE(report.sendAt, moment);
    QCOMPARE(report.sentAt, moment);
    QCOMPARE(m_relay->connections(), 1);
    QVERIFY(FiringJournalLines(1, report).isEmpty());

    // The same order placed at once, through the same relay: the same bytes reached the node.
    QVERIFY(!PlaceAskOrder(nullptr, QString::fromLatin1(demo::alice), QString::fromLatin1(demo::zgold), 1, 900, 1, 1440)
                 .isEmpty());
    const QList<QJsonObject> record = node.recordedRequests();
    QCOMPARE(record.size(), 2);
    QCOMPARE(record[0], record[1]);
    QCOMPARE(record[0].value(u"params"_s).toObject().value(u"requestType"_s).toString(), u"placeAskOrder"_s);
}

// The node closes the connection while the request waits for its moment: the request goes out
// on a new connection, once, and the journal says so.
void TestFiring::lostEarlyConnectionSendsOnANewOne()
{
    const nanoseconds moment = m_clock.now() + 1s;
    const std::unique_ptr<TimedOrder> order = fire(m_relay->baseUrl(), moment);
    QTRY_VERIFY(m_clock.sleeping());
    QTRY_COMPARE(m_relay->connections(), 1); // the relay holds the connection
    m_relay->closeAll();
    QTest::qWait(20); // the close reaches the client
    m_clock.moveTo(moment);

    QVERIFY(order->Reply().startsWith(u"{\"transaction\":\""_s));
    const FiringReport report = order->Report();
    QVERIFY(report.sent);
    QVERIFY(report.newConnection);
    QCOMPARE(report.sentAt, moment);
    QCOMPARE(m_relay->connections(), 2);
    QCOMPARE(m_node.recordedApiRequests(u"placeAskOrder"_s).size(), 1);
    QCOMPARE(FiringJournalLines(1, report),
             QStringList{u"order 1: the connection made before the moment was lost (the node closed it); sent on "
                         u"a new connection"_s});
}

// Nothing listens before the moment: the order is tried again at the moment, on a new connection,
// and fails as a placement does, the reason kept.
void TestFiring::earlyConnectionThatCannotBeMadeIsTriedAgainAtTheMoment()
{
    TestNodeProcess stopped;
    QVERIFY2(stopped.start(), qPrintable(stopped.errorString()));
    const QString url = stopped.baseUrl();
    stopped.stop();
    const nanoseconds moment = m_clock.now() + 1s;
    const std::unique_ptr<TimedOrder> order = fire(url, moment);
    QTRY_VERIFY(m_clock.sleeping()); // the early connection failed; it waits for the moment
    m_clock.moveTo(moment);

    QVERIFY(order->Reply().isEmpty());
    QVERIFY2(NodeLastError().startsWith(u"EHttpError "_s), qPrintable(NodeLastError()));
    const FiringReport report = order->Report();
    QVERIFY(report.sent);
    QVERIFY(report.newConnection);
    QVERIFY2(report.earlyFailure.contains(u"onnect"_s), qPrintable(report.earlyFailure));
    QCOMPARE(report.sentAt, moment);
}

void TestFiring::calledBackInTimeSendsNothing()
{
    const nanoseconds moment = m_clock.now() + 1s;
    std::unique_ptr<TimedOrder> order = fire(m_relay->baseUrl(), moment);
    QTRY_VERIFY(m_clock.sleeping());
    QVERIFY(order->Cancel());
    QVERIFY(order->Cancel());
    m_clock.moveTo(moment);
    order.reset(); // waits for the thread
    QCOMPARE(m_relay->bytesToTarget(), 0);
    QVERIFY(m_node.recordedRequests().isEmpty());
}

void TestFiring::calledBackTooLateKeepsTheOrder()
{
    const nanoseconds moment = m_clock.now() + 1s;
    const std::unique_ptr<TimedOrder> order = fire(m_relay->baseUrl(), moment);
    QTRY_VERIFY(m_clock.sleeping());
    m_clock.moveTo(moment);
    QTRY_COMPARE(m_node.recordedApiRequests(u"placeAskOrder"_s).size(), 1);
    QVERIFY(!order->Cancel());
    QVERIFY(order->Reply().startsWith(u"{\"transaction\":\""_s));
    QVERIFY(order->Report().sent);
}

// Over a relay that delays each direction by 40 ms, the round trips measured on the early
// connection are at least 80 ms, and the order leaves half the least of them before the moment,
// on that same connection; the measuring asks the node nothing it records.
void TestFiring::aimedForArrivalLeavesHalfARoundTripEarly()
{
    m_relay = std::make_unique<TcpRelay>(m_node.port(), 40ms);
    const nanoseconds moment = MonotonicNow() + 900ms;
    const std::unique_ptr<TimedOrder> order = fire(m_relay->baseUrl(), moment, true);
    QVERIFY(order->Reply().startsWith(u"{\"transaction\":\""_s));
    const FiringReport report = order->Report();
    QVERIFY(report.sent);
    QVERIFY(!report.newConnection);
    QVERIFY(report.roundTrip);
    QVERIFY2(*report.roundTrip >= 80ms, qPrintable(QString::number(report.roundTrip->count())));
    QCOMPARE(report.sendAt, moment - *report.roundTrip / 2);
    QVERIFY(report.sentAt >= report.sendAt);
    QCOMPARE(m_relay->connections(), 1);
    const QList<QJsonObject> record = m_node.recordedRequests();
    QCOMPARE(record.size(), 1);
    QCOMPARE(record[0].value(u"params"_s).toObject().value(u"requestType"_s).toString(), u"placeAskOrder"_s);
    const QStringList lines = FiringJournalLines(1, report);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(u"order 1 aimed for arrival: sent "_s), qPrintable(lines[0]));
}

void TestFiring::journalLines_data()
{
    QTest::addColumn<FiringReport>("report");
    QTest::addColumn<QStringList>("lines");

    FiringReport plain;
    plain.sent = true;
    QTest::newRow("at the moment, on its connection") << plain << QStringList{};
    FiringReport aimed = plain;
    aimed.aimed = true;
    aimed.roundTrip = 80400us;
    QTest::newRow("aimed") << aimed
                           << QStringList{u"order 2 aimed for arrival: sent 40.2 ms before the moment, half the "
                                          u"round trip of 80.4 ms"_s};
    FiringReport unmeasured = plain;
    unmeasured.aimed = true;
    unmeasured.roundTripFailure = u"Empty reply from server"_s;
    QTest::newRow("aimed, nothing measured")
        << unmeasured
        << QStringList{u"order 2 not aimed for arrival: no round trip measured (Empty reply from server); sent at "
                       u"the moment"_s};
    FiringReport lost = aimed;
    lost.newConnection = true;
    lost.earlyFailure = u"the node closed it"_s;
    QTest::newRow("aimed, connection lost")
        << lost
        << QStringList{u"order 2: the connection made before the moment was lost (the node closed it); sent on a "
                       u"new connection"_s,
                       u"order 2 aimed for arrival: sent 40.2 ms before the moment, half the round trip of 80.4 ms"_s};
}

void TestFiring::journalLines()
{
    QFETCH(FiringReport, report);
    QFETCH(QStringList, lines);
    QCOMPARE(FiringJournalLines(2, report), lines);
}

QTEST_GUILESS_MAIN(TestFiring)
#include "tst_firing.moc"
