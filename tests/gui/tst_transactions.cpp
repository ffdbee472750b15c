// The transactions of the account against a seed of its own (seeds/trader.json): the trader
// issued an asset, placed two asks, bids of 10 at 150 and 3 at 200, and cancelled one ask; the
// whale placed one bid of 1000000 at 3000, whose cost leaves 32 bits.
#include "marketviews.h"

using namespace Qt::StringLiterals;

class TestTransactions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void subtypeTableAndBidcost();
    void rowsBeyondNMaxWaitForALargerSetting();
    void bidcostPastThirtyTwoBitsEndsTheCommand();
    void unusableRowsShowAMessageEach();
    void attachmentsWithoutAMemberOfTheirSubtype_data();
    void attachmentsWithoutAMemberOfTheirSubtype();
    void longListGrowsTheGrid();

private:
    // The account that issued the asset of that name.
    QString issuerOf(const QString &assetName) const;
    QJsonObject transaction(const QString &id) const;

    MarketViewsFixture f;
    QString m_trader;
};

void TestTransactions::init()
{
    QVERIFY(f.start(QStringLiteral(ZENTRAVO_GUI_SEEDS "/trader.json")));
    m_trader = issuerOf(u"TRADERX"_s);
    QVERIFY(!m_trader.isEmpty());
    f.data().Account = m_trader;
    f.node->clearRecord();
}

void TestTransactions::cleanup()
{
    f.stop();
}

QString TestTransactions::issuerOf(const QString &assetName) const
{
    for (const QJsonValue &id : f.api(u"requestType=getAssetIds"_s)[u"assetIds"_s].toArray()) {
        const QJsonObject asset = f.api(u"requestType=getAsset&asset="_s + id.toString());
        if (asset[u"name"_s].toString() == assetName)
            return asset[u"account"_s].toString();
    }
    return {};
}

QJsonObject TestTransactions::transaction(const QString &id) const
{
    return f.api(u"requestType=getTransaction&transaction="_s + id);
}

void TestTransactions::subtypeTableAndBidcost()
{
    TStringGrid *grid = f.grid(u"sgridTransaction"_s);
    for (int row = 1; row <= 8; ++row)
        grid->SetCells(8, row, u"old"_s); // a cell the row's subtype does not write keeps this
    f.click(u"cmdTrans"_s);

    QCOMPARE(f.lbl1(), u"7 bidcost:=2100"_s);
    QCOMPARE(f.form().TransCount(), 7);
    const QList<QJsonObject> lists = f.node->recordedApiRequests(u"getAccountTransactionIds"_s);
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists[0][u"query"_s].toString(),
             u"requestType=getAccountTransactionIds&account="_s + m_trader + u"&timestamp=0"_s);
    const QStringList ids = f.column(u"sgridTransaction"_s, 0, 1, 7);
    QCOMPARE(f.sentParams(u"getTransaction"_s, u"transaction"_s), ids);
    QCOMPARE(grid->Cells(0, 8), QString());
    QVERIFY(f.app->seams.shown().isEmpty());
    // Memo1 shows the last lookup's URL.
    QCOMPARE(f.memo1(), f.node->baseUrl() + u"/nxt?requestType=getTransaction&transaction="_s + ids[6]);

    // What each row shows, by the subtype of its transaction ("-" a cell left as it was).
    QStringList seen;
    for (int row = 1; row <= 7; ++row) {
        const QJsonObject tx = transaction(ids[row - 1]);
        QCOMPARE(grid->Cells(1, row), tx[u"sender"_s].toString());
        QCOMPARE(grid->Cells(3, row), QString::number(tx[u"amount"_s].toInteger()));
        QCOMPARE(grid->Cells(4, row), QString::number(tx[u"fee"_s].toInteger()));
        QCOMPARE(grid->Cells(5, row), QString::number(tx[u"confirmations"_s].toInteger()));
        QCOMPARE(grid->Cells(6, row), tx[u"recipient"_s].toString());
        QString line = u"type %1 subtype %2:"_s.arg(tx[u"type"_s].toInteger()).arg(grid->Cells(2, row));
        for (int col = 7; col <= 9; ++col)
            line += u" "_s + (grid->Cells(col, row) == u"old"_s ? u"-"_s : grid->Cells(col, row));
        const QJsonObject attachment = tx[u"attachment"_s].toObject();
        if (attachment.contains(u"asset"_s))
            line.replace(attachment[u"asset"_s].toString(), u"ASSET"_s);
        if (attachment.contains(u"order"_s))
            line.replace(attachment[u"order"_s].toString(), u"ORDER"_s);
        seen << line;
    }
    seen.sort();
    QStringList expected{
        u"type 0 subtype 0:  - "_s,            // the genesis payment: no attachment
        u"type 2 subtype 0: 500 TRADERX "_s,   // issue: quantity, name
        u"type 2 subtype 2: 5 70 ASSET"_s,     // ask: quantity, price, asset
        u"type 2 subtype 2: 1 90 ASSET"_s,
        u"type 2 subtype 3: 10 150 ASSET"_s,   // bids: the same, and their cost
        u"type 2 subtype 3: 3 200 ASSET"_s,
        u"type 2 subtype 4: ORDER - "_s,       // ask cancel: the order under "quantity"
    };
    expected.sort();
    QCOMPARE(seen, expected);

    // A second click fetches no list (7 ids) and starts at nMin: row 1 has its sender.
    f.node->clearRecord();
    f.select(u"sgridTransaction"_s, 1);
    f.click(u"cmdTrans"_s);
    QCOMPARE(f.node->recordedApiRequests(u"getAccountTransactionIds"_s).size(), 0);
    QCOMPARE(f.node->recordedApiRequests(u"getTransaction"_s).size(), 7);
    QCOMPARE(f.lbl1(), u"7 bidcost:=2100"_s);
}

