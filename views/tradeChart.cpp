/*
 * Draws trades as two stacked panes, prices as a line with points above and quantities as bars
 * below, sharing an x axis of trade places in time order. ShowTrades orders the trades, fills the
 * series, sets the value axes' ranges and ticks, then places the time labels. PlaceTimeLabels also
 * runs whenever the quantity plot area changes, so the labels are chosen again for the new width.
 * Each pane carries an invisible twin of the other pane's value axis, so both panes reserve the
 * same side room. The position helpers map a place to this widget's coordinates.
 */
#include "views/tradeChart.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <QFontMetricsF>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QColor kPriceColor(0, 90, 180);
const QColor kQuantityColor(220, 120, 0);
// A printf-style format that shows the value axes' labels as whole numbers.
const QString kWholeNumber = u"%.0f"_s;
// How many intervals WholeNumberTicks is asked for on each value axis.
constexpr int kTickIntervals = 5;
// Room a time label needs besides its text: the chart's padding on both sides and a gap that
// keeps neighbours apart.
constexpr double kTimeLabelRoom = 40;

QChart *NewChart()
{
    auto *chart = new QChart;
    // Each pane holds a single quantity, which its axis title already names.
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

// The places of the trades along the bottom; its categories end at the labelled places.
QCategoryAxis *NewPlaceAxis(QChart *chart)
{
    auto *axis = new QCategoryAxis;
    // Each label is drawn at its category's end value, which is a trade's place, and not between
    // two category boundaries.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(axis, Qt::AlignBottom);
    return axis;
}

QValueAxis *NewValueAxis(QChart *chart, const QString &title, Qt::Alignment side)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(kWholeNumber);
    // With dynamic ticks, a tick falls on the anchor plus every multiple of the interval that
    // SetTicks sets, so ticks stay on multiples of the step from 0.
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    chart->addAxis(axis, side);
    return axis;
}

// An axis that takes the room its twin takes in the other pane and shows nothing.
QValueAxis *NewRoomAxis(QChart *chart, const QString &title, Qt::Alignment side)
{
    QValueAxis *axis = NewValueAxis(chart, title, side);
    axis->setLabelsBrush(Qt::transparent);
    axis->setTitleBrush(Qt::transparent);
    axis->setLineVisible(false);
    axis->setGridLineVisible(false);
    return axis;
}

void SetTicks(const AxisTicks &ticks, std::initializer_list<QValueAxis *> axes)
{
    // The visible axis and its room twin get the same range and step, so their labels are equally
    // wide and both panes reserve the same room.
    for (QValueAxis *axis : axes) {
        axis->setTickInterval(ticks.step);
        axis->setRange(ticks.min, ticks.max);
    }
}

