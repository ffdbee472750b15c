/*
 * Prepares trade data for the chart. TradeSeriesFromRows turns grid rows into points with integer
 * timestamps, and InTimeOrder puts them in time order while keeping trades of one second in node
 * order. TradeTimeText labels a point in UTC. WholeNumberTicks picks a value axis, and
 * TimeLabelPlaces picks which time slots carry a label without overlaps or repeats.
 */
#include "node/tradepoints.h"

#include "node/recordrows.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Far beyond any block time, and inside what a 64-bit integer and a date can hold.
constexpr double kLatestTimestamp = 1e12;

} // namespace

TradeSeries TradeSeriesFromRows(const QString &assetName, const QList<TradeRow> &rows)
{
    TradeSeries series{assetName, {}};
    series.trades.reserve(rows.size());
    for (const TradeRow &row : rows) {
        // Clamping to plus or minus 1e12 before the cast keeps huge or infinite values inside the
        // qint64 range.
        const double timestamp = std::clamp(row.timestampValue, -kLatestTimestamp, kLatestTimestamp);
        series.trades.append({qint64(timestamp), row.priceValue, row.quantityValue});
    }
    return series;
}

QList<TradePoint> InTimeOrder(QList<TradePoint> trades)
{
    std::stable_sort(trades.begin(), trades.end(),
                     [](const TradePoint &a, const TradePoint &b) { return a.timestamp < b.timestamp; });
    return trades;
}

QString TradeTimeText(const TradePoint &trade)
{
    // Timestamp 0 gives "2013-11-24 12:00:00" and 3600 gives "2013-11-24 13:00:00".
    return QDateTime::fromSecsSinceEpoch(kNxtEpochUtcSeconds + trade.timestamp, Qt::UTC)
        .toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

AxisTicks WholeNumberTicks(double low, double high, int intervals)
{
    if (!(low <= high)) // NaN too
        return {};
    // A span of at least 1 keeps log10 away from zero, so low equal to high still gives an axis.
    const double span = std::max(high - low, 1.0);
    const double rough = span / std::max(intervals, 1);
    // Example: low 103, high 187, intervals 4 give span 84 and rough 21, so power is 10. Step 10
    // and step 20 are below 21, so 50 is chosen; min is floor(78 / 50) x 50 = 50 and max is
    // ceil(212 / 50) x 50 = 250.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough)
            break;
    }
    // For low = high = 5 with 4 intervals the loop stops at 0.5, which is lifted to 1, giving the
    // range 4 to 6.
    step = std::max(step, 1.0);
    // Room of at least half a step on both sides, so no point sits on the frame.
    const double min = std::max(0.0, std::floor((low - step / 2) / step) * step);
    const double max = std::ceil((high + step / 2) / step) * step;
    return {min, max, step};
}

QList<int> TimeLabelPlaces(const QStringList &times, double slotWidth, double labelWidth)
{
    const double rowWidth = slotWidth * double(times.size());
    if (!(labelWidth > 0) || !(slotWidth > 0))
        return {};
    // Example: a row 400 wide with labels 120 wide allows floor(3.33) - 1 = 2 labels.
    const int most = int(std::floor(rowWidth / labelWidth)) - 1;
    QList<int> places;
    double takenUpTo = 0; // the right edge of the last label
    for (int place = 0; place < times.size() && places.size() < most; ++place) {
        const double centre = (place + 0.5) * slotWidth;
        const double left = centre - labelWidth / 2;
        // This place would overlap the label before it, so it is skipped.
        if (left < takenUpTo)
            continue;
        // Later places lie further right, so once one label overflows the row none of the later
        // ones fit either.
        if (centre + labelWidth / 2 > rowWidth)
            break;
        if (!places.isEmpty() && times[place] == times[places.last()])
            continue;
        places.append(place);
        takenUpTo = centre + labelWidth / 2;
    }
    return places;
}
