/*
 * Builds the asset-transfer dialog in code, placing each label, edit and button at a fixed
 * position. The opening command calls SetAsset and SetOrder to store the asset id and recipient
 * and fill the caption and quantity. On each program-initiated showing, FormShow writes the stored
 * recipient into its label. OK gathers the stored ids and the text of the quantity, fee and
 * deadline edits, and sends them through TransferAsset, which puts its outcome text into Memo1.
 */
#include "dialogs/transfer.h"

#include "app/dataNext.h"
#include "node/usermessages.h"
#include "node/assetrequests.h"
#include "widgets/tahoma.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

using namespace Qt::StringLiterals;

TtransferFrm::TtransferFrm(const TFormServices &services, QWidget *parent)
    : TModalForm(services, u"transferFrm"_s, u"Transfer Asset"_s, QSize(595, 365), parent)
{
    // Set before any child exists, so every label inherits Tahoma 8 and adjustSize measures it in
    // that font.
    setFont(TahomaFont(8));
    lblAsset = AddLabel(u"lblAsset"_s, u"Asset:"_s, {12, 14});
    lblRecipient = AddLabel(u"lblRecipient"_s, u"Recipient"_s, {11, 36});
    AddLabel(u"Label1"_s, u"Quantity"_s, {8, 67});
    edtQty = AddEdit(u"edtQty"_s, u"0"_s, {67, 64, 121, 21});
    AddLabel(u"Label4"_s, u"fee"_s, {8, 96});
    edtfee = AddEdit(u"edtfee"_s, u"0"_s, {67, 93, 121, 21});
    AddLabel(u"Label5"_s, u"DeadLine(minutes)"_s, {8, 144});
    edtDeadLine = AddEdit(u"edtDeadLine"_s, u"1440"_s, {138, 141, 154, 21});
    AddLabel(u"Label2"_s, u"referencedTransaction"_s, {8, 184});
    MaskEdit1 = AddEdit(u"MaskEdit1"_s, QString(), {138, 181, 154, 21});

    Memo1 = new QPlainTextEdit(u"Memo1"_s, this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setAccessibleName(u"Reply"_s);
    // Tab moves focus out of the memo instead of inserting a tab character.
    Memo1->setTabChangesFocus(true);
    Memo1->setGeometry(342, 53, 245, 304);

    cmdOk = new QPushButton(u"OK"_s, this);
    cmdOk->setObjectName(u"cmdOk"_s);
    cmdOk->setGeometry(66, 280, 75, 25);
    cmdOk->setDefault(true); // Enter presses OK; Escape is the dialog's own Cancel
    cmdCancel = new QPushButton(u"Cancel"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    cmdCancel->setGeometry(186, 280, 75, 25);
    ConnectOkButton(cmdOk, [this] { cmdOkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLabel *TtransferFrm::AddLabel(const QString &name, const QString &caption, QPoint at)
{
    auto *label = new QLabel(caption, this);
    label->setObjectName(name);
    label->move(at);
    // Only the position is given, so the label is sized to fit its caption.
    label->adjustSize();
    return label;
}

QLineEdit *TtransferFrm::AddEdit(const QString &name, const QString &text, const QRect &geometry)
{
    auto *edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

void TtransferFrm::SetAsset(const QString &id, const QString &description)
{
    assetid = id;
    lblAsset->setText(description);
    // Resized again so a longer description is not clipped at the width of the previous one.
    lblAsset->adjustSize();
}

void TtransferFrm::SetOrder(const QString &account, const QString &quantity)
{
    recipient = account;
    // Replaces whatever quantity the user typed last time; the fee and deadline edits are left as
    // they are.
    edtQty->setText(quantity);
}

void TtransferFrm::FormShow()
{
    // The recipient is read at show time, so SetOrder must run before the dialog is shown.
    lblRecipient->setText(u"recipient:"_s + recipient);
    lblRecipient->adjustSize();
}

void TtransferFrm::cmdOkClick()
{
    const TDataNxt &data = m_services.DataNxt;
    // The edits' raw text is passed on unchecked, in the order recipient, asset, quantity, fee,
    // deadline.
    const TransferAssetFields fields{recipient, assetid, edtQty->text(), edtfee->text(), edtDeadLine->text()};
    TransferAsset(*data.IdHTTP1, data.myHttp, data.SecretPhrase, fields,
                  [this](const QString &text) { Memo1->setPlainText(text); }, m_services.Messages);
}

void TtransferFrm::showEvent(QShowEvent *event)
{
    TModalForm::showEvent(event);
    // Spontaneous shows, such as restoring a minimised window, do not refresh the label.
    if (!event->spontaneous())
        RunHandler(m_services.Errors, [this] { FormShow(); });
}
