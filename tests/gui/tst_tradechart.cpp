// The trades chart as a user sees it: the chart is rendered to a picture, and its points, bars and
// axis labels must stand where the trades put them, whole and apart.
#include "charttexts.h"
#include "views/tradeChart.h"

#include <QGraphicsTextItem>
#include <QLabel>
#include <QTabWidget>
#include <QtCharts/QChartView>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QColor kPriceColor(0, 90, 180);
const QColor kQuantityColor(220, 120, 0);

bool IsColor(QRgb pixel, const QColor &wanted)
{
    const QColor color(pixel);
    return qAbs(color.red() - wanted.red()) < 40 && qAbs(color.green() - wanted.green()) < 40
        && qAbs(color.blue() - wanted.blue()) < 40;
}

// Whether the price colour is drawn within radius pixels of position.
bool PriceDrawnNear(const QImage &image, QPoint position, int radius)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = position + QPoint(dx, dy);
            if (image.rect().contains(p) && IsColor(image.pixel(p), kPriceColor))
                return true;
        }
    return false;
}

// The rows of the bar colour in column x of the picture, as drawn: first and last.
std::pair<int, int> BarRowsAt(const QImage &image, int x)
{
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (IsColor(image.pixel(x, y), kQuantityColor)) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    return {top, bottom};
}

// n trades a minute apart, prices and quantities rising from the given ones.
QList<TradePoint> Trades(int n, double firstPrice, double firstQuantity)
{
    QList<TradePoint> trades;
    for (int i = 0; i < n; ++i)
        trades.append({8337600 + 60 * i, firstPrice + i, firstQuantity + i});
    return trades;
}

QStringList TradeTimes(const QList<TradePoint> &trades)
{
    QStringList times;
    for (const TradePoint &trade : trades)
        times.append(TradeTimeText(trade));
    return times;
}

QImage Shown(TTradeChart &chart)
{
    chart.show();
    if (!QTest::qWaitForWindowExposed(&chart))
        return {};
    QCoreApplication::processEvents();
    return chart.grab().toImage();
}

} // namespace

class TestTradeChart : public QObject
{
    Q_OBJECT

private slots:
    void pricePointsStandWhereTheTradesPutThem();
    void quantitiesAreBarsOnTheirOwnScale();
    void tradesOfOneSecondStandApart();
    void axisLabelsAreWhole_data();
    void axisLabelsAreWhole();
    void anAssetWithoutTradesShowsNoTrades();
};

// Trades given out of time order take their places in time order; higher prices stand higher.
void TestTradeChart::pricePointsStandWhereTheTradesPutThem()
{
    TTradeChart chart;
    chart.resize(900, 560);
    chart.ShowTrades({u"GOLD"_s, {{1000, 150, 10}, {5000, 200, 3}, {3000, 120, 7}}});
    const QImage image = Shown(chart);
    QVERIFY(!chart.findChild<QLabel *>(u"lblNoTrades"_s)->isVisible());
    QCOMPARE(chart.TradeCount(), 3);

    const double prices[] = {150, 120, 200}; // by time
    QList<QPoint> positions;
    for (int place = 0; place < 3; ++place) {
        const QPoint position = chart.PricePointPosition(place);
        QVERIFY2(image.rect().contains(position), qPrintable(u"place %1 is off the picture"_s.arg(place)));
        QVERIFY2(PriceDrawnNear(image, position, 2), qPrintable(u"no point in place %1"_s.arg(place)));
        positions.append(position);
    }
    QVERIFY(positions[0].x() < positions[1].x() && positions[1].x() < positions[2].x());
    QVERIFY(positions[2].y() < positions[0].y() && positions[0].y() < positions[1].y());
    // The gap between points follows the prices: 30 cents down, then 80 up.
    const double perCent = double(positions[1].y() - positions[0].y()) / (prices[0] - prices[1]);
    QVERIFY(qAbs((positions[1].y() - positions[2].y()) - perCent * (prices[2] - prices[1])) <= 2);
    // Nothing is drawn in the price colour far below every point.
    const QPoint below(positions[1].x(), positions[1].y() + 60);
    QVERIFY(!PriceDrawnNear(image, below, 2));
}

