#pragma once

#include <QList>
#include <QString>

// One trade as the chart draws it: when (NXT timestamp, seconds since the network's genesis),
// at what price (NXT cents per unit, as the trade grid shows it) and how many units.
struct TradePoint
{
    qint64 timestamp = 0;
    double price = 0;
    double quantity = 0;
};

// What the chart shows: the trades of one asset, in the node's order.
struct TradeSeries
{
    QString assetName;
    QList<TradePoint> trades;
};

struct TradeRow;

// The trades the trade list loaded, by the numbers behind their timestamp, price and quantity cells.
TradeSeries TradeSeriesFromRows(const QString &assetName, const QList<TradeRow> &rows);

// The genesis block's time, the zero of NXT timestamps: 2013-11-24 12:00:00 UTC.
inline constexpr qint64 kNxtEpochUtcSeconds = 1385294400;

// The trades in the order the chart gives them their places, one place each: by time, and trades
// of one second (one block matches several orders at once) in the node's order, which is the
// order they were made in.
QList<TradePoint> InTimeOrder(QList<TradePoint> trades);

// A trade's time as the chart labels it, UTC: "2014-03-01 00:20:00".
QString TradeTimeText(const TradePoint &trade);

// A value axis for whole numbers (prices in cents, quantities in units): ticks every step, a step
// of 1, 2 or 5 times a power of ten and never below 1, about `intervals` of them from min to max.
// The range holds low and high with room above and below, starts at a tick and never below zero.
struct AxisTicks
{
    double min = 0;
    double max = 1;
    double step = 1;
};
AxisTicks WholeNumberTicks(double low, double high, int intervals);

// Which places (0 to count - 1, each slotWidth wide from the left edge) carry a time label
// labelWidth wide, centred on its place; times gives each place's label text. Labels stay inside
// the row of places and never touch one another, and a second is labelled once. At most
// rowWidth / labelWidth - 1 labels are chosen: the chart shortens every label of an axis to the
// axis width divided by one more than their count.
QList<int> TimeLabelPlaces(const QStringList &times, double slotWidth, double labelWidth);
