// The trades of the selected asset against the simulated node's demo seed (ZGOLD traded three
// times: bob's bid against two of alice's asks, carol's bid against dave's ask).
#include "demoids.h"
#include "views/tradeChart.h"
#include "marketviews.h"

#include <QCheckBox>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// QtTest calls init before each slot and cleanup after it, so each slot starts the fixture with
// the demo assets listed and stops it at the end; the fixture member f is what every helper and
// slot drives.
class TestTrades : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tradeAccounts_data();
    void tradeAccounts();
    void shorterListEmptiesTheRowsOfTheLongerOne();
    void errorReplyShowsTheUrlAndTheReply();
    void failedOrUnreadableReplies_data();
    void failedOrUnreadableReplies();
    void longListGrowsTheGrid();
    void chartFollowsTheTradeList();

private:
    // QVERIFY inside a helper returns only from the helper, so the calling slot keeps running
    // after a failed lookup, though QtTest has already recorded the failure.
    void selectAsset(const char *asset);
    void setTradeAccount(bool checked);

    MarketViewsFixture f;
};

void TestTrades::init()
{
    QVERIFY(f.startWithListedDemoAssets());
}

void TestTrades::cleanup()
{
    f.stop();
}

void TestTrades::selectAsset(const char *asset)
{
    const int row = f.rowOf(u"sGrid"_s, latin(asset));
    // A row of 0 is refused as well as a missing one, so only rows from 1 down can be selected.
    QVERIFY(row > 0);
    f.select(u"sGrid"_s, row);
}

// A click toggles the box, so it is clicked only when its state differs; the final compare
// confirms the click took effect.
void TestTrades::setTradeAccount(bool checked)
{
    auto *box = f.app->find<QCheckBox>(u"chkTradeAccount"_s);
    if (box->isChecked() != checked)
        f.click(u"chkTradeAccount"_s);
    QCOMPARE(box->isChecked(), checked);
}

void TestTrades::tradeAccounts_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("chkTradeAccount off") << false;
    QTest::newRow("chkTradeAccount on") << true;
}

void TestTrades::tradeAccounts()
{
    QFETCH(bool, checked);
    selectAsset(demo::zgold);
    setTradeAccount(checked);
    TStringGrid *grid = f.grid(u"sgridTrade"_s);
    // Stale text is planted in row 1's bid-account column and in row 4, one row past the three
    // trades, so the listing must overwrite or empty it.
    grid->SetCells(5, 1, u"earlier account"_s);
    grid->SetCells(0, 4, u"earlier trade"_s);
    grid->SetCells(6, 4, u"earlier account"_s);
    QSignalSpy loaded(&f.form(), &TForm1::tradesLoaded);
    f.click(u"cmdTrade"_s);

    // The node's own reply to the same query is the reference each grid row and chart row is
    // compared against, in the node's order.
    const QJsonObject reply = f.api(u"requestType=getTrades&asset="_s + latin(demo::zgold));
    const QJsonArray trades = reply[u"trades"_s].toArray();
    QCOMPARE(trades.size(), 3);
    const QList<TradeRow> &loaded_ = f.form().LoadedTrades();
    QCOMPARE(loaded_.size(), 3);
    QCOMPARE(loaded.count(), 1);
    for (int row = 1; row <= 3; ++row) {
        const QJsonObject trade = trades[row - 1].toObject();
        // The five expected columns are timestamp, price and quantity as integer text, then the
        // bid and ask order ids.
        const QStringList expected{QString::number(trade[u"timestamp"_s].toInteger()),
                                   QString::number(trade[u"price"_s].toInteger()),
                                   QString::number(trade[u"quantity"_s].toInteger()),
                                   trade[u"bidOrderId"_s].toString(), trade[u"askOrderId"_s].toString()};
        QCOMPARE(f.column(u"sgridTrade"_s, 0, row, row) + f.column(u"sgridTrade"_s, 1, row, row)
                     + f.column(u"sgridTrade"_s, 2, row, row) + f.column(u"sgridTrade"_s, 3, row, row)
                     + f.column(u"sgridTrade"_s, 4, row, row),
                 expected);
        const TradeRow &chartRow = loaded_[row - 1];
        QCOMPARE(QStringList({chartRow.timestamp, chartRow.price, chartRow.quantity, chartRow.bidOrderId,
                              chartRow.askOrderId}),
                 expected);
        // Besides the text, the chart row carries the price as a number, which must equal the
        // reply's price read as a double.
        QCOMPARE(chartRow.priceValue, trade[u"price"_s].toDouble());
        // The chart's accounts are those looked up for this listing only.
        QCOMPARE(chartRow.bidAccount, checked ? grid->Cells(5, row) : QString());
        QCOMPARE(chartRow.askAccount, checked ? grid->Cells(6, row) : QString());
    }
    // Row 4, past the last trade, is emptied in column 0 and in the ask-account column.
    QCOMPARE(f.column(u"sgridTrade"_s, 0, 4, 4), QStringList{QString()});
    QCOMPARE(grid->Cells(6, 4), QString());

    QStringList bidders, askers;
    for (int row = 1; row <= 3; ++row) {
        bidders << grid->Cells(5, row);
        askers << grid->Cells(6, row);
    }
    if (checked) {
        // The senders of the orders' transactions: the bidding and the asking accounts.
        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        QCOMPARE(sorted(bidders), sorted({latin(demo::bob), latin(demo::bob), latin(demo::carol)}));
        QCOMPARE(sorted(askers), sorted({latin(demo::alice), latin(demo::alice), latin(demo::dave)}));
        // Six lookups: with three trades of two orders each, every order's transaction is looked
        // up once.
        QCOMPARE(f.node->recordedApiRequests(u"getTransaction"_s).size(), 6);
        // Each lookup showed its URL: the last one stays.
        QCOMPARE(f.memo1(), f.node->baseUrl() + u"/nxt?requestType=getTransaction&transaction="_s
                                + grid->Cells(4, 3));
    } else {
        // Rows written without accounts hold none, not those of an earlier listing.
        QCOMPARE(bidders, QStringList(3));
        QCOMPARE(f.node->recordedApiRequests(u"getTransaction"_s).size(), 0);
        // With no lookups made, Memo1 holds the raw body of the getTrades reply.
        QCOMPARE(f.memo1(), QString::fromUtf8(f.node->api(u"requestType=getTrades&asset="_s + latin(demo::zgold))));
    }
    QVERIFY(f.app->seams.shown().isEmpty());
}

