/*
 * Builds the issue-asset dialog on a grid: five labelled edits on rows 0 to 4, the request memo
 * down column 2, and the buttons at the bottom. OK reads name, description, quantity and fee and
 * hands them, with the data module's HTTP client, base address and secret phrase, to IssueAsset.
 * IssueAsset reports through the memo and the message seam. cmdGMT checks network time and puts
 * the resulting caption on the window.
 */
#include "dialogs/issueAsset.h"

#include "app/dataNext.h"
#include "widgets/labelledEdit.h"
#include "app/netTimeCheck.h"
#include "app/workprogress.h"
#include "widgets/qtseams.h"
#include "node/assetrequests.h"
#include "widgets/tahoma.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TIssueAssetFrm::TIssueAssetFrm(const TFormServices &services, QWidget *parent)
    : TModalForm(services, u"IssueAssetFrm"_s, u"Issue Asset"_s, QSize(576, 349), parent)
{
    setFont(TahomaFont(8));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setHorizontalSpacing(10);
    // The second argument is the grid row, so each label and edit pair takes its own row, 0 to 4.
    edtName = AddLabelledEdit(*this, 0, u"Label3"_s, u"Name"_s, u"edtName"_s, QString());
    edtDescription = AddLabelledEdit(*this, 1, u"Label5"_s, u"Description"_s, u"edtDescription"_s, QString());
    edtQty = AddLabelledEdit(*this, 2, u"Label1"_s, u"Quantity"_s, u"edtQty"_s, u"0"_s);
    edtPrice = AddLabelledEdit(*this, 3, u"Label2"_s, u"Price"_s, u"edtPrice"_s, u"0"_s);
    edtfee = AddLabelledEdit(*this, 4, u"Label4"_s, u"fee"_s, u"edtfee"_s, u"0"_s);

    Memo1 = new QPlainTextEdit(u"Memo1"_s, this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setAccessibleName(u"Request"_s);
    Memo1->setTabChangesFocus(true);
    // The memo spans rows 0 to 6 of column 2, and that column's stretch gives it all the extra
    // width when the dialog is resized.
    layout->addWidget(Memo1, 0, 2, 7, 1);
    layout->setColumnStretch(2, 1);

    cmdOk = new QPushButton(u"OK"_s, this);
    cmdOk->setObjectName(u"cmdOk"_s);
    cmdCancel = new QPushButton(u"Cancel"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    cmdGMT = new QPushButton(u"cmdGMT"_s, this);
    cmdGMT->setObjectName(u"cmdGMT"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdGMT);
    buttons->addStretch(1);
    // Row 5 holds nothing, so stretching it pushes the button row (row 6) to the bottom.
    layout->setRowStretch(5, 1);
    layout->addLayout(buttons, 6, 0, 1, 2);

    // ConnectOkButton runs cmdOkClick under the error handler and then accepts, so a failed issue
    // still closes the dialog.
    ConnectOkButton(cmdOk, [this] { cmdOkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Click errors go to m_services.Errors rather than out of the slot.
    OnEvent(cmdGMT, &QPushButton::clicked, this, &TIssueAssetFrm::cmdGMTClick, m_services.Errors);
}


void TIssueAssetFrm::cmdOkClick()
{
    const TDataNxt &data = m_services.DataNxt;
    const IssueAssetFields fields{edtName->text(), edtDescription->text(), edtQty->text(), edtfee->text()};
    // The callback gets the request URL and replaces the memo's text with it.
    IssueAsset(*data.IdHTTP1, data.myHttp, data.SecretPhrase, fields,
               [this](const QString &url) { Memo1->setPlainText(url); }, m_services.Messages);
}

void TIssueAssetFrm::cmdGMTClick()
{
    // Held for the whole check, so the progress step announcing the time-server wait stays up
    // while CheckNetworkTime blocks.
    const WorkProgress::Work work(m_services.Progress);
    m_services.Progress.Step(ReadingNetTimeText(0), Awaited::TimeServer);
    CheckNetworkTime(m_services.DataNxt, [this](const QString &caption) { setWindowTitle(caption); },
                     m_services.Messages);
}