// Each trade's bar stands on zero and is as tall as its quantity on the quantity scale, whatever
// the prices: prices near 10^11 leave bars of 1 to 4 units full height.
void TestTradeChart::quantitiesAreBarsOnTheirOwnScale()
{
    TTradeChart chart;
    chart.resize(900, 560);
    chart.ShowTrades({u"WIDE"_s, {{100, 1e11, 4}, {200, 1e11 - 7, 1}, {300, 1e11 - 3, 2}, {400, 1e11, 3}}});
    const QImage image = Shown(chart);
    const double quantities[] = {4, 1, 2, 3};

    const auto [tallestTop, foot] = BarRowsAt(image, chart.QuantityBarTop(0).x());
    const int tallest = foot - tallestTop;
    QVERIFY(qAbs(foot - chart.QuantityBarFoot(0).y()) <= 2);
    QVERIFY2(tallest > chart.findChild<QChartView *>(u"chartQuantity"_s)->height() / 2,
             qPrintable(u"the tallest bar is %1 pixels"_s.arg(tallest)));
    for (int place = 0; place < 4; ++place) {
        const QPoint top = chart.QuantityBarTop(place);
        const auto [drawnTop, drawnFoot] = BarRowsAt(image, top.x());
        QVERIFY2(qAbs(drawnTop - top.y()) <= 2,
                 qPrintable(u"place %1: bar from %2, expected %3"_s.arg(place).arg(drawnTop).arg(top.y())));
        QVERIFY(qAbs(drawnFoot - foot) <= 1);
        const double expected = tallest * quantities[place] / quantities[0];
        QVERIFY2(std::abs((drawnFoot - drawnTop) - expected) <= 3,
                 qPrintable(u"place %1: %2 pixels for %3 units"_s.arg(place).arg(drawnFoot - drawnTop).arg(quantities[place])));
    }
}

// One block matches several orders at once, so trades share a second: each keeps a place, a point
// and a bar of its own, in the node's order.
void TestTradeChart::tradesOfOneSecondStandApart()
{
    TTradeChart chart;
    chart.resize(900, 560);
    chart.ShowTrades({u"GOLD"_s, {{8338800, 5, 500}, {8338800, 7, 100}, {8338800, 7, 40}, {8339400, 7, 50}}});
    const QImage image = Shown(chart);

    int previousX = -1000;
    for (int place = 0; place < 4; ++place) {
        const QPoint point = chart.PricePointPosition(place);
        QVERIFY2(point.x() - previousX >= 20, qPrintable(u"place %1 is %2 pixels from the one before"_s
                                                             .arg(place)
                                                             .arg(point.x() - previousX)));
        previousX = point.x();
        QVERIFY(PriceDrawnNear(image, point, 2));
        QCOMPARE(chart.QuantityBarTop(place).x(), point.x());
        const auto [top, foot] = BarRowsAt(image, point.x());
        QVERIFY2(qAbs(top - chart.QuantityBarTop(place).y()) <= 2, qPrintable(u"no bar in place %1"_s.arg(place)));
    }
    // Same price, same second: the two points stand side by side, not on one another.
    QCOMPARE(chart.PricePointPosition(1).y(), chart.PricePointPosition(2).y());
}

void TestTradeChart::axisLabelsAreWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<TradePoint>>("before"); // drawn first
    QTest::addColumn<bool>("loadedHidden");        // both arrive while another tab is shown
    QTest::addColumn<QList<TradePoint>>("trades");
    QTest::addColumn<QStringList>("priceLabels"); // some labels the price axis must show whole

    // The demo's gold: prices of three digits, once cut to "3…" and "2…".
    const QList<TradePoint> gold{{8337600, 300, 10}, {8338200, 250, 20}, {8338800, 200, 30}};
    // The same steps between ticks as gold's, with wider labels.
    const QList<TradePoint> dearer{{8337600, 10000, 1000}, {8338200, 10050, 1010}, {8338800, 10100, 1020}};
    const QList<TradePoint> widest{{8337600, 1e11, 1e9}, {8338200, 99999999990, 999999999}};
    const QList<TradePoint> many = Trades(200, 1000, 1);
    for (const QSize size : {QSize(800, 600), QSize(1400, 900)}) {
        for (const bool hidden : {false, true}) {
            const char *how = hidden ? "loaded hidden" : "loaded shown";
            QTest::addRow("gold %dx%d %s", size.width(), size.height(), how)
                << size << QList<TradePoint>() << hidden << gold << QStringList{u"200"_s, u"300"_s};
            QTest::addRow("widest %dx%d %s", size.width(), size.height(), how)
                << size << QList<TradePoint>() << hidden << widest
                << QStringList{u"99999999990"_s, u"100000000000"_s};
            QTest::addRow("200 trades %dx%d %s", size.width(), size.height(), how)
                << size << QList<TradePoint>() << hidden << many << QStringList{u"1100"_s};
            QTest::addRow("dearer after gold %dx%d %s", size.width(), size.height(), how)
                << size << gold << hidden << dearer << QStringList{u"10000"_s, u"10100"_s};
        }
    }
}