// A shorter list empties every row the longer one filled past it, in all seven columns; a row no
// listing filled keeps its text.
void TestTrades::shorterListEmptiesTheRowsOfTheLongerOne()
{
    TStringGrid *grid = f.grid(u"sgridTrade"_s);
    // Row 5 is beyond every listing in this slot, so its typed text must survive all three.
    grid->SetCells(0, 5, u"typed"_s);
    setTradeAccount(true);
    selectAsset(demo::zgold); // three trades, with their accounts
    f.click(u"cmdTrade"_s);
    QVERIFY(!grid->Cells(6, 3).isEmpty());

    setTradeAccount(false);
    selectAsset(demo::zsilver); // one trade
    f.click(u"cmdTrade"_s);
    QVERIFY(!grid->Cells(0, 1).isEmpty());
    // The second listing runs with accounts off, so row 1 loses the account the first listing
    // wrote there.
    QCOMPARE(grid->Cells(5, 1), QString());
    // Rows 2 to 4 held the three-trade listing's data or its emptied row; all seven columns must
    // now be blank.
    for (int row = 2; row <= 4; ++row) {
        for (int col = 0; col < 7; ++col)
            QCOMPARE(grid->Cells(col, row), QString());
    }
    QCOMPARE(grid->Cells(0, 5), u"typed"_s);

    // ZOIL never traded: no data row, row 1 emptied (the node adds its "error" member).
    selectAsset(demo::zoil);
    f.click(u"cmdTrade"_s);
    // Rows 1 to 4 come back empty while row 5 keeps "typed", and the form holds no loaded trades.
    QCOMPARE(f.column(u"sgridTrade"_s, 0, 1, 5), QStringList({{}, {}, {}, {}, u"typed"_s}));
    QCOMPARE(f.form().LoadedTrades().size(), 0);
    QVERIFY(f.app->seams.shown().isEmpty());
}

// The Chart tab draws what each listing loaded and asks the node for nothing itself.
void TestTrades::chartFollowsTheTradeList()
{
    auto *chart = f.app->find<TTradeChart>(u"chartTrades"_s);
    auto *noTrades = chart->findChild<QLabel *>(u"lblNoTrades"_s);
    setTradeAccount(false);

    selectAsset(demo::zgold);
    f.click(u"cmdTrade"_s);
    QCOMPARE(chart->TradeCount(), 3);
    QVERIFY(!noTrades->isVisibleTo(chart));
    // With accounts off, the one getTrades request is the only request the node saw; the chart
    // added none.
    QCOMPARE(f.node->recordedRequests().size(), 1);

    selectAsset(demo::zoil);
    f.click(u"cmdTrade"_s);
    QCOMPARE(chart->TradeCount(), 0);
    QVERIFY(noTrades->isVisibleTo(chart));
    QCOMPARE(noTrades->text(), u"No trades"_s);
    // The second listing adds exactly one more request, again none from the chart.
    QCOMPARE(f.node->recordedRequests().size(), 2);
}

