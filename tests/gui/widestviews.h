#pragma once

#include "app/dataNext.h"
#include "testnodeprocess.h"
#include "testprogram.h"
#include "widgets/stringgrid.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabWidget>

// Every view of the main window filled as a user fills it, from a simulated node that holds the
// widest values a node gives (seeds/widest.json): 20-digit ids, a quantity of 10^9, a price of
// 10^11 cents, a fee of nine digits, and trades that share a second. Builds without test macros,
// for the picture-taking tool too.
namespace widest {

inline TestNodeProcess::Options NodeOptions()
{
    TestNodeProcess::Options options;
    options.seed = QStringLiteral(ZENTRAVO_GUI_SEEDS "/widest.json");
    options.dateHeader = true;
    return options;
}

// Shows the page that holds widget, as a user clicks its tab.
inline void ShowPageOf(TestProgram &app, QWidget *widget)
{
    auto *pages = app.find<QTabWidget>(QStringLiteral("PageControl2"));
    for (int page = 0; page < pages->count(); ++page) {
        if (pages->widget(page)->isAncestorOf(widget))
            pages->setCurrentIndex(page);
    }
}

inline void Click(TestProgram &app, const QString &name)
{
    auto *button = app.find<QAbstractButton>(name);
    ShowPageOf(app, button);
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void Select(TestProgram &app, const QString &gridName, int row)
{
    auto *grid = app.find<TStringGrid>(gridName);
    ShowPageOf(app, grid);
    const QModelIndex index = grid->model()->index(row - 1, 0);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Points the program at the node and fills the asset list, both books of the asset, its trades
// with their accounts (and so the chart) and the issuer's transactions. False when the node does
// not hold what the seed makes or a command showed a message.
inline bool FillEveryView(TestProgram &app, const TestNodeProcess &node)
{
    TDataNxt &data = app.program.DataNxt();
    data.NxtNode = node.baseUrl();
    data.myHttp = data.NxtNode + QStringLiteral("/nxt?");
    data.TimeSourceURL = node.baseUrl();
    const QJsonArray assets =
        QJsonDocument::fromJson(node.api(QStringLiteral("requestType=getAssetIds"))).object()[u"assetIds"].toArray();
    if (assets.size() != 1)
        return false;
    const QString request = QStringLiteral("requestType=getAsset&asset=") + assets.first().toString();
    data.Account = QJsonDocument::fromJson(node.api(request)).object()[u"account"].toString();

    if (!QTest::qWaitForWindowExposed(&app.program.Form1()))
        return false;
    Click(app, QStringLiteral("btnAssetIds"));
    Select(app, QStringLiteral("sGrid"), 1);
    Click(app, QStringLiteral("btnGetAsk"));
    Click(app, QStringLiteral("btnBid"));
    Select(app, QStringLiteral("sGridAsk"), 1);
    app.find<QCheckBox>(QStringLiteral("chkTradeAccount"))->setChecked(true);
    Click(app, QStringLiteral("cmdTrade"));
    Click(app, QStringLiteral("cmdTrans"));
    return app.seams.shown().isEmpty() && app.program.Form1().TransCount() == 7
        && app.program.Form1().LoadedTrades().size() == 3;
}

} // namespace widest