// Row nMax + 1 has an id and no sender, yet selecting it fetches nothing: the first row is then
// after the last. The bidcost text is added to what lbl1 showed.
void TestTransactions::rowsBeyondNMaxWaitForALargerSetting()
{
    f.data().nMax = 3;
    f.click(u"cmdTrans"_s);
    QCOMPARE(f.node->recordedApiRequests(u"getTransaction"_s).size(), 3);
    const QString first = f.lbl1();
    QVERIFY(first.startsWith(u"3 bidcost:="_s));

    f.node->clearRecord();
    f.select(u"sgridTransaction"_s, 4);
    f.click(u"cmdTrans"_s);
    QCOMPARE(f.node->recordedApiRequests(u"getTransaction"_s).size(), 0);
    QCOMPARE(f.lbl1(), first + u" bidcost:=0"_s);

    f.data().nMax = 1000;
    f.click(u"cmdTrans"_s);
    QCOMPARE(f.sentParams(u"getTransaction"_s, u"transaction"_s), f.column(u"sgridTransaction"_s, 0, 4, 7));
}

void TestTransactions::bidcostPastThirtyTwoBitsEndsTheCommand()
{
    f.data().Account = issuerOf(u"WHALEX"_s);
    f.node->clearRecord();
    f.click(u"cmdTrans"_s);
    QCOMPARE(f.form().TransCount(), 3);
    QCOMPARE(f.app->seams.errorTexts().size(), 1);
    QVERIFY2(f.app->seams.errorTexts()[0].contains(u"Range check error"_s), qPrintable(f.app->seams.errorTexts()[0]));
    QCOMPARE(f.lbl1(), u"3"_s); // the row in progress, no bidcost text
    QCOMPARE(f.grid(u"sgridTransaction"_s)->Cells(7, 3), u"1000000"_s);
}

// nMin 0 takes in the header row, whose empty id is looked up without a request; the node then
// stops while that message is open, so row 1's lookup fails and ends the command.
void TestTransactions::unusableRowsShowAMessageEach()
{
    f.data().nMin = 0;
    f.select(u"sgridTransaction"_s, 20); // no id there, so the lookups start at nMin
    const QList<CapturingSeams::Shown> shown = f.clickStoppingTheNode(u"cmdTrans"_s);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].text, u"error: js not assigned!"_s);
    QCOMPARE(shown[1].text, u"error: js not assigned!"_s);
    QCOMPARE(shown[2].kind, CapturingSeams::Kind::Error);
    QCOMPARE(f.lbl1(), u"1"_s);
    QCOMPARE(f.grid(u"sgridTransaction"_s)->Cells(1, 1), QString());
}

