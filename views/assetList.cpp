// The asset list: "Get Assetids" fills the asset grid sGrid, first the ids, then row by row each
// asset's name, issuing account and quantity.
#include "views/Unit_1.h"

#include "app/dataNext.h"
#include "app/workprogress.h"
#include "node/usermessages.h"
#include "node/nodequery.h"
#include "node/requeststep.h"
#include "node/viewrules.h"
#include "widgets/stringgrid.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

void TForm1::btnAssetIdsClick()
{
    TDataNxt &data = DataNxt();
    // A list of fewer than 5 ids is taken for an incomplete one and fetched again.
    if (nAssetCount < 5) {
        m_progress.Step(u"Fetching the asset ids"_s);
        const QString url = NodeQuery(u"getAssetIds"_s).url(data.myHttp);
        if (FetchIdList(url, LeftoverConnectionFor(u"getAssetIds"_s), "assetIds", *sGrid, nAssetCount))
            ShowListLength(nAssetCount);
    }

    const int selected = sGrid->Row();
    const int first = LookupStartRow(selected, sGrid->Cells(0, selected), sGrid->Cells(1, selected), data.nMin);
    const int last = LookupLastRow(nAssetCount, data.nMax);
    for (int row = first; row <= last && m_progress.NextRow(row, first, last); ++row) {
        QueryNxtObject(1, sGrid->Cells(0, row), [this, row](const JsonReply &asset) {
            if (!asset) {
                m_messages.ShowMessage(JsNotAssignedMessage());
                return;
            }
            AssetRow cells;
            if (!ReadRecord([&] { cells = ReadAssetRow(*asset); }))
                return;
            sGrid->SetCells(1, row, cells.name);
            sGrid->SetCells(2, row, cells.account);
            sGrid->SetCells(3, row, cells.quantity);
            // The row shows while the loop goes on: the user's progress display.
            sGrid->RepaintRow(row);
        });
    }
}

QString TForm1::SelectedAssetId() const
{
    return sGrid->Cells(0, sGrid->Row());
}

QString TForm1::AssetDescription() const
{
    const int row = sGrid->Row();
    return QStringLiteral("Assetid:") + sGrid->Cells(0, row) + QStringLiteral(" Name:") + sGrid->Cells(1, row)
        + QStringLiteral(" Qutnatity:") + sGrid->Cells(3, row);
}
