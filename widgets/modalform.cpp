/*
 * Sets each dialog up as modal, hidden until shown, and shapes its handling of keys and closes. A
 * close asked for during a wait on the node is put off until the wait ends. The OK command runs
 * outside such waits with errors routed to the handler, then closes the dialog.
 */
#include "widgets/modalform.h"

#include "app/workprogress.h"
#include "widgets/qtseams.h"
#include "node/usermessages.h"

#include <QKeyEvent>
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

void TModalForm::setVisible(bool visible)
{
    if (visible) {
        for (QPushButton *button : findChildren<QPushButton *>()) {
            // A button in a nested window, whose window() is not this dialog, keeps its own
            // setting.
            if (button->window() == this)
                button->setAutoDefault(false);
        }
    }
    QDialog::setVisible(visible);
}

void TModalForm::keyPressEvent(QKeyEvent *event)
{
    // The push button that has the focus takes Enter. One that is not the default passes Enter
    // on to its window, so it is pressed here (Space it takes itself).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget())) {
            focused->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TModalForm::closeEvent(QCloseEvent *event)
{
    // During a wait the close is ignored and posted again for later; otherwise the base class
    // closes the dialog.
    if (!CloseAfterWaits(*this, *event))
        QDialog::closeEvent(event);
}

void TModalForm::ConnectOkButton(QPushButton *ok, std::function<void()> command)
{
    connect(ok, &QPushButton::clicked, this, OutsideWaits(this, [this, command = std::move(command)] {
                RunHandler(m_services.Errors, [this, &command] {
                    // The Work object lasts only as long as the command, so the busy state ends
                    // before accept.
                    const WorkProgress::Work work(m_services.Progress);
                    command();
                });
                // A close asked for during the command has already hidden the dialog, and accept
                // is then skipped.
                if (isVisible())
                    accept();
            }));
}