// Two rows looked up on a server that answers every lookup with the same transaction. An
// attachment member of the subtype that is missing leaves its cell empty and no message; one of
// another type costs the row (nothing written) and shows an error.
void TestTransactions::attachmentsWithoutAMemberOfTheirSubtype_data()
{
    QTest::addColumn<QByteArray>("transaction");
    QTest::addColumn<QStringList>("cells"); // columns 1 to 9 of both rows; "old" as the test left it
    QTest::addColumn<int>("errors");

    const QByteArray base = R"({"type":%1,"subtype":%2,"sender":"5","amount":0,"fee":1,"confirmations":2,)"
                            R"("recipient":"1739068987193023818","attachment":%3})";
    const auto tx = [&](int type, int subtype, const char *attachment) {
        return QByteArray(base).replace("%1", QByteArray::number(type)).replace("%2", QByteArray::number(subtype))
            .replace("%3", attachment);
    };
    const auto head = [](const QString &subtype) {
        return QStringList{u"5"_s, subtype, u"0"_s, u"1"_s, u"2"_s, u"1739068987193023818"_s};
    };
    QTest::newRow("alias assignment, no quantity")
        << tx(1, 1, R"({"alias":"a","uri":""})") << head(u"1"_s) + QStringList{{}, u"old"_s, u"old"_s} << 0;
    QTest::newRow("bid without price: no bidcost")
        << tx(2, 3, R"({"quantity":10,"asset":"9"})") << head(u"3"_s) + QStringList{u"10"_s, {}, u"9"_s} << 0;
    QTest::newRow("attachment not an object")
        << tx(2, 2, "[1]") << head(u"2"_s) + QStringList{u"old"_s, u"old"_s, u"old"_s} << 0;
    QTest::newRow("quantity as text: the row is not written")
        << tx(2, 2, R"({"quantity":"10","price":1,"asset":"9"})") << QStringList(6) + QStringList(3, u"old"_s) << 2;
}

void TestTransactions::attachmentsWithoutAMemberOfTheirSubtype()
{
    QFETCH(QByteArray, transaction);
    QFETCH(QStringList, cells);
    QFETCH(int, errors);
    f.data().nMax = 0;
    f.click(u"cmdTrans"_s);
    TStringGrid *grid = f.grid(u"sgridTransaction"_s);
    for (int row = 1; row <= 2; ++row) {
        for (int col = 7; col <= 9; ++col)
            grid->SetCells(col, row, u"old"_s);
    }
    CannedServer &canned = f.answerWith(transaction.toStdString());
    f.data().nMax = 2;
    f.select(u"sgridTransaction"_s, 20);
    f.click(u"cmdTrans"_s);
    QCOMPARE(canned.requests().size(), 2);
    QCOMPARE(f.app->seams.messageTexts(), QStringList());
    QCOMPARE(f.app->seams.errorTexts().size(), errors);
    if (errors > 0)
        QVERIFY(f.app->seams.errorTexts()[0].contains(u"quantity"_s));
    for (int row = 1; row <= 2; ++row) {
        QStringList shown;
        for (int col = 1; col <= 9; ++col)
            shown << grid->Cells(col, row);
        QCOMPARE(shown, cells);
    }
    QCOMPARE(f.lbl1(), u"2 bidcost:=0"_s);
}

void TestTransactions::longListGrowsTheGrid()
{
    f.node->admin(u"/admin/bulk?transactions=600&account="_s + m_trader);
    f.data().nMax = 0;
    f.click(u"cmdTrans"_s);
    QCOMPARE(f.form().TransCount(), 607);
    TStringGrid *grid = f.grid(u"sgridTransaction"_s);
    QVERIFY(grid->RowCount() >= 609);
    QVERIFY(!grid->Cells(0, 607).isEmpty());
    QCOMPARE(grid->Cells(0, 608), QString());
    QCOMPARE(f.lbl1(), u"607 bidcost:=0"_s);
}

QTEST_MAIN(TestTransactions)
#include "tst_transactions.moc"
