// The order books of the selected asset and order cancel against the simulated node's demo seed.
#include "demoids.h"
#include "marketviews.h"

using namespace Qt::StringLiterals;

class TestOrderBooks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refreshBothSides();
    void completedRefreshFetchesTheListAnew();
    void stoppedRefreshRepeatsTheLookups();
    void anotherAssetClearsBothBooks();
    void cancelThenShorterList();
    void cancelOutcomes_data();
    void cancelOutcomes();
    void failedOrUnexpectedListKeepsTheBook_data();
    void failedOrUnexpectedListKeepsTheBook();
    void lastAssetRowOnlyAfterNormalEnd();
    void focusFlagFollowsRealClicks();

private:
    // Lists the demo assets (ids only) and selects the row of asset.
    int selectAsset(const char *asset);
    QStringList row(const QString &gridName, int r) const;

    MarketViewsFixture f;
};

void TestOrderBooks::init()
{
    QVERIFY(f.startWithListedDemoAssets());
}

void TestOrderBooks::cleanup()
{
    f.stop();
}

int TestOrderBooks::selectAsset(const char *asset)
{
    const int r = f.rowOf(u"sGrid"_s, latin(asset));
    if (r > 0)
        f.select(u"sGrid"_s, r);
    return r;
}

QStringList TestOrderBooks::row(const QString &gridName, int r) const
{
    QStringList cells;
    for (int col = 0; col < 5; ++col)
        cells << f.grid(gridName)->Cells(col, r);
    return cells;
}

void TestOrderBooks::refreshBothSides()
{
    const int zgold = selectAsset(demo::zgold);
    QVERIFY(zgold > 0);
    f.grid(u"sGridAsk"_s)->SetCells(0, 3, u"stale"_s);
    f.grid(u"sGridAsk"_s)->SetCells(1, 3, u"kept"_s);
    f.click(u"btnGetAsk"_s);

    const QList<QJsonObject> lists = f.node->recordedApiRequests(u"getAskOrderIds"_s);
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists[0][u"query"_s].toString(),
             u"requestType=getAskOrderIds&asset="_s + latin(demo::zgold) + u"&timestamp=0"_s);
    QCOMPARE(f.sentParams(u"getAskOrder"_s, u"order"_s),
             QStringList({latin(demo::zgoldAliceAsk), latin(demo::zgoldDaveAsk)}));
    QCOMPARE(row(u"sGridAsk"_s, 1),
             QStringList({latin(demo::zgoldAliceAsk), latin(demo::zgold), latin(demo::alice), u"30"_s, u"300"_s}));
    QCOMPARE(row(u"sGridAsk"_s, 2),
             QStringList({latin(demo::zgoldDaveAsk), latin(demo::zgold), latin(demo::dave), u"200"_s, u"400"_s}));
    QCOMPARE(row(u"sGridAsk"_s, 3), QStringList({QString(), u"kept"_s, QString(), QString(), QString()}));
    QCOMPARE(f.form().AskCount(), 2);
    QCOMPARE(f.lbl1(), QString());
    QCOMPARE(f.form().LastAssetRow(), zgold);

    // The same asset: the ask book stays while the bid side is refreshed.
    f.click(u"btnBid"_s);
    QCOMPARE(row(u"sGridBid"_s, 1),
             QStringList({latin(demo::zgoldCarolBid), latin(demo::zgold), latin(demo::carol), u"20"_s, u"200"_s}));
    QCOMPARE(row(u"sGridBid"_s, 2),
             QStringList({latin(demo::zgoldDaveBid), latin(demo::zgold), latin(demo::dave), u"40"_s, u"180"_s}));
    QCOMPARE(f.form().BidCount(), 2);
    QCOMPARE(f.grid(u"sGridAsk"_s)->Cells(0, 1), latin(demo::zgoldAliceAsk));
    QVERIFY(f.app->seams.shown().isEmpty());
}

void TestOrderBooks::completedRefreshFetchesTheListAnew()
{
    selectAsset(demo::zgold);
    f.click(u"btnGetAsk"_s);
    f.click(u"btnGetAsk"_s);
    QCOMPARE(f.node->recordedApiRequests(u"getAskOrderIds"_s).size(), 2);
    QCOMPARE(f.node->recordedApiRequests(u"getAskOrder"_s).size(), 4);
}

// An empty quantity in the last listed row is what a refresh that stopped early leaves: the next
// refresh repeats the lookups over the ids in the grid and fetches no list.
void TestOrderBooks::stoppedRefreshRepeatsTheLookups()
{
    selectAsset(demo::zgold);
    f.click(u"btnGetAsk"_s);
    f.grid(u"sGridAsk"_s)->SetCells(3, 2, QString());
    f.node->clearRecord();
    f.click(u"btnGetAsk"_s);
    QCOMPARE(f.node->recordedApiRequests(u"getAskOrderIds"_s).size(), 0);
    QCOMPARE(f.node->recordedApiRequests(u"getAskOrder"_s).size(), 2);
    QCOMPARE(f.grid(u"sGridAsk"_s)->Cells(3, 2), u"200"_s);
}

