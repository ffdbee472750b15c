#include "app/qtseams.h"

#include "node/usermessages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

void ShowBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QApplication::applicationName(), ShownText(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText); // reply texts are shown as they came, never rendered as markup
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
