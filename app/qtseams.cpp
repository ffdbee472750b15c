#include "app/qtseams.h"

#include "node/httpclient.h"
#include "node/usermessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>

#include <memory>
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
    // The hook is the installing thread's own (SetWhileWaiting), so it runs on the window's thread.
    if (QCoreApplication::instance() == nullptr)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
}

namespace {

// Runs work now, or when a request waits posts it to context; *pending says a post is under way.
void runOutsideWaits(QObject *context, const std::function<void()> &work, const std::shared_ptr<bool> &pending)
{
    // A window that has gone takes no commands, as a click on it would not reach it: a press
    // that comes after the dialog's OK closed it (over the accessibility bus, a press is a click
    // 100 ms later) must not act again.
    if (const auto *widget = qobject_cast<QWidget *>(context); widget && !widget->isVisible())
        return;
    if (!InsideWhileWaiting()) {
        *pending = false; // a post under way is spent by this run
        work();
        return;
    }
    if (std::exchange(*pending, true))
        return;
    QMetaObject::invokeMethod(
        context, [context, work, pending] {
            if (std::exchange(*pending, false)) // else it ran in between, for a later call
                runOutsideWaits(context, work, pending);
        },
        Qt::QueuedConnection);
}

} // namespace

std::function<void()> OutsideWaits(QObject *context, std::function<void()> work)
{
    return [context, work = std::move(work), pending = std::make_shared<bool>(false)] {
        runOutsideWaits(context, work, pending);
    };
}

bool CloseAfterWaits(QWidget &window, QCloseEvent &event)
{
    if (!InsideWhileWaiting())
        return false;
    event.ignore();
    OutsideWaits(&window, [&window] { window.close(); })();
    return true;
}