void TestOrderBooks::anotherAssetClearsBothBooks()
{
    selectAsset(demo::zgold);
    f.click(u"btnGetAsk"_s);
    f.click(u"btnBid"_s);

    const int zcopper = selectAsset(demo::zcopper);
    f.click(u"btnBid"_s);
    QCOMPARE(row(u"sGridAsk"_s, 1), QStringList(5));
    QCOMPARE(row(u"sGridAsk"_s, 2), QStringList(5));
    QCOMPARE(f.form().AskCount(), 0);
    QCOMPARE(f.form().BidCount(), 1);
    QCOMPARE(f.grid(u"sGridBid"_s)->Cells(2, 1), latin(demo::carol));
    QCOMPARE(row(u"sGridBid"_s, 2), QStringList(5));
    QCOMPARE(f.form().LastAssetRow(), zcopper);

    // No asks at all: the count is 0, column 0 of row 1 is emptied, no lookup is made.
    f.grid(u"sGridAsk"_s)->SetCells(0, 1, u"old"_s);
    f.node->clearRecord();
    f.click(u"btnGetAsk"_s);
    QCOMPARE(f.form().AskCount(), 0);
    QCOMPARE(f.grid(u"sGridAsk"_s)->Cells(0, 1), QString());
    QCOMPARE(f.node->recordedApiRequests(u"getAskOrder"_s).size(), 0);
    QVERIFY(f.app->seams.shown().isEmpty());
}

// Alice cancels her ZGOLD ask: the request carries her phrase, Memo1 shows the node's reply. The
// next refresh lists one ask; the row after it loses only its id.
void TestOrderBooks::cancelThenShorterList()
{
    selectAsset(demo::zgold);
    f.click(u"btnGetAsk"_s);
    f.data().SecretPhrase = latin(demo::alicePhrase);
    f.select(u"sGridAsk"_s, 1);
    f.node->clearRecord();
    f.click(u"cmdCancelAskOrder"_s);

    QCOMPARE(f.app->seams.messageTexts(), QStringList{u"cancel succeed !"_s});
    const QList<QJsonObject> sent = f.node->recordedApiRequests(u"cancelAskOrder"_s);
    QCOMPARE(sent.size(), 1);
    const QJsonObject params = sent[0][u"params"_s].toObject();
    QCOMPARE(params[u"secretPhrase"_s].toString(), latin(demo::alicePhrase));
    QCOMPARE(params[u"order"_s].toString(), latin(demo::zgoldAliceAsk));
    QCOMPARE(params[u"fee"_s].toString(), u"1"_s);
    QCOMPARE(params[u"deadline"_s].toString(), u"1440"_s);
    QVERIFY(f.memo1().startsWith(u"{\"transaction\":\""_s));
    // The book is not refreshed by the cancel.
    QCOMPARE(f.grid(u"sGridAsk"_s)->Cells(0, 1), latin(demo::zgoldAliceAsk));

    f.click(u"btnGetAsk"_s);
    QCOMPARE(f.form().AskCount(), 1);
    QCOMPARE(row(u"sGridAsk"_s, 1),
             QStringList({latin(demo::zgoldDaveAsk), latin(demo::zgold), latin(demo::dave), u"200"_s, u"400"_s}));
    QCOMPARE(row(u"sGridAsk"_s, 2),
             QStringList({QString(), latin(demo::zgold), latin(demo::dave), u"200"_s, u"400"_s}));
}

void TestOrderBooks::cancelOutcomes_data()
{
    QTest::addColumn<QString>("fault");     // armed for the cancel request, or empty
    QTest::addColumn<QString>("message");   // what the message box shows; "(object)": the reply object
    QTest::addColumn<bool>("failure");      // whether the general error handler follows

    QTest::newRow("empty row: the node refuses the order")
        << QString() << u"{\"errorDescription\":\"Incorrect \\\"order\\\"\",\"errorCode\":4}"_s << false;
    QTest::newRow("reply not JSON") << u"nonjson"_s << u"error: js not assigned!"_s << false;
    QTest::newRow("object without a transaction") << u"types"_s << u"(object)"_s << false;
    QTest::newRow("connection dropped") << u"close"_s << u"error: js not assigned!"_s << true;
}

