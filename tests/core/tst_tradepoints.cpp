// What the trades chart computes before it draws: the order of the trades, the ticks of its value
// axes and which places carry a time label.
#include "node/tradepoints.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// These helpers are tested without a chart: ordering, axis ticks and label placement are pure
// functions of their inputs.
class TestTradePoints : public QObject
{
    Q_OBJECT

private slots:
    void timeOrderKeepsTheNodesOrderWithinASecond();
    void wholeNumberTicks_data();
    void wholeNumberTicks();
    void timeLabelPlaces_data();
    void timeLabelPlaces();
};

void TestTradePoints::timeOrderKeepsTheNodesOrderWithinASecond()
{
    // The second field is the price. The first orders the trades in time: 0 shows as 12:00:00 and
    // 600 as 12:10:00.
    const QList<TradePoint> ordered = InTimeOrder({{600, 1, 1}, {0, 2, 1}, {600, 3, 1}, {0, 4, 1}, {600, 5, 1}});
    QList<double> prices;
    for (const TradePoint &trade : ordered)
        prices.append(trade.price);
    // The sort is stable. Prices 2 and 4 share a time and keep their input order, and so do 1, 3
    // and 5.
    QCOMPARE(prices, QList<double>({2, 4, 1, 3, 5}));
    QCOMPARE(TradeTimeText(ordered.first()), u"2013-11-24 12:00:00"_s);
    QCOMPARE(TradeTimeText(ordered.last()), u"2013-11-24 12:10:00"_s);
}

void TestTradePoints::wholeNumberTicks_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");

    // A single value is widened by one on each side, so the axis is never zero wide.
    QTest::newRow("one price") << 250.0 << 250.0 << 249.0 << 251.0 << 1.0;
    QTest::newRow("prices a cent apart") << 5.0 << 7.0 << 4.0 << 8.0 << 1.0;
    // 200..300 gets a step of 20, and the ends move one step outward to 180 and 320.
    QTest::newRow("the demo's gold") << 200.0 << 300.0 << 180.0 << 320.0 << 20.0;
    QTest::newRow("quantities from zero") << 0.0 << 500.0 << 0.0 << 600.0 << 100.0;
    // The minimum is held at zero, never a step below it, even though the values start at 1.
    QTest::newRow("never below zero") << 1.0 << 40.0 << 0.0 << 50.0 << 10.0;
    // Near 1e11 the ticks must still come out as exact whole numbers, with a step of 2.
    QTest::newRow("the widest price") << 99999999990.0 << 1e11 << 99999999988.0 << 100000000002.0 << 2.0;
    QTest::newRow("the widest quantity") << 0.0 << 1e9 << 0.0 << 1.2e9 << 2e8;
    // A NaN bound falls back to the range 0..1 with a step of 1.
    QTest::newRow("no number") << std::nan("") << 1.0 << 0.0 << 1.0 << 1.0;
}

void TestTradePoints::wholeNumberTicks()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);

    // Every row passes 5 as the third argument.
    const AxisTicks ticks = WholeNumberTicks(low, high, 5);
    QCOMPARE(ticks.min, min);
    QCOMPARE(ticks.max, max);
    QCOMPARE(ticks.step, step);
}

void TestTradePoints::timeLabelPlaces_data()
{
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<double>("slotWidth");
    QTest::addColumn<double>("labelWidth");
    QTest::addColumn<QList<int>>("places");

    const QStringList abcd{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("every place has room") << abcd << 200.0 << 150.0 << QList<int>{0, 1, 2, 3};
    // With labels as wide as a slot, only three of the four places get a label.
    QTest::newRow("one more label would not fit") << abcd << 100.0 << 100.0 << QList<int>{0, 1, 2};
    // Labels of 120 on slots of 100 would overlap their neighbours, so just index 1 is labelled.
    QTest::newRow("neighbours would touch") << abcd << 100.0 << 120.0 << QList<int>{1};
    QTest::newRow("the first would stick out left") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}
                                                    << 20.0 << 50.0 << QList<int>{1};
    // Places that repeat the previous time text get no label of their own, so only the first place
    // of each run, 0 and 3, is labelled.
    QTest::newRow("a second labelled once") << QStringList{u"a"_s, u"a"_s, u"a"_s, u"b"_s, u"b"_s}
                                            << 200.0 << 100.0 << QList<int>{0, 3};
    // A label three times the slot width fits nowhere, so no place is labelled.
    QTest::newRow("too narrow for any") << abcd << 10.0 << 30.0 << QList<int>{};
    QTest::newRow("no trades") << QStringList() << 0.0 << 100.0 << QList<int>{};
}

void TestTradePoints::timeLabelPlaces()
{
    QFETCH(QStringList, times);
    QFETCH(double, slotWidth);
    QFETCH(double, labelWidth);
    QFETCH(QList<int>, places);

    QCOMPARE(TimeLabelPlaces(times, slotWidth, labelWidth), places);
}

QTEST_APPLESS_MAIN(TestTradePoints)
#include "tst_tradepoints.moc"
