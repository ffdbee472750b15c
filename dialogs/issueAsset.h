#pragma once

#include "widgets/modalform.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The dialog for the asset issue (issueAsset request) and the network-time check. OK sends the
// request and closes the dialog whatever the outcome; the fields keep their text between showings.
class TIssueAssetFrm final : public TModalForm
{
    Q_OBJECT

public:
    explicit TIssueAssetFrm(const TFormServices &services, QWidget *parent = nullptr);

    void cmdOkClick();  // issues the asset and shows the outcome
    void cmdGMTClick(); // network time in the caption and a message

private:

    QLineEdit *edtName = nullptr;
    QLineEdit *edtDescription = nullptr;
    QLineEdit *edtQty = nullptr;
    QLineEdit *edtPrice = nullptr; // not sent
    QLineEdit *edtfee = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdGMT = nullptr;
};
