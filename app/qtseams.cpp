#include "app/qtseams.h"

#include "node/httpclient.h"
#include "node/usermessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <utility>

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

void RepaintWhileWaiting()
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
}

namespace {

// Posts handler to context, to run once no request waits; *pending says it is still wanted.
void postHandler(QObject *context, GeneralErrorHandler &errors, const std::function<void()> &handler,
                 const std::shared_ptr<bool> &pending)
{
    QMetaObject::invokeMethod(
        context, [context, &errors, handler, pending] {
            if (!*pending)
                return; // the handler ran in between, for a later event
            if (InsideWhileWaiting()) {
                postHandler(context, errors, handler, pending); // comes round after every hook
                return;
            }
            *pending = false;
            RunHandler(errors, handler);
        },
        Qt::QueuedConnection);
}

} // namespace

void RunEventHandler(QObject *context, GeneralErrorHandler &errors, const std::function<void()> &handler,
                     const std::shared_ptr<bool> &pending)
{
    if (InsideWhileWaiting()) {
        if (!std::exchange(*pending, true))
            postHandler(context, errors, handler, pending);
        return;
    }
    *pending = false;
    RunHandler(errors, handler);
}
