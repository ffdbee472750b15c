// The rules and record rows the market views decide and fill their grids by, without a display.
#include "node/error.h"
#include "node/recordrows.h"
#include "node/transactionrow.h"
#include "node/viewrules.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

// nlohmann::json::parse throws on malformed text, so a typo in a literal fails the test that calls
// this.
nlohmann::json parse(const char *text)
{
    return nlohmann::json::parse(text);
}

// Columns 7 to 9 of a row as one text: "-" for a cell that is not written.
QString attachmentCells(const TransactionRow &row)
{
    QStringList texts;
    // Each cell is optional, so value_or tells a cell never written ("-") from one written as
    // empty text (""); expected strings such as "10||9" rely on that difference.
    for (size_t col = 7; col <= 9; ++col)
        texts << row.cells[col].value_or(u"-"_s);
    return texts.join(u'|');
}

} // namespace

// Each slot ending in _data feeds rows to the slot of the same name without the suffix, and QtTest
// runs that slot once per row.
class TestViewRules : public QObject
{
    Q_OBJECT

private slots:
    void lookupStartRow_data();
    void lookupStartRow();
    void lookupLastRowAndListRows();
    void orderBookRowsToRepeat_data();
    void orderBookRowsToRepeat();
    void transactionRowBySubtype_data();
    void transactionRowBySubtype();
    void transactionRowBaseColumns();
    void bidcostTotal_data();
    void bidcostTotal();
    void bidcostLeavingTheRangeKeepsTheTotal();
    void recordRows();
    void unexpectedRecordsRaise_data();
    void unexpectedRecordsRaise();
};

void TestViewRules::lookupStartRow_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("nMin");
    QTest::addColumn<int>("start");

    // As these rows expect: a selected row with an id but no detail resumes at itself (1 gives 1).
    // A row with detail, or with no id, starts over at nMin, so nMin 0 gives the header row 0.
    QTest::newRow("id without details resumes there") << 1 << u"17"_s << QString() << 50 << 1;
    QTest::newRow("filled row starts at nMin") << 7 << u"17"_s << u"ZGOLD"_s << 3 << 3;
    QTest::newRow("empty row starts at nMin") << 7 << QString() << QString() << 3 << 3;
    QTest::newRow("nMin 0 takes the header row") << 2 << u"17"_s << u"x"_s << 0 << 0;
}

void TestViewRules::lookupStartRow()
{
    QFETCH(int, selected);
    QFETCH(QString, id);
    QFETCH(QString, detail);
    QFETCH(int, nMin);
    QFETCH(int, start);
    QCOMPARE(LookupStartRow(selected, id, detail, nMin), start);
}

void TestViewRules::lookupLastRowAndListRows()
{
    // LookupLastRow gives the smaller of its two arguments (120 and 10 give 10). RowsForIdList
    // adds two to the count (0 gives 2, 499 gives 501).
    QCOMPARE(LookupLastRow(120, 1000), 120);
    QCOMPARE(LookupLastRow(120, 10), 10);
    QCOMPARE(LookupLastRow(0, 1000), 0);
    QCOMPARE(RowsForIdList(0), 2);
    QCOMPARE(RowsForIdList(499), 501);
}

void TestViewRules::orderBookRowsToRepeat_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("quantity"); // of row count
    QTest::addColumn<int>("rows");

    // Rows to repeat are 0 when the list is empty and still holds its header text, or when its
    // last row has a quantity. Only an empty quantity in the last of 4 rows repeats all 4.
    QTest::newRow("no list yet: header cell, fetch") << 0 << u"Quantity"_s << 0;
    QTest::newRow("last row filled: fetch anew") << 4 << u"30"_s << 0;
    QTest::newRow("last row empty: repeat the lookups") << 4 << QString() << 4;
}

void TestViewRules::orderBookRowsToRepeat()
{
    QFETCH(int, count);
    QFETCH(QString, quantity);
    QFETCH(int, rows);
    QCOMPARE(OrderBookRowsToRepeat(count, quantity), rows);
}

