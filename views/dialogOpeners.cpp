// The tool buttons that open the modal dialogs.
#include "views/Unit_1.h"

#include "app/dataNext.h"
#include "app/setting.h"
#include "app/settingCommit.h"

void TForm1::btnTelReserClick() {}

void TForm1::ToolButton10Click() {}

void TForm1::ToolButton5Click() {}

// The settings take effect only here, when the dialog is confirmed.
void TForm1::btnArrangeClick()
{
    TSettingFrm &settingFrm = *Dialogs().SettingFrm;
    if (settingFrm.exec() != QDialog::Accepted)
        return;
    CommitSettings(DataNxt(), settingFrm.Texts());
}