// A cancel on an empty row of the bid book sends "order=" with nothing after it; whatever the
// outcome but success (a reply that holds the cancel's transaction), Memo1 keeps the URL, with
// the secret phrase masked.
void TestOrderBooks::cancelOutcomes()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, failure);

    f.data().SecretPhrase = u"my secret & phrase"_s;
    f.select(u"sGridBid"_s, 5);
    if (!fault.isEmpty())
        f.node->admin(u"/admin/fault?count=1&mode="_s + fault);
    f.click(u"cmdCancelBidOrder"_s);

    const QStringList messages = f.app->seams.messageTexts();
    if (message == u"(object)"_s) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(u"{\"assetIds\":7,"_s), qPrintable(messages[0]));
    } else {
        QCOMPARE(messages, QStringList{message});
    }
    QCOMPARE(f.app->seams.errorTexts().size(), failure ? 1 : 0);
    QCOMPARE(f.memo1(), f.node->baseUrl() + u"/nxt?requestType=cancelBidOrder&secretPhrase=***&order=&fee=1&deadline=1440"_s);
    const QJsonObject params = f.node->recordedApiRequests(u"cancelBidOrder"_s).value(0)[u"params"_s].toObject();
    QCOMPARE(params[u"secretPhrase"_s].toString(), u"my secret & phrase"_s);
    QCOMPARE(params[u"order"_s].toString(), QString());
    for (const CapturingSeams::Shown &shown : f.app->seams.shown())
        QVERIFY(!shown.text.contains(u"secret"_s));
}

void TestOrderBooks::failedOrUnexpectedListKeepsTheBook_data()
{
    QTest::addColumn<QString>("fault");      // armed for the list request
    QTest::addColumn<QString>("cannedReply"); // or a reply of a form the node never gives
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("errorPart");  // a piece of the general error handler's text, "" for none

    QTest::newRow("error reply") << u"marker"_s << QString() << QStringList{u"error: js not assigned!"_s}
                                 << QString();
    QTest::newRow("connection dropped") << u"close"_s << QString() << QStringList{u"error: js not assigned!"_s}
                                        << u"Empty reply"_s;
    QTest::newRow("list member missing") << QString() << u"{\"bidOrderIds\":[]}"_s << QStringList() << u"askOrderIds"_s;
    QTest::newRow("ids not strings") << QString() << u"{\"askOrderIds\":[1,2]}"_s << QStringList() << u"askOrderIds"_s;
}

// The list fails or cannot be read: the book and its count stay, and the asset row is not taken
// as refreshed, unless the refresh ended normally.
void TestOrderBooks::failedOrUnexpectedListKeepsTheBook()
{
    QFETCH(QString, fault);
    QFETCH(QString, cannedReply);
    QFETCH(QStringList, messages);
    QFETCH(QString, errorPart);

    selectAsset(demo::zgold);
    f.click(u"btnGetAsk"_s);
    const QStringList before = row(u"sGridAsk"_s, 1);

    if (!cannedReply.isEmpty()) {
        f.answerWith(cannedReply.toStdString());
    } else {
        f.node->admin(u"/admin/fault?count=1&mode="_s + fault);
    }
    f.grid(u"sGridAsk"_s)->SetCells(3, 2, u"stale quantity"_s);
    f.click(u"btnGetAsk"_s);

    QCOMPARE(f.app->seams.messageTexts(), messages);
    QCOMPARE(f.app->seams.errorTexts().size(), errorPart.isEmpty() ? 0 : 1);
    if (!errorPart.isEmpty())
        QVERIFY2(f.app->seams.errorTexts()[0].contains(errorPart), qPrintable(f.app->seams.errorTexts()[0]));
    QCOMPARE(row(u"sGridAsk"_s, 1), before);
    QCOMPARE(f.form().AskCount(), 2);
}

// nLastAssetRow follows the selected asset row only when a refresh ends normally (an error
// reply to the list is a normal end); a failed request leaves it.
void TestOrderBooks::lastAssetRowOnlyAfterNormalEnd()
{
    const int zgold = selectAsset(demo::zgold);
    f.click(u"btnGetAsk"_s);
    const int zcopper = selectAsset(demo::zcopper);
    f.node->admin(u"/admin/fault?count=1&mode=close"_s);
    f.click(u"btnBid"_s);
    QCOMPARE(f.form().LastAssetRow(), zgold);
    f.node->admin(u"/admin/fault?count=1&mode=marker"_s);
    f.click(u"btnBid"_s);
    QCOMPARE(f.form().LastAssetRow(), zcopper);
}

void TestOrderBooks::focusFlagFollowsRealClicks()
{
    QVERIFY(!f.form().AskFocused());
    f.select(u"sGridAsk"_s, 1);
    QVERIFY(f.form().AskFocused());
    f.select(u"sGridBid"_s, 1);
    QVERIFY(!f.form().AskFocused());
    f.select(u"sgridTrade"_s, 1);
    QVERIFY(f.form().AskFocused());
}

QTEST_MAIN(TestOrderBooks)
#include "tst_orderbooks.moc"