void TestViewRules::transactionRowBySubtype_data()
{
    QTest::addColumn<QByteArray>("attachment");
    QTest::addColumn<double>("subtype");
    QTest::addColumn<QString>("cells"); // columns 7|8|9
    QTest::addColumn<bool>("bid");

    // Only full carries quantity 10 and price 150, the numbers the bid rows check. order serves
    // the cancel subtypes, which read just the order id.
    const QByteArray order = R"({"order":"77","quantity":1,"price":2,"asset":"9","name":"N"})";
    const QByteArray full = R"({"quantity":10,"price":150,"asset":"9","name":"ZGOLD","order":"77"})";
    QTest::newRow("0 issue: quantity, name") << full << 0.0 << u"10|ZGOLD|-"_s << false;
    QTest::newRow("1 transfer: quantity") << full << 1.0 << u"10|-|-"_s << false;
    QTest::newRow("2 ask: quantity, price, asset") << full << 2.0 << u"10|150|9"_s << false;
    QTest::newRow("3 bid: the same and bidcost") << full << 3.0 << u"10|150|9"_s << true;
    QTest::newRow("4 ask cancel: order") << order << 4.0 << u"77|-|-"_s << false;
    QTest::newRow("5 bid cancel: order") << order << 5.0 << u"77|-|-"_s << false;
    QTest::newRow("6: quantity") << full << 6.0 << u"10|-|-"_s << false;
    QTest::newRow("negative: quantity") << full << -1.0 << u"10|-|-"_s << false;
    // The subtype is a double that rounds half to even. 2.5 reads as ask 2, and 3.5 reads as
    // cancel 4, which is why that row fills only the order column.
    QTest::newRow("2.5 rounds to even 2") << full << 2.5 << u"10|150|9"_s << false;
    QTest::newRow("3.5 rounds to even 4") << order << 3.5 << u"77|-|-"_s << false;
    // With no attachment member, columns 7 to 9 stay unwritten and no bidcost is set, even for
    // subtype 3.
    QTest::newRow("no attachment: nothing") << QByteArray() << 3.0 << u"-|-|-"_s << false;
    // A member the subtype reads and the attachment lacks: an empty cell, no bidcost.
    QTest::newRow("1 alias assignment: no quantity") << QByteArray(R"({"alias":"a","uri":""})") << 1.0 << u"|-|-"_s
                                                     << false;
    QTest::newRow("0 issue without name") << QByteArray(R"({"quantity":10})") << 0.0 << u"10||-"_s << false;
    // A bidcost needs both quantity and price. Lacking either, the bid keeps its other cells but
    // bidQuantity stays empty.
    QTest::newRow("3 bid without price: no bidcost") << QByteArray(R"({"quantity":10,"asset":"9"})") << 3.0
                                                     << u"10||9"_s << false;
    QTest::newRow("3 bid without quantity: no bidcost") << QByteArray(R"({"price":150})") << 3.0 << u"|150|"_s
                                                        << false;
    QTest::newRow("4 cancel without order") << QByteArray("{}") << 4.0 << u"|-|-"_s << false;
    // An attachment that is not an object counts as none.
    QTest::newRow("attachment an array") << QByteArray("[]") << 2.0 << u"-|-|-"_s << false;
    QTest::newRow("attachment null") << QByteArray("null") << 3.0 << u"-|-|-"_s << false;
    QTest::newRow("attachment a string") << QByteArray(R"("x")") << 0.0 << u"-|-|-"_s << false;
}

void TestViewRules::transactionRowBySubtype()
{
    QFETCH(QByteArray, attachment);
    QFETCH(double, subtype);
    QFETCH(QString, cells);
    QFETCH(bool, bid);

    nlohmann::json transaction = parse(R"({"sender":"5","amount":0,"fee":1,"confirmations":3,"recipient":"1"})");
    transaction["subtype"] = subtype;
    // An empty byte array leaves the member out entirely. The "null" row below instead writes a
    // JSON null, and both must read as no attachment.
    if (!attachment.isEmpty())
        transaction["attachment"] = nlohmann::json::parse(attachment.toStdString());
    const TransactionRow row = ReadTransactionRow(transaction);
    QCOMPARE(attachmentCells(row), cells);
    // bidQuantity is set only for a subtype 3 row with quantity and price. The values 10 and 150
    // are those of full, the only attachment whose row expects a bid.
    QCOMPARE(row.bidQuantity.has_value(), bid);
    if (bid) {
        QCOMPARE(*row.bidQuantity, 10.0);
        QCOMPARE(*row.bidPrice, 150.0);
    }
}

