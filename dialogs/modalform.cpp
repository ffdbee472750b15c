/*
 * Base set-up shared by the program's dialogs: name, caption, modality and size at construction, a
 * close that waits for any node request, and OK buttons that close the dialog after their command.
 */
#include "dialogs/modalform.h"

#include "app/qtseams.h"
#include "node/usermessages.h"

#include <QPushButton>

TModalForm::TModalForm(const TFormServices &services, const QString &name, const QString &caption,
                       QSize clientSize, QWidget *parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
    resize(clientSize);
}

void TModalForm::closeEvent(QCloseEvent *event)
{
    if (!CloseAfterWaits(*this, *event))
        QDialog::closeEvent(event);
}

void TModalForm::ConnectOkButton(QPushButton *ok, std::function<void()> command)
{
    // The dialog accepts only if it is still visible, because the command may already have hidden
    // or closed it.
    connect(ok, &QPushButton::clicked, this, OutsideWaits(this, [this, command = std::move(command)] {
                RunHandler(m_services.Errors, command);
                if (isVisible())
                    accept();
            }));
}
