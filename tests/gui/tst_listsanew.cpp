// A settings commit that changes where the lists come from: a new account starts the transaction
// list anew, a new node every list; within one node and account the lists resume as before. The
// old node runs the demo seed, the new one the views' trader seed, each recording what reached it.
#include "app/setting.h"
#include "demoids.h"
#include "marketviews.h"

#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

class TestListsAnew : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commitStartsTheStaleListsAnew_data();
    void commitStartsTheStaleListsAnew();

private:
    // Commits the settings dialog with these texts typed over what it shows (empty: left as shown).
    void commit(const QString &node, const QString &account, const QString &max) const;
    // The list requests each node received: "getAssetIds getAskOrderIds getAccountTransactionIds:account".
    static QStringList listRequests(const TestNodeProcess &node);

    MarketViewsFixture f;
    std::unique_ptr<TestNodeProcess> m_newNode;
};

void TestListsAnew::initTestCase()
{
    TestNodeProcess::Options options;
    options.seed = QStringLiteral(ZENTRAVO_GUI_SEEDS "/trader.json");
    m_newNode = std::make_unique<TestNodeProcess>(options);
    QVERIFY2(m_newNode->start(), qPrintable(m_newNode->errorString()));
}

void TestListsAnew::init()
{
    QVERIFY(f.start(u"demo"_s));
    TDataNxt &data = f.data();
    data.NxtNode = f.node->baseUrl();
    data.myHttp = data.NxtNode + u"/nxt?"_s;
    data.Account = latin(demo::alice);
    data.nMax = 0; // lists only, no detail lookups

    // Every list filled from the demo node: 12 assets, ZGOLD's two asks, alice's transactions.
    f.click(u"btnAssetIds"_s);
    f.select(u"sGrid"_s, f.rowOf(u"sGrid"_s, latin(demo::zgold)));
    f.click(u"btnGetAsk"_s);
    f.click(u"cmdTrans"_s);
    QCOMPARE(f.form().AssetCount(), 12);
    QCOMPARE(f.form().AskCount(), 2);
    QVERIFY(f.form().TransCount() >= 5); // enough for a click to resume without the list
    f.node->clearRecord();
    m_newNode->clearRecord();
    f.app->seams.clear();
}

void TestListsAnew::cleanup()
{
    f.stop();
}

void TestListsAnew::commit(const QString &node, const QString &account, const QString &max) const
{
    TSettingFrm &dialog = f.app->program.SettingFrm();
    const bool opened = ClickIntoModal(f.app->find<QToolButton>(u"btnArrange"_s), dialog, [&] {
        const auto type = [&](const QString &edit, const QString &text) {
            if (!text.isEmpty())
                TestProgram::findIn<QLineEdit>(dialog, edit)->setText(text);
        };
        type(u"edtNode"_s, node);
        type(u"edtAccount"_s, account);
        type(u"edtMax"_s, max);
        QTest::mouseClick(TestProgram::findIn<QPushButton>(dialog, u"BitBtn1"_s), Qt::LeftButton);
    });
    QVERIFY(opened);
}

QStringList TestListsAnew::listRequests(const TestNodeProcess &node)
{
    QStringList seen;
    for (const QJsonObject &request : node.recordedRequests()) {
        const QJsonObject params = request[u"params"_s].toObject();
        const QString type = params[u"requestType"_s].toString();
        if (type == u"getAccountTransactionIds"_s)
            seen << type + u":"_s + params[u"account"_s].toString();
        else if (type.endsWith(u"Ids"_s))
            seen << type;
    }
    return seen;
}

void TestListsAnew::commitStartsTheStaleListsAnew_data()
{
    QTest::addColumn<bool>("newNode");
    QTest::addColumn<QString>("account");  // typed, or empty: left as shown
    QTest::addColumn<QString>("max");      // typed, or empty: left as shown
    QTest::addColumn<bool>("assetsAnew");  // assets and order books
    QTest::addColumn<bool>("transAnew");
    QTest::addColumn<bool>("failure");     // the commit ends at the general error handler

    QTest::newRow("same node and account: the lists resume") << false << QString() << QString() << false << false
                                                            << false;
    QTest::newRow("new account: its transactions") << false << latin(demo::bob) << QString() << false << true
                                                   << false;
    QTest::newRow("new node: every list") << true << QString() << QString() << true << true << false;
    // The account is taken before "Asset  Max" fails; the request prefix is not rebuilt.
    QTest::newRow("new node and account, bad Asset Max") << true << latin(demo::bob) << u"many"_s << false << true
                                                         << true;
}

void TestListsAnew::commitStartsTheStaleListsAnew()
{
    QFETCH(bool, newNode);
    QFETCH(QString, account);
    QFETCH(QString, max);
    QFETCH(bool, assetsAnew);
    QFETCH(bool, transAnew);
    QFETCH(bool, failure);
    const int transCount = f.form().TransCount();

    commit(newNode ? m_newNode->baseUrl() : QString(), account, max);
    QCOMPARE(f.app->seams.errorTexts().size(), failure ? 1 : 0);
    // The stale lists are gone at once, rows and counts.
    QCOMPARE(f.form().AssetCount(), assetsAnew ? 0 : 12);
    QCOMPARE(f.form().AskCount(), assetsAnew ? 0 : 2);
    QCOMPARE(f.form().TransCount(), transAnew ? 0 : transCount);
    QCOMPARE(f.grid(u"sGrid"_s)->Cells(0, 12).isEmpty(), assetsAnew);
    QCOMPARE(f.grid(u"sGridAsk"_s)->Cells(3, 1).isEmpty(), assetsAnew);
    QCOMPARE(f.grid(u"sgridTransaction"_s)->Cells(0, 1).isEmpty(), transAnew);
    QVERIFY(listRequests(*f.node).isEmpty());

    f.click(u"btnAssetIds"_s);
    f.click(u"cmdTrans"_s);
    f.click(u"btnGetAsk"_s); // a completed book always fetches its list anew
    const QString listedAccount = account.isEmpty() ? latin(demo::alice) : account;
    QStringList expected;
    if (assetsAnew)
        expected << u"getAssetIds"_s;
    if (transAnew)
        expected << u"getAccountTransactionIds:"_s + listedAccount;
    expected << u"getAskOrderIds"_s;
    const bool toNewNode = newNode && !failure;
    QCOMPARE(listRequests(toNewNode ? *m_newNode : *f.node), expected);
    QCOMPARE(listRequests(toNewNode ? *f.node : *m_newNode), QStringList());
    if (toNewNode) {
        QCOMPARE(f.form().AssetCount(), 3); // the trader seed's assets, and nothing of the demo's below
        QCOMPARE(f.column(u"sGrid"_s, 0, 4, 13), QStringList(10));
    }
}

QTEST_MAIN(TestListsAnew)
#include "tst_listsanew.moc"