void TestViewRules::transactionRowBaseColumns()
{
    // The record has no sender. The expected text shows columns 1 to 6 as sender, subtype, amount,
    // fee, confirmations and recipient, and the long recipient id stays digit for digit.
    const TransactionRow row = ReadTransactionRow(
        parse(R"({"subtype":3,"amount":0,"fee":1,"confirmations":1000000,"recipient":"1739068987193023818"})"));
    QStringList texts;
    for (size_t col = 1; col <= 6; ++col)
        texts << row.cells[col].value_or(u"-"_s);
    // An absent sender reads as empty text.
    QCOMPARE(texts.join(u'|'), u"|3|0|1|1000000|1739068987193023818"_s);
    // ReadTransactionRow leaves column 0 unwritten.
    QVERIFY(!row.cells[0]);
}

void TestViewRules::bidcostTotal_data()
{
    QTest::addColumn<QList<double>>("factors"); // quantity, price, quantity, price...
    QTest::addColumn<int>("total");

    // Factors come in quantity and price pairs: 10 × 150 + 3 × 200 = 1500 + 600 = 2100.
    QTest::newRow("10 x 150 + 3 x 200") << QList<double>{10, 150, 3, 200} << 2100;
    QTest::newRow("half rounds to even, down") << QList<double>{1, 0.5} << 0;
    QTest::newRow("half rounds to even, up") << QList<double>{1, 1.5} << 2;
    // Each Add rounds its own product, giving 2 + 2 = 4, not the 5 that rounding the sum 5.0 would
    // give.
    QTest::newRow("each step rounds: 2.5 then 2.5") << QList<double>{1, 2.5, 1, 2.5} << 4;
    QTest::newRow("largest 32-bit total") << QList<double>{1, 2147483647} << 2147483647;
    QTest::newRow("negative price") << QList<double>{2, -3} << -6;
}

void TestViewRules::bidcostTotal()
{
    QFETCH(QList<double>, factors);
    QFETCH(int, total);
    BidcostTotal bidcost;
    // The condition i + 1 < size drops a trailing odd factor instead of reading past the list.
    for (qsizetype i = 0; i + 1 < factors.size(); i += 2)
        bidcost.Add(factors[i], factors[i + 1]);
    QCOMPARE(bidcost.Total(), total);
}

void TestViewRules::bidcostLeavingTheRangeKeepsTheTotal()
{
    BidcostTotal bidcost;
    bidcost.Add(10, 150);
    // 1000000 × 3000 = 3e9 is past the 32-bit maximum, so Add throws ERangeError and leaves the
    // earlier total of 1500.
    QVERIFY_THROWS_EXCEPTION(ERangeError, bidcost.Add(1000000, 3000));
    QCOMPARE(bidcost.Total(), 1500);
    // 1500 − 2147485149 = −2147483649, one below the 32-bit minimum.
    QVERIFY_THROWS_EXCEPTION(ERangeError, bidcost.Add(1, -2147485149.0)); // one below the minimum
    QVERIFY_THROWS_EXCEPTION(ERangeError, bidcost.Add(1, std::nan("")));
    // 1500 − 2147485148 = −2147483648, exactly the minimum, which is accepted.
    bidcost.Add(1, -2147485148.0);
    QCOMPARE(bidcost.Total(), std::numeric_limits<qint32>::min());
}

