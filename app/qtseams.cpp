#include "app/qtseams.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void ShowBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

void QtUserMessages::ShowMessage(const QString &text)
{
    ShowBox(QMessageBox::Information, text);
}

void QtGeneralErrorHandler::ShowException(const QString &text)
{
    ShowBox(QMessageBox::Critical, text);
}
