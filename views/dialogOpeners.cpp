// The tool buttons that open the modal dialogs.
#include "views/Unit_1.h"

#include "app/dataNext.h"
#include "app/setting.h"
#include "app/settingCommit.h"
#include "dialogs/placeorder.h"

void TForm1::btnTelReserClick() {}

// The place-order dialog trades the selected asset; nothing is checked, an empty row gives an
// empty id and a description with empty pieces.
void TForm1::ToolButton10Click()
{
    TPlaceOrderFrm &placeOrderFrm = *Dialogs().PlaceOrderFrm;
    placeOrderFrm.SetAsset(SelectedAssetId(), AssetDescription());
    placeOrderFrm.exec();
}

void TForm1::ToolButton5Click() {}

// The settings take effect only here, when the dialog is confirmed.
void TForm1::btnArrangeClick()
{
    TSettingFrm &settingFrm = *Dialogs().SettingFrm;
    if (settingFrm.exec() != QDialog::Accepted)
        return;
    CommitSettings(DataNxt(), settingFrm.Texts());
}
