// The main window's record lookups against the simulated node: the shared client and the request
// prefix of the data module, the reply handed to the caller, the transaction URL in Memo1.
#include "app/dataNext.h"
#include "node/error.h"
#include "demoids.h"
#include "replymember.h"
#include "testnodeprocess.h"
#include "testprogram.h"
#include "widgets/memo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <nlohmann/json.hpp>

#include <memory>

using namespace Qt::StringLiterals;

// Each test function gets a fresh program, and all of them share one node process. The program's
// data module is pointed at that node, so every lookup the tests make reaches it and is counted
// there.
class TestRecordLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void objectLookup_data();
    void objectLookup();
    void transactionLookupShowsItsUrl_data();
    void transactionLookupShowsItsUrl();
    void failedLookupHandsNoneOnThenFails();

private:
    QString memo1() const { return m_app->find<TMemo>(u"Memo1"_s)->toPlainText(); }

    std::unique_ptr<TestNodeProcess> m_node;
    std::unique_ptr<TestProgram> m_app;
    QString m_assetId;
    QString m_assetName;
    QString m_transactionId; // one of alice's: her payment from the genesis account
};

// Starts the node once for the whole run from the "demo" seed. It then reads, over the node's own
// API, the ids that the data rows need: the first asset id and that asset's name, and the first of
// alice's transaction ids. The asset list and the transaction list are checked to be non-empty
// before their first entry is taken.
void TestRecordLookups::initTestCase()
{
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    m_node = std::make_unique<TestNodeProcess>(options);
    QVERIFY2(m_node->start(), qPrintable(m_node->errorString()));
    const QJsonArray ids = QJsonDocument::fromJson(m_node->api(u"requestType=getAssetIds"_s))[u"assetIds"_s].toArray();
    QVERIFY(!ids.isEmpty());
    m_assetId = ids.first().toString();
    const QByteArray asset = m_node->api(u"requestType=getAsset&asset="_s + m_assetId);
    m_assetName = QJsonDocument::fromJson(asset)[u"name"_s].toString();
    const QJsonArray transactions =
        QJsonDocument::fromJson(m_node->api(u"requestType=getAccountTransactionIds&timestamp=0&account="_s
                                            + QString::fromLatin1(demo::alice)))[u"transactionIds"_s]
            .toArray();
    QVERIFY(!transactions.isEmpty());
    m_transactionId = transactions.first().toString();
}

// Each test gets a new program whose request prefix is the node's base URL followed by "/nxt?".
// Lookups append "requestType=…" to this prefix, as the Memo1 text expected in
// transactionLookupShowsItsUrl shows. Clearing the node's record here means the request counts
// compared later include only this test's requests.
void TestRecordLookups::init()
{
    m_app = std::make_unique<TestProgram>();
    m_app->program.DataNxt().myHttp = m_node->baseUrl() + u"/nxt?"_s;
    m_node->clearRecord();
}

// Only the program is destroyed between tests; the node keeps running until the process ends.
void TestRecordLookups::cleanup()
{
    m_app.reset();
}

// The kind numbers pair with request types in the rows: 1 with getAsset, 2 with getAskOrder, 3
// with getBidOrder.
void TestRecordLookups::objectLookup_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("requestType");
    QTest::addColumn<QString>("member"); // which member of the object the reply handling reports
    QTest::addColumn<QString>("seen");   // its text, or "none" without an object
    QTest::addColumn<int>("requestsSent");

    QTest::newRow("known asset") << 1 << m_assetId << u"getAsset"_s << u"name"_s << m_assetName << 1;
    // The node does not know the id "1". One request is still sent, and the handler sees no
    // object, so it reports "none".
    QTest::newRow("unknown asset") << 1 << u"1"_s << u"getAsset"_s << u"name"_s << u"none"_s << 1;
    // A blank id sends no request at all (requestsSent 0), yet the handler must still run once,
    // with no object.
    QTest::newRow("blank id") << 1 << u"   "_s << u"getAsset"_s << u"name"_s << u"none"_s << 0;
    QTest::newRow("open ask order") << 2 << QString::fromLatin1(demo::zgoldAliceAsk) << u"getAskOrder"_s
                                    << u"quantity"_s << u"30"_s << 1;
    QTest::newRow("open bid order") << 3 << QString::fromLatin1(demo::zgoldCarolBid) << u"getBidOrder"_s
                                    << u"asset"_s << QString::fromLatin1(demo::zgold) << 1;
}