void TestViewRules::recordRows()
{
    // The quantity number comes back as text ("1000000"), and the missing name becomes empty text,
    // not an error.
    const AssetRow asset = ReadAssetRow(parse(R"({"account":"5","quantity":1000000,"description":"d"})"));
    QCOMPARE(asset.name, QString()); // an absent name is empty text
    QCOMPARE(asset.quantity, u"1000000"_s);

    const OrderRow order = ReadOrderRow(parse(R"({"asset":"9","account":"5","quantity":30,"price":300})"));
    QCOMPARE(QStringList({order.asset, order.account, order.quantity, order.price}),
             QStringList({u"9"_s, u"5"_s, u"30"_s, u"300"_s}));

    // The price arrives as text and is kept as given ("2.5") beside its value 2.5. The quantity
    // 1e16 is shown as "1E16", and the absent bidAccount reads as empty.
    const QList<TradeRow> trades = ReadTradeRows(parse(
        R"({"trades":[{"timestamp":8338800,"price":"2.5","quantity":1e16,"bidOrderId":"1","askOrderId":"2"}]})"));
    QCOMPARE(trades.size(), 1);
    QCOMPARE(trades[0].timestamp, u"8338800"_s);
    QCOMPARE(trades[0].price, u"2.5"_s);
    QCOMPARE(trades[0].priceValue, 2.5);
    QCOMPARE(trades[0].quantity, u"1E16"_s);
    QCOMPARE(trades[0].timestampValue, 8338800.0);
    QVERIFY(trades[0].bidAccount.isEmpty());
}

void TestViewRules::unexpectedRecordsRaise_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("record");

    // Unlike a missing attachment member, which only leaves an empty cell, a missing required
    // member or a member of the wrong JSON type throws EJsonError. Price as text is accepted
    // above, but true is not.
    QTest::newRow("asset without account") << u"asset"_s << QByteArray(R"({"name":"A","quantity":1})");
    QTest::newRow("asset quantity as text") << u"asset"_s << QByteArray(R"({"account":"5","quantity":"1"})");
    QTest::newRow("order without price") << u"order"_s << QByteArray(R"({"account":"5","quantity":1})");
    QTest::newRow("trades missing") << u"trades"_s << QByteArray(R"({"error":"x"})");
    QTest::newRow("trade not an object") << u"trades"_s << QByteArray(R"({"trades":[1]})");
    QTest::newRow("trade price true") << u"trades"_s
                                      << QByteArray(R"({"trades":[{"timestamp":1,"price":true,"quantity":1,)"
                                                    R"("bidOrderId":"1","askOrderId":"2"}]})");
    QTest::newRow("transaction without recipient")
        << u"transaction"_s << QByteArray(R"({"subtype":0,"amount":0,"fee":1,"confirmations":1})");
    QTest::newRow("attachment quantity as text")
        << u"transaction"_s
        << QByteArray(R"({"subtype":2,"amount":0,"fee":1,"confirmations":1,"recipient":"1",)"
                      R"("attachment":{"quantity":"10","price":1,"asset":"9"}})");
    QTest::newRow("attachment name as a number")
        << u"transaction"_s
        << QByteArray(R"({"subtype":0,"amount":0,"fee":1,"confirmations":1,"recipient":"1",)"
                      R"("attachment":{"quantity":10,"name":5}})");
}

void TestViewRules::unexpectedRecordsRaise()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, record);
    // The record is parsed before the check, so only the Read function's own throw is what
    // QVERIFY_THROWS_EXCEPTION examines.
    const nlohmann::json json = nlohmann::json::parse(record.toStdString());
    // Any kind other than asset, order or trades goes to ReadTransactionRow.
    if (kind == u"asset"_s)
        QVERIFY_THROWS_EXCEPTION(EJsonError, ReadAssetRow(json));
    else if (kind == u"order"_s)
        QVERIFY_THROWS_EXCEPTION(EJsonError, ReadOrderRow(json));
    else if (kind == u"trades"_s)
        QVERIFY_THROWS_EXCEPTION(EJsonError, ReadTradeRows(json));
    else
        QVERIFY_THROWS_EXCEPTION(EJsonError, ReadTransactionRow(json));
}

// QTEST_MAIN builds an application object and runs each private slot, once per data row where a
// _data slot exists.
QTEST_MAIN(TestViewRules)
#include "tst_viewrules.moc"
