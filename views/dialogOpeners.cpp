// The tool buttons that open the modal dialogs.
#include "views/Unit_1.h"

#include "app/dataNext.h"
#include "app/setting.h"
#include "app/settingCommit.h"
#include "dialogs/placeorder.h"
#include "dialogs/issueAsset.h"
#include "dialogs/transfer.h"
#include "node/requeststep.h"
#include "widgets/stringgrid.h"

// Nothing is handed over; the dialog keeps what it had, and its result is not used.
void TForm1::btnTelReserClick()
{
    Dialogs().IssueAssetFrm->exec();
}

// The place-order dialog trades the selected asset; nothing is checked, an empty row gives an
// empty id and a description with empty pieces.
void TForm1::ToolButton10Click()
{
    TPlaceOrderFrm &placeOrderFrm = *Dialogs().PlaceOrderFrm;
    placeOrderFrm.SetAsset(SelectedAssetId(), AssetDescription());
    placeOrderFrm.exec();
}

// Answers the selected order of the book that last had the focus (the bid book until a grid of
// the ask side has had it): its account receives its quantity of the selected asset. Empty rows
// hand over empty texts.
void TForm1::ToolButton5Click()
{
    TtransferFrm &transferFrm = *Dialogs().transferFrm;
    transferFrm.SetAsset(SelectedAssetId(), AssetDescription());
    const TStringGrid &book = bAskFocused ? *sGridAsk : *sGridBid;
    const int row = book.Row();
    transferFrm.SetOrder(book.Cells(2, row), book.Cells(3, row));
    transferFrm.exec();
}

// The settings take effect only here, when the dialog is confirmed.
void TForm1::btnArrangeClick()
{
    TSettingFrm &settingFrm = *Dialogs().SettingFrm;
    if (settingFrm.exec() != QDialog::Accepted)
        return;
    TDataNxt &data = DataNxt();
    const ListSources before = ListSourcesOf(data);
    RunWithFinally([&] { CommitSettings(data, settingFrm.Texts(), m_messages); },
                   [&] { StartListsAnew(ListsToStartAnew(before, ListSourcesOf(data))); });
}
