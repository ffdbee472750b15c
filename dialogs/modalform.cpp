#include "dialogs/modalform.h"

#include "app/qtseams.h"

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
