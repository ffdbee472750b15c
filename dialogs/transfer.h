#pragma once

#include "widgets/modalform.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The dialog for an asset transfer that answers the selected order: the opening command hands
// over the asset and the order's account and quantity; OK sends one transferAsset request and
// closes the dialog whatever the outcome. Fee, deadline and memo keep their text between showings.
class TtransferFrm final : public TModalForm
{
    Q_OBJECT

public:
    explicit TtransferFrm(const TFormServices &services, QWidget *parent = nullptr);

    // What the opening command sets before every showing.
    void SetAsset(const QString &id, const QString &description); // assetid and the caption of lblAsset
    void SetOrder(const QString &account, const QString &quantity); // recipient and the text of edtQty

    void FormShow();   // "recipient:" and the recipient in lblRecipient
    void cmdOkClick(); // sends the transfer and shows its outcome

    QString assetid;   // the asset to transfer
    QString recipient; // the account that receives it

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *AddLabel(const QString &name, const QString &caption, QPoint at);
    QLineEdit *AddEdit(const QString &name, const QString &text, const QRect &geometry);

    QLabel *lblAsset = nullptr;
    QLabel *lblRecipient = nullptr;
    QLineEdit *edtQty = nullptr;
    QLineEdit *edtfee = nullptr;
    QLineEdit *edtDeadLine = nullptr;
    QLineEdit *MaskEdit1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
};