void TestRecordLookups::objectLookup()
{
    QFETCH(int, kind);
    QFETCH(QString, id);
    QFETCH(QString, requestType);
    QFETCH(QString, member);
    QFETCH(QString, seen);
    QFETCH(int, requestsSent);

    int calls = 0;
    QString handled;
    // The handler captures calls and handled by reference, and they are compared right after
    // QueryNxtObject returns. So the handler must have run before that return, exactly once, and
    // no dialog or message may have been shown.
    m_app->program.Form1().QueryNxtObject(kind, id, [&](const JsonReply &js) {
        ++calls;
        handled = replyMemberText(js, member.toStdString());
    });
    QCOMPARE(calls, 1);
    QCOMPARE(handled, seen);
    QCOMPARE(m_node->recordedApiRequests(requestType).size(), requestsSent);
    QVERIFY(m_app->seams.shown().isEmpty());
}

void TestRecordLookups::transactionLookupShowsItsUrl_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("recipient"); // of the transaction the reply handling sees, or "none"

    // The first transaction id listed for alice has her as recipient, so the handler reports her
    // account.
    QTest::newRow("alice's transaction") << m_transactionId << QString::fromLatin1(demo::alice);
    QTest::newRow("unknown transaction") << u"42"_s << u"none"_s;
}

void TestRecordLookups::transactionLookupShowsItsUrl()
{
    QFETCH(QString, id);
    QFETCH(QString, recipient);

    QString seen;
    QString memoWhenHandled;
    // Memo1 is read inside the handler. This checks that the request URL is already shown before
    // the reply handling runs, not only afterwards.
    m_app->program.Form1().QueryNxtTransaction(1, id, [&](const JsonReply &js) {
        seen = replyMemberText(js, "recipient");
        memoWhenHandled = memo1();
    });
    QCOMPARE(seen, recipient);
    // For the unknown row this gives the base URL +
    // "/nxt?requestType=getTransaction&transaction=42": the prefix set in init with the request
    // appended.
    QCOMPARE(memoWhenHandled, m_node->baseUrl() + u"/nxt?requestType=getTransaction&transaction="_s + id);
    QCOMPARE(m_node->recordedApiRequests(u"getTransaction"_s).size(), 1);
    QVERIFY(m_app->seams.shown().isEmpty());
}

// The node drops the connections unanswered: the reply handling still runs, with none, before
// the failure goes on.
void TestRecordLookups::failedLookupHandsNoneOnThenFails()
{
    // count=2 matches the two lookups below, so each of them meets a dropped connection.
    m_node->admin(u"/admin/fault?mode=close&count=2"_s);

    int calls = 0;
    const auto handler = [&](const JsonReply &js) {
        ++calls;
        // A failed QVERIFY inside the lambda returns from the lambda only; QTest still records the
        // failure against the test.
        QVERIFY(!js);
    };
    QVERIFY_THROWS_EXCEPTION(EHttpError, m_app->program.Form1().QueryNxtTransaction(1, u"7"_s, handler));
    // Even though the transaction lookup throws, Memo1 already holds its URL.
    QCOMPARE(memo1(), m_node->baseUrl() + u"/nxt?requestType=getTransaction&transaction=7"_s);
    QVERIFY_THROWS_EXCEPTION(EHttpError, m_app->program.Form1().QueryNxtObject(2, u"7"_s, handler));
    // Two calls show that the handler ran once for each failed lookup, before the exception
    // reached the test.
    QCOMPARE(calls, 2);
}

QTEST_MAIN(TestRecordLookups)
#include "tst_recordlookups.moc"