// No asset in the selected row: the node refuses the empty asset.
void TestTrades::errorReplyShowsTheUrlAndTheReply()
{
    f.grid(u"sgridTrade"_s)->SetCells(0, 1, u"kept"_s);
    // Row 40 of sGrid holds no asset, so the request goes out with an empty asset value.
    f.select(u"sGrid"_s, 40);
    f.click(u"cmdTrade"_s);
    QCOMPARE(f.memo1(), f.node->baseUrl() + u"/nxt?requestType=getTrades&asset="_s);
    // The node's error body is shown verbatim as the only message.
    QCOMPARE(f.app->seams.messageTexts(),
             QStringList{u"{\"errorDescription\":\"Incorrect \\\"asset\\\"\",\"errorCode\":4}"_s});
    // On the error reply, the grid is left untouched.
    QCOMPARE(f.grid(u"sgridTrade"_s)->Cells(0, 1), u"kept"_s);
}

void TestTrades::failedOrUnreadableReplies_data()
{
    // Each row gives either a node fault mode or a canned body, then the expected Memo1 text, the
    // messages shown, and whether exactly one error is recorded.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cannedReply");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("failure");

    // A dropped connection leaves Memo1 empty, shows the message and records one error.
    QTest::newRow("dropped") << u"close"_s << QString() << QString()
                             << QStringList{u"error: js not assigned!"_s} << true;
    // A non-JSON body lands in Memo1 and shows the message, but records no error.
    QTest::newRow("not JSON") << u"nonjson"_s << QString()
                              << u"<html><body>Service temporarily unavailable</body></html>"_s
                              << QStringList{u"error: js not assigned!"_s} << false;
    QTest::newRow("JSON array") << u"array"_s << QString() << u"[1,2,3]"_s << QStringList() << true;
    // A reply without "trades", or with a trade missing members, shows no message but still
    // records one error.
    QTest::newRow("no trades member") << QString() << u"{\"trade\":[]}"_s << u"{\"trade\":[]}"_s << QStringList()
                                      << true;
    QTest::newRow("trade lacks a member")
        << QString() << u"{\"trades\":[{\"timestamp\":1}]}"_s << u"{\"trades\":[{\"timestamp\":1}]}"_s
        << QStringList() << true;
}

void TestTrades::failedOrUnreadableReplies()
{
    QFETCH(QString, fault);
    QFETCH(QString, cannedReply);
    QFETCH(QString, memo);
    QFETCH(QStringList, messages);
    QFETCH(bool, failure);

    selectAsset(demo::zgold);
    f.grid(u"sgridTrade"_s)->SetCells(0, 1, u"kept"_s);
    // A canned body takes precedence; otherwise the node is told to fault on its next single
    // request.
    if (!cannedReply.isEmpty()) {
        f.answerWith(cannedReply.toStdString());
    } else {
        f.node->admin(u"/admin/fault?count=1&mode="_s + fault);
    }
    QSignalSpy loaded(&f.form(), &TForm1::tradesLoaded);
    f.click(u"cmdTrade"_s);
    QCOMPARE(f.memo1(), memo);
    QCOMPARE(f.app->seams.messageTexts(), messages);
    QCOMPARE(f.app->seams.errorTexts().size(), failure ? 1 : 0);
    // On every failure, row 1 keeps its text and tradesLoaded is never emitted.
    QCOMPARE(f.grid(u"sgridTrade"_s)->Cells(0, 1), u"kept"_s);
    QCOMPARE(loaded.count(), 0);
}

// 600 trades do not fit 499 data rows: the grid grows and shows every one.
void TestTrades::longListGrowsTheGrid()
{
    // The reply is built by hand: 600 trades with timestamps 1 to 600, price 5, quantity 1 and
    // order ids b1/a1 through b600/a600.
    QString reply = u"{\"trades\":["_s;
    for (int i = 1; i <= 600; ++i) {
        reply += u"{\"timestamp\":%1,\"price\":5,\"quantity\":1,\"bidOrderId\":\"b%1\",\"askOrderId\":\"a%1\"}"_s.arg(i);
        reply += i < 600 ? u","_s : u"]}"_s;
    }
    f.answerWith(reply.toStdString());
    f.click(u"cmdTrade"_s);
    TStringGrid *grid = f.grid(u"sgridTrade"_s);
    QVERIFY(grid->RowCount() >= 602);
    // Rows start at 1, so row 600 must hold the last trade's timestamp and its ask order id.
    QCOMPARE(grid->Cells(0, 600), u"600"_s);
    QCOMPARE(grid->Cells(4, 600), u"a600"_s);
    QCOMPARE(f.form().LoadedTrades().size(), 600);
    QVERIFY(f.app->seams.shown().isEmpty());
}

QTEST_MAIN(TestTrades)
#include "tst_trades.moc"
