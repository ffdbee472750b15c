#include "views/tradeChart.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <QDateTime>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QColor kPriceColor(0, 90, 180);
const QColor kQuantityColor(220, 120, 0);

qreal TradeTimeMs(const TradePoint &trade)
{
    return qreal(kNxtEpochUtcSeconds + trade.timestamp) * 1000;
}

QChart *NewChart()
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

QChartView *NewView(QChart *chart, const QString &name)
{
    auto *view = new QChartView(chart);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

QDateTimeAxis *NewTimeAxis(QChart *chart)
{
    auto *axis = new QDateTimeAxis;
    axis->setFormat(u"yyyy-MM-dd HH:mm"_s);
    axis->setTitleText(u"time (UTC)"_s);
    chart->addAxis(axis, Qt::AlignBottom);
    return axis;
}

QValueAxis *NewValueAxis(QChart *chart, const QString &title)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(u"%.0f"_s);
    chart->addAxis(axis, Qt::AlignLeft);
    return axis;
}

template <typename Series>
void Attach(QChart *chart, Series *series, QAbstractAxis *x, QAbstractAxis *y)
{
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// A range with room around the values, never empty, so single trades stay inside the frame.
std::pair<qreal, qreal> Padded(qreal low, qreal high, qreal minimumSpan)
{
    const qreal pad = std::max((high - low) * 0.05, minimumSpan / 2);
    return {low - pad, high + pad};
}

} // namespace

TTradeChart::TTradeChart(QWidget *parent)
    : QWidget(parent),
      m_priceChart(NewChart()),
      m_quantityChart(NewChart()),
      m_priceView(NewView(m_priceChart, u"chartPrice"_s)),
      m_quantityView(NewView(m_quantityChart, u"chartQuantity"_s)),
      m_priceLine(new QLineSeries),
      m_pricePoints(new QScatterSeries),
      m_quantityBars(new QLineSeries),
      m_priceTime(NewTimeAxis(m_priceChart)),
      m_quantityTime(NewTimeAxis(m_quantityChart)),
      m_priceAxis(NewValueAxis(m_priceChart, u"price (NXT cents per unit)"_s)),
      m_quantityAxis(NewValueAxis(m_quantityChart, u"quantity (units)"_s)),
      m_noTrades(new QLabel(u"No trades"_s))
{
    m_priceView->setAccessibleName(u"Trade prices"_s);
    m_quantityView->setAccessibleName(u"Traded quantities"_s);
    m_noTrades->setObjectName(u"lblNoTrades"_s);
    m_noTrades->setAlignment(Qt::AlignCenter);

    m_priceLine->setPen(QPen(kPriceColor, 2));
    m_pricePoints->setColor(kPriceColor);
    m_pricePoints->setBorderColor(kPriceColor);
    m_pricePoints->setMarkerSize(9);
    // A bar per trade: up from zero to its quantity and back down, on the shared time axis.
    m_quantityBars->setPen(QPen(kQuantityColor, 5, Qt::SolidLine, Qt::FlatCap));
    Attach(m_priceChart, m_priceLine, m_priceTime, m_priceAxis);
    Attach(m_priceChart, m_pricePoints, m_priceTime, m_priceAxis);
    Attach(m_quantityChart, m_quantityBars, m_quantityTime, m_quantityAxis);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_noTrades);
    layout->addWidget(m_priceView, 3);
    layout->addWidget(m_quantityView, 2);
    ShowTrades({});
}

void TTradeChart::ShowTrades(const TradeSeries &series)
{
    QList<TradePoint> trades = series.trades;
    std::stable_sort(trades.begin(), trades.end(),
                     [](const TradePoint &a, const TradePoint &b) { return a.timestamp < b.timestamp; });
    const bool empty = trades.isEmpty();
    m_noTrades->setVisible(empty);
    m_priceView->setVisible(!empty);
    m_quantityView->setVisible(!empty);
    m_priceChart->setTitle(series.assetName);

    QList<QPointF> prices;
    QList<QPointF> bars;
    for (const TradePoint &trade : trades) {
        const qreal time = TradeTimeMs(trade);
        prices.append({time, trade.price});
        bars.append({{time, 0}, {time, trade.quantity}, {time, 0}});
    }
    m_priceLine->replace(prices);
    m_pricePoints->replace(prices);
    m_quantityBars->replace(bars);
    if (empty)
        return;

    const auto [firstTime, lastTime] = Padded(TradeTimeMs(trades.front()), TradeTimeMs(trades.back()), 3600 * 1000);
    for (QDateTimeAxis *axis : {m_priceTime, m_quantityTime})
        axis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(firstTime), Qt::UTC),
                       QDateTime::fromMSecsSinceEpoch(qint64(lastTime), Qt::UTC));
    const auto [lowPrice, highPrice] = std::minmax_element(
        trades.cbegin(), trades.cend(), [](const TradePoint &a, const TradePoint &b) { return a.price < b.price; });
    const auto [priceMin, priceMax] = Padded(lowPrice->price, highPrice->price, 2);
    m_priceAxis->setRange(std::max<qreal>(0, priceMin), priceMax);
    const auto most = std::max_element(trades.cbegin(), trades.cend(), [](const TradePoint &a, const TradePoint &b) {
        return a.quantity < b.quantity;
    });
    m_quantityAxis->setRange(0, most->quantity * 1.1 + 1);
}

QPoint TTradeChart::PricePointPosition(const TradePoint &trade) const
{
    const QPointF scene = m_priceChart->mapToPosition(QPointF(TradeTimeMs(trade), trade.price), m_pricePoints);
    return m_priceView->mapTo(this, m_priceView->mapFromScene(scene));
}

int TTradeChart::TradeCount() const
{
    return int(m_pricePoints->count());
}
