#pragma once

#include <QDialog>

#include <functional>

class GeneralErrorHandler;
class QPushButton;
class TDataNxt;
class UserMessages;
class WorkProgress;

// What the dialogs work with: the data module, the two seams and the progress of the work going
// on. All outlive every dialog.
struct TFormServices
{
    TDataNxt &DataNxt;
    UserMessages &Messages;
    GeneralErrorHandler &Errors;
    WorkProgress &Progress;
};

// A dialog of the program: created hidden at start-up, shown modally and hidden again, so it
// keeps its edits and fields for the whole run.
class TModalForm : public QDialog
{
    Q_OBJECT

public:
    TModalForm(const TFormServices &services, const QString &name, const QString &caption, QSize clientSize,
               QWidget *parent);

    // Enter presses only the button the form marks as its default (setDefault), or the push
    // button that has the focus; Qt would make any push button the default that once had the
    // focus, or the first in the tab order when none is marked.
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A close asked for while the dialog's command waits on the node takes effect once it is over.
    void closeEvent(QCloseEvent *event) override;

    // A press of ok runs command as every command runs (never inside another's wait on the node,
    // a failure ending at the general error handler, the windows busy meanwhile), then closes the
    // dialog with the OK result, whatever the outcome, unless a close asked for during the
    // command has closed it already.
    void ConnectOkButton(QPushButton *ok, std::function<void()> command);

    TFormServices m_services;
};
