#pragma once

#include <QDialog>

class GeneralErrorHandler;
class TDataNxt;
class UserMessages;

// What the dialogs work with: the data module and the two seams. All outlive every dialog.
struct TFormServices
{
    TDataNxt &DataNxt;
    UserMessages &Messages;
    GeneralErrorHandler &Errors;
};

// A dialog of the program: created hidden at start-up, shown modally and hidden again, so it
// keeps its edits and fields for the whole run.
class TModalForm : public QDialog
{
    Q_OBJECT

public:
    TModalForm(const TFormServices &services, const QString &name, const QString &caption, QSize clientSize,
               QWidget *parent);

protected:
    // A close asked for while the dialog's command waits on the node takes effect once it is over.
    void closeEvent(QCloseEvent *event) override;

    TFormServices m_services;
};