// No label of the chart is shortened, at both window sizes, whether the trades arrive while the
// Chart tab is shown or while another tab is; the time labels stand apart and inside the chart.
void TestTradeChart::axisLabelsAreWhole()
{
    QFETCH(QSize, size);
    QFETCH(QList<TradePoint>, before);
    QFETCH(bool, loadedHidden);
    QFETCH(QList<TradePoint>, trades);
    QFETCH(QStringList, priceLabels);

    QTabWidget tabs;
    tabs.resize(size);
    tabs.addTab(new QLabel(u"grid"_s), u"TabSheet2"_s);
    auto *chart = new TTradeChart;
    tabs.addTab(chart, u"Chart"_s);
    tabs.setCurrentIndex(loadedHidden ? 0 : 1);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    chart->ShowTrades({u"GOLD"_s, before});
    QCoreApplication::processEvents();
    chart->ShowTrades({u"GOLD"_s, trades});
    QCoreApplication::processEvents();
    tabs.setCurrentIndex(1);
    QCoreApplication::processEvents();

    const QList<QGraphicsTextItem *> items = ShownTexts(*chart);
    const QStringList texts = TextsOf(items);
    for (const QString &text : texts)
        QVERIFY2(!text.contains(u"..."_s) && !text.contains(u'…'), qPrintable(texts.join(u" | "_s)));
    for (const QString &label : priceLabels)
        QVERIFY2(texts.contains(label), qPrintable(label + u" not in "_s + texts.join(u" | "_s)));
    QVERIFY(texts.contains(u"price (NXT cents)"_s));
    QVERIFY(texts.contains(u"quantity (units)"_s));

    // The time labels: each stands under its trade's place, inside the chart, apart from the others.
    QList<QRect> timeLabels;
    for (const QGraphicsTextItem *item : items) {
        const qsizetype place = TradeTimes(trades).indexOf(item->toPlainText());
        if (place < 0)
            continue;
        const QGraphicsView *view = item->scene()->views().value(0);
        const QRect onChart(view->mapTo(chart, view->mapFromScene(item->sceneBoundingRect().topLeft())),
                            item->sceneBoundingRect().size().toSize());
        QVERIFY2(QRect(QPoint(0, 0), chart->size()).contains(onChart), qPrintable(item->toPlainText()));
        QVERIFY2(qAbs(onChart.center().x() - chart->QuantityBarTop(int(place)).x()) <= 3,
                 qPrintable(item->toPlainText()));
        for (const QRect &other : std::as_const(timeLabels))
            QVERIFY2(!other.intersects(onChart), qPrintable(item->toPlainText()));
        timeLabels.append(onChart);
    }
    QVERIFY2(timeLabels.size() >= 2, qPrintable(texts.join(u" | "_s)));
}

void TestTradeChart::anAssetWithoutTradesShowsNoTrades()
{
    TTradeChart chart;
    chart.ShowTrades({u"GOLD"_s, {{1000, 150, 10}}});
    chart.ShowTrades({u"SILVER"_s, {}});
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const auto *label = chart.findChild<QLabel *>(u"lblNoTrades"_s);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), u"No trades"_s);
    QCOMPARE(chart.TradeCount(), 0);
}

QTEST_MAIN(TestTradeChart)
#include "tst_tradechart.moc"
