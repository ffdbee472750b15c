// The trades chart as a user sees it: the tab is rendered and saved as a picture, and the price
// points must be drawn where the trades' prices and times put them.
#include "views/tradeChart.h"

#include <QLabel>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QColor kPriceColor(0, 90, 180);

bool IsPriceColor(QRgb pixel)
{
    const QColor color(pixel);
    return qAbs(color.red() - kPriceColor.red()) < 40 && qAbs(color.green() - kPriceColor.green()) < 40
        && qAbs(color.blue() - kPriceColor.blue()) < 40;
}

// Whether the price colour is drawn within radius pixels of position.
bool PriceDrawnNear(const QImage &image, QPoint position, int radius)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = position + QPoint(dx, dy);
            if (image.rect().contains(p) && IsPriceColor(image.pixel(p)))
                return true;
        }
    return false;
}

} // namespace

class TestTradeChart : public QObject
{
    Q_OBJECT

private slots:
    void pricePointsAreDrawnWhereTheTradesPutThem();
    void anAssetWithoutTradesShowsNoTrades();
};

void TestTradeChart::pricePointsAreDrawnWhereTheTradesPutThem()
{
    TTradeChart chart;
    chart.resize(900, 560);
    const TradeSeries series{u"GOLD"_s, {{1000, 150, 10}, {5000, 200, 3}, {3000, 120, 7}}};
    chart.ShowTrades(series);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));

    const QImage image = chart.grab().toImage();
    QTemporaryDir dir;
    QVERIFY(image.save(dir.filePath(u"chart.png"_s)));
    QVERIFY(!chart.findChild<QLabel *>(u"lblNoTrades"_s)->isVisible());

    QList<QPoint> positions;
    for (const TradePoint &trade : series.trades) {
        const QPoint position = chart.PricePointPosition(trade);
        QVERIFY2(image.rect().contains(position), qPrintable(u"trade at %1 is off the picture"_s.arg(trade.timestamp)));
        QVERIFY2(PriceDrawnNear(image, position, 2), qPrintable(u"no point for the trade at %1"_s.arg(trade.timestamp)));
        positions.append(position);
    }
    // Higher prices stand higher, later trades further right.
    QVERIFY(positions[1].y() < positions[0].y() && positions[0].y() < positions[2].y());
    QVERIFY(positions[0].x() < positions[2].x() && positions[2].x() < positions[1].x());
    // Nothing is drawn in the price colour far from every trade: below the lowest price at the
    // first trade's time, there is only background.
    QVERIFY(!PriceDrawnNear(image, chart.PricePointPosition({1000, 60, 0}), 2));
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
}

QTEST_MAIN(TestTradeChart)
#include "tst_tradechart.moc"
