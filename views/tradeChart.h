#pragma once

#include "node/tradepoints.h"

#include <QWidget>

class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

// The "Chart" tab: the trades the trade list last loaded, each in a place of its own from left to
// right in time order (see InTimeOrder), so trades of one second stand side by side. Above, their
// prices as a line with points; below, their quantities as bars with a scale of their own. The
// places are labelled with their trades' times where the labels fit. It draws what it is given and
// never asks the node for anything.
class TTradeChart final : public QWidget
{
    Q_OBJECT

public:
    explicit TTradeChart(QWidget *parent = nullptr);

    void ShowTrades(const TradeSeries &series);

    int TradeCount() const; // the trades drawn now

    // Where the trade in a place (0: the earliest) is drawn, in this widget's coordinates, for
    // checks of the picture: its price point, and the top and the foot of its quantity bar.
    QPoint PricePointPosition(int place) const;
    QPoint QuantityBarTop(int place) const;
    QPoint QuantityBarFoot(int place) const;

private:
    void PlaceTimeLabels();
    void RefreshAxisSizes();

    QList<TradePoint> m_trades; // in time order
    QList<int> m_labelPlaces;
    QChart *m_priceChart;
    QChart *m_quantityChart;
    QChartView *m_priceView;
    QChartView *m_quantityView;
    QLineSeries *m_priceLine;
    QScatterSeries *m_pricePoints;
    QBarSeries *m_quantityBars;
    QBarSet *m_quantities;
    QCategoryAxis *m_pricePlaces;
    QCategoryAxis *m_quantityPlaces;
    QValueAxis *m_priceAxis;
    QValueAxis *m_quantityAxis;
    // Unseen copies of the other pane's value axis, so that both panes keep the same room left and
    // right of their plots and a trade's place lies at the same x in both.
    QValueAxis *m_priceRoom;
    QValueAxis *m_quantityRoom;
    QLabel *m_noTrades;
};
