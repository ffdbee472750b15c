#include "node/tradepoints.h"

#include "node/recordrows.h"

TradeSeries TradeSeriesFromRows(const QString &assetName, const QList<TradeRow> &rows)
{
    TradeSeries series{assetName, {}};
    series.trades.reserve(rows.size());
    for (const TradeRow &row : rows)
        series.trades.append({qint64(row.timestampValue), row.priceValue, row.quantityValue});
    return series;
}
