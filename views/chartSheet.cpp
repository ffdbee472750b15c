// The "Chart" tab: the trades the trade list last loaded, drawn whenever it loads. It sends no
// request of its own.
#include "views/Unit_1.h"

#include "node/tradepoints.h"
#include "widgets/stringgrid.h"
#include "views/tradeChart.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget *TForm1::CreateChartSheet()
{
    auto *sheet = new QWidget;
    sheet->setObjectName(u"TabChart"_s);
    sheet->setAccessibleName(u"Chart"_s);
    chartTrades = new TTradeChart(sheet);
    chartTrades->setObjectName(u"chartTrades"_s);
    chartTrades->setAccessibleName(u"Trades chart"_s);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chartTrades);
    connect(this, &TForm1::tradesLoaded, this, &TForm1::ShowTradesChart);
    return sheet;
}

// The trade list has just loaded for the selected asset, so its row still names it.
void TForm1::ShowTradesChart()
{
    const int row = sGrid->Row();
    const QString name = sGrid->Cells(1, row);
    const QString title = name.isEmpty() ? u"Asset "_s + sGrid->Cells(0, row) : name;
    chartTrades->ShowTrades(TradeSeriesFromRows(title, LoadedTrades()));
}
