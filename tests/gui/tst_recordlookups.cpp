// The main window's record lookups against the simulated node: the shared client and the request
// prefix of the data module, the reply handed to the caller, the transaction URL in Memo1.
#include "app/dataNext.h"
#include "app/error.h"
#include "testnodeprocess.h"
#include "testprogram.h"
#include "views/memo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <nlohmann/json.hpp>

#include <memory>

using namespace Qt::StringLiterals;

class TestRecordLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void objectLookup_data();
    void objectLookup();
    void transactionLookupShowsItsUrl();
    void failedLookupHandsNoneOnThenFails();

private:
    QString memo1() const { return m_app->find<TMemo>(u"Memo1"_s)->toPlainText(); }

    std::unique_ptr<TestNodeProcess> m_node;
    std::unique_ptr<TestProgram> m_app;
    QString m_assetId;
};

void TestRecordLookups::initTestCase()
{
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    m_node = std::make_unique<TestNodeProcess>(options);
    QVERIFY2(m_node->start(), qPrintable(m_node->errorString()));
    const QJsonArray ids = QJsonDocument::fromJson(m_node->api(u"requestType=getAssetIds"_s))[u"assetIds"_s].toArray();
    QVERIFY(!ids.isEmpty());
    m_assetId = ids.first().toString();
}

void TestRecordLookups::init()
{
    m_app = std::make_unique<TestProgram>();
    m_app->program.DataNxt().myHttp = m_node->baseUrl() + u"/nxt?"_s;
    m_node->clearRecord();
}

void TestRecordLookups::cleanup()
{
    m_app.reset();
}

void TestRecordLookups::objectLookup_data()
{
    QTest::addColumn<QString>("id"); // "asset": an asset of the demo seed
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("requestsSent");

    QTest::newRow("known asset") << u"asset"_s << true << 1;
    QTest::newRow("unknown asset") << u"1"_s << false << 1;
    QTest::newRow("blank id") << u"   "_s << false << 0;
}

void TestRecordLookups::objectLookup()
{
    QFETCH(QString, id);
    QFETCH(bool, found);
    QFETCH(int, requestsSent);
    if (id == u"asset"_s)
        id = m_assetId;

    int calls = 0;
    JsonReply seen;
    m_app->program.Form1().QueryNxtObject(1, id, [&](const JsonReply &js) {
        ++calls;
        seen = js;
    });
    QCOMPARE(calls, 1);
    QCOMPARE(bool(seen), found);
    QCOMPARE(m_node->recordedApiRequests(u"getAsset"_s).size(), requestsSent);
    QVERIFY(m_app->seams.shown().isEmpty());
    if (found) {
        const QJsonObject asset = QJsonDocument::fromJson(m_node->api(u"requestType=getAsset&asset="_s + id)).object();
        QCOMPARE(QString::fromStdString(seen->at("name").get<std::string>()), asset[u"name"_s].toString());
    }

}

void TestRecordLookups::transactionLookupShowsItsUrl()
{
    JsonReply seen;
    QString memoWhenHandled;
    m_app->program.Form1().QueryNxtTransaction(1, u"42"_s, [&](const JsonReply &js) {
        seen = js;
        memoWhenHandled = memo1();
    });
    QVERIFY(!seen); // the node knows no transaction 42
    QCOMPARE(memoWhenHandled, m_node->baseUrl() + u"/nxt?requestType=getTransaction&transaction=42"_s);
    QCOMPARE(m_node->recordedApiRequests(u"getTransaction"_s).size(), 1);
}

// The node drops the connections unanswered: the reply handling still runs, with none, before
// the failure goes on.
void TestRecordLookups::failedLookupHandsNoneOnThenFails()
{
    m_node->admin(u"/admin/fault?mode=close&count=2"_s);

    int calls = 0;
    const auto handler = [&](const JsonReply &js) {
        ++calls;
        QVERIFY(!js);
    };
    QVERIFY_THROWS_EXCEPTION(EHttpError, m_app->program.Form1().QueryNxtTransaction(1, u"7"_s, handler));
    QCOMPARE(memo1(), m_node->baseUrl() + u"/nxt?requestType=getTransaction&transaction=7"_s);
    QVERIFY_THROWS_EXCEPTION(EHttpError, m_app->program.Form1().QueryNxtObject(2, u"7"_s, handler));
    QCOMPARE(calls, 2);
}

QTEST_MAIN(TestRecordLookups)
#include "tst_recordlookups.moc"