template <typename Series>
void Attach(QChart *chart, Series *series, QAbstractAxis *x, QAbstractAxis *y)
{
    // A series can attach an axis only once it has been added to the chart that holds that axis.
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

QPoint InWidget(const QWidget *widget, const QChartView *view, QPointF scene)
{
    // mapFromScene gives the view's own coordinates, which mapTo then carries up to widget; the
    // view must lie inside widget.
    return view->mapTo(widget, view->mapFromScene(scene));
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
      m_quantityBars(new QBarSeries),
      m_quantities(new QBarSet(u"quantity"_s)),
      m_pricePlaces(NewPlaceAxis(m_priceChart)),
      m_quantityPlaces(NewPlaceAxis(m_quantityChart)),
      m_priceAxis(NewValueAxis(m_priceChart, u"price (NXT cents)"_s, Qt::AlignLeft)),
      m_quantityAxis(NewValueAxis(m_quantityChart, u"quantity (units)"_s, Qt::AlignRight)),
      m_priceRoom(NewRoomAxis(m_quantityChart, m_priceAxis->titleText(), Qt::AlignLeft)),
      m_quantityRoom(NewRoomAxis(m_priceChart, m_quantityAxis->titleText(), Qt::AlignRight)),
      m_noTrades(new QLabel(u"No trades"_s))
{
    m_priceView->setAccessibleName(u"Trade prices"_s);
    m_quantityView->setAccessibleName(u"Traded quantities"_s);
    m_noTrades->setObjectName(u"lblNoTrades"_s);
    m_noTrades->setAlignment(Qt::AlignCenter);

    // The price pane's places share the grid lines of the labelled places below, not the labels.
    m_pricePlaces->setLabelsVisible(false);
    m_quantityPlaces->setTitleText(u"trades in time order (UTC)"_s);

    m_priceLine->setPen(QPen(kPriceColor, 2));
    m_pricePoints->setColor(kPriceColor);
    m_pricePoints->setBorderColor(kPriceColor);
    m_pricePoints->setMarkerSize(9);
    m_quantities->setColor(kQuantityColor);
    m_quantities->setBorderColor(kQuantityColor);
    m_quantityBars->append(m_quantities);
    // Each bar fills 0.6 of its place's slot, which leaves gaps between neighbours.
    m_quantityBars->setBarWidth(0.6);
    Attach(m_priceChart, m_priceLine, m_pricePlaces, m_priceAxis);
    Attach(m_priceChart, m_pricePoints, m_pricePlaces, m_priceAxis);
    Attach(m_quantityChart, m_quantityBars, m_quantityPlaces, m_quantityAxis);
    // Time labels are chosen for the width the plot has, whenever it changes.
    connect(m_quantityChart, &QChart::plotAreaChanged, this, &TTradeChart::PlaceTimeLabels);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_noTrades);
    layout->addWidget(m_priceView, 1);
    layout->addWidget(m_quantityView, 1);
    // The chart starts empty, so only the "No trades" label is shown.
    ShowTrades({});
}

void TTradeChart::ShowTrades(const TradeSeries &series)
{
    // A trade's place is its index after ordering; for 3 trades the places are 0, 1 and 2.
    m_trades = InTimeOrder(series.trades);
    const bool empty = m_trades.isEmpty();
    m_noTrades->setVisible(empty);
    m_priceView->setVisible(!empty);
    m_quantityView->setVisible(!empty);
    m_priceChart->setTitle(series.assetName);

    QList<QPointF> prices;
    QList<qreal> quantities;
    for (int place = 0; place < m_trades.size(); ++place) {
        prices.append({qreal(place), m_trades[place].price});
        quantities.append(m_trades[place].quantity);
    }
    m_priceLine->replace(prices);
    m_pricePoints->replace(prices);
    // Every old bar value is removed before the new ones go in, so the bar set holds exactly the
    // current trades.
    m_quantities->remove(0, m_quantities->count());
    m_quantities->append(quantities);
    // Cleared so that PlaceTimeLabels does not take the new trades' label places for ones already
    // on the axes.
    m_labelPlaces.clear();
    if (empty)
        return;

    const auto [lowest, highest] = std::minmax_element(
        m_trades.cbegin(), m_trades.cend(), [](const TradePoint &a, const TradePoint &b) { return a.price < b.price; });
    // The price range spans the lowest to the highest price, whereas quantities start at 0 so
    // every bar rises from the base.
    SetTicks(WholeNumberTicks(lowest->price, highest->price, kTickIntervals), {m_priceAxis, m_priceRoom});
    const auto most = std::max_element(m_trades.cbegin(), m_trades.cend(), [](const TradePoint &a, const TradePoint &b) {
        return a.quantity < b.quantity;
    });
    SetTicks(WholeNumberTicks(0, most->quantity, kTickIntervals), {m_quantityAxis, m_quantityRoom});
    // Labels are placed before the axis sizes are refreshed, because placing them sets the place
    // axes' ranges.
    PlaceTimeLabels();
    RefreshAxisSizes();
}

void TTradeChart::PlaceTimeLabels()
{
    const int count = int(m_trades.size());
    QStringList times;
    double widest = 0;
    const QFontMetricsF metrics(m_quantityPlaces->labelsFont());
    for (const TradePoint &trade : std::as_const(m_trades)) {
        times.append(TradeTimeText(trade));
        widest = std::max(widest, metrics.horizontalAdvance(times.last()));
    }
    // For example, a plot 600 px wide holding 12 trades gives 50 px per slot; each label needs the
    // widest time text plus kTimeLabelRoom.
    const double slotWidth = count > 0 ? m_quantityChart->plotArea().width() / count : 0;
    const QList<int> places = TimeLabelPlaces(times, slotWidth, widest + kTimeLabelRoom);
    const bool placed = !m_pricePlaces->categoriesLabels().isEmpty() || places.isEmpty();
    // This is skipped only when the same places are wanted, the labels are already on the axes (or
    // none are wanted), and the range already fits count.
    if (places == m_labelPlaces && placed && m_quantityPlaces->max() == count - 0.5)
        return;
    m_labelPlaces = places;
    for (QCategoryAxis *axis : {m_pricePlaces, m_quantityPlaces}) {
        // Categories can be removed only by their labels, so every old label is removed in turn.
        for (const QString &label : axis->categoriesLabels())
            axis->remove(label);
        // Starting at -0.5 lets the first category end on place 0, half a slot in from the edge.
        axis->setStartValue(-0.5);
        for (const int place : places)
            axis->append(times[place], place);
        // For 3 trades the range is -0.5 to 2.5, which centres each place in its slot.
        axis->setRange(-0.5, count - 0.5);
    }
}

// A value axis measures its labels when its range changes only while the chart is laid out on
// screen: data that arrive while the tab is hidden would be drawn with the labels cut to the width
// of the old ones. A change of label format makes it measure them again when the tab is shown.
void TTradeChart::RefreshAxisSizes()
{
    for (QValueAxis *axis : {m_priceAxis, m_quantityAxis, m_priceRoom, m_quantityRoom}) {
        // The format is cleared first because setting the same format again is no change and would
        // not make the axis measure its labels.
        axis->setLabelFormat(QString());
        axis->setLabelFormat(kWholeNumber);
    }
}

QPoint TTradeChart::PricePointPosition(int place) const
{
    // QList::value gives a default-constructed trade for a place out of range.
    const QPointF point(place, m_trades.value(place).price);
    // The point is mapped through the scatter series so that the series' own axes are used.
    return InWidget(this, m_priceView, m_priceChart->mapToPosition(point, m_pricePoints));
}

QPoint TTradeChart::QuantityBarTop(int place) const
{
    const QPointF point(place, m_trades.value(place).quantity);
    return InWidget(this, m_quantityView, m_quantityChart->mapToPosition(point, m_quantityBars));
}

QPoint TTradeChart::QuantityBarFoot(int place) const
{
    // The foot is the bar's value 0 at this place, which is where the quantity axis starts.
    return InWidget(this, m_quantityView, m_quantityChart->mapToPosition(QPointF(place, 0), m_quantityBars));
}

int TTradeChart::TradeCount() const
{
    return int(m_trades.size());
}
