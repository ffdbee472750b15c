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
