#pragma once

#include "node/tradepoints.h"

#include <QWidget>

class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The "Chart" tab: the price of the trades the trade list last loaded, as a line with points,
// and their quantities as bars below it on the same time axis. It draws what it is given and
// never asks the node for anything.
class TTradeChart final : public QWidget
{
    Q_OBJECT

public:
    explicit TTradeChart(QWidget *parent = nullptr);

    void ShowTrades(const TradeSeries &series);

    int TradeCount() const; // the trades drawn now

    // Where a trade's price point is drawn, in this widget's coordinates (for checks of the picture).
    QPoint PricePointPosition(const TradePoint &trade) const;

private:
    QChart *m_priceChart;
    QChart *m_quantityChart;
    QChartView *m_priceView;
    QChartView *m_quantityView;
    QLineSeries *m_priceLine;
    QScatterSeries *m_pricePoints;
    QLineSeries *m_quantityBars;
    QDateTimeAxis *m_priceTime;
    QDateTimeAxis *m_quantityTime;
    QValueAxis *m_priceAxis;
    QValueAxis *m_quantityAxis;
    QLabel *m_noTrades;
};
