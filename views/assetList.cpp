// The asset list: "Get Assetids" fills the asset grid sGrid.
#include "views/Unit_1.h"

#include "views/stringgrid.h"

void TForm1::btnAssetIdsClick() {}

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
