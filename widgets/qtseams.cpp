#include "widgets/qtseams.h"

#include "node/httpclient.h"
#include "node/usermessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace {

using namespace std::chrono_literals;

// Makes the event again, later: input to a window kept for when it may act, or none for other
// events. Mouse and wheel events are kept as their values and made anew when handed over: such an
// event shares its point with the pointing device, which every later event changes. Touch and
// tablet input go on to the window, which turns what the widgets do not take into mouse input.
using InputMaker = std::function<std::unique_ptr<QEvent>()>;

InputMaker KeptInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto &m = static_cast<const QMouseEvent &>(event);
        return [type = m.type(), position = m.position(), scene = m.scenePosition(), global = m.globalPosition(),
                button = m.button(), buttons = m.buttons(), modifiers = m.modifiers(), source = m.source(),
                device = QPointer<const QPointingDevice>(m.pointingDevice()), timestamp = m.timestamp()] {
            auto made = std::make_unique<QMouseEvent>(type, position, scene, global, button, buttons, modifiers, source,
                                                      device ? device.get() : QPointingDevice::primaryPointingDevice());
            made->setTimestamp(timestamp);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    case QEvent::Wheel: {
        const auto &w = static_cast<const QWheelEvent &>(event);
        return [position = w.position(), global = w.globalPosition(), pixels = w.pixelDelta(), angle = w.angleDelta(),
                buttons = w.buttons(), modifiers = w.modifiers(), phase = w.phase(), inverted = w.inverted(),
                source = w.source(), device = QPointer<const QPointingDevice>(w.pointingDevice()),
                timestamp = w.timestamp()] {
            auto made = std::make_unique<QWheelEvent>(position, global, pixels, angle, buttons, modifiers, phase,
                                                      inverted, source,
                                                      device ? device.get() : QPointingDevice::primaryPointingDevice());
            made->setTimestamp(timestamp);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return [kept = std::shared_ptr<QEvent>(event.clone())] { return std::unique_ptr<QEvent>(kept->clone()); };
    default:
        return nullptr;
    }
}

// A Stop button: a press through its shortcut clicks it at once. The platform's shortcut press
// clicks after a 100 ms timer, which no wait runs, so the click would come after the command.
class StopButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            if (isVisible() && isEnabled())
                click();
            return true;
        }
        return QPushButton::event(event);
    }
};

// The Stop buttons, whose mouse input goes to their windows at once during a wait.
QList<QPointer<QPushButton>> &StopButtons()
{
    static QList<QPointer<QPushButton>> buttons;
    return buttons;
}

// The Stop button that a mouse press at position (window coordinates) would press, or none.
QPushButton *StopButtonAt(const QWindow &window, QPoint position)
{
    const QWindow *modal = QGuiApplication::modalWindow();
    if (modal != nullptr && modal != &window)
        return nullptr;
    for (const QPointer<QPushButton> &button : StopButtons()) {
        if (button && button->isVisible() && button->isEnabled() && button->window()->windowHandle() == &window
            && button->rect().contains(button->mapFrom(button->window(), position)))
            return button;
    }
    return nullptr;
}

// A press on a Stop button, and the moves and the release that go with it, are not held.
bool TakenAtOnce(const QWindow &window, const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return StopButtonAt(window, static_cast<const QMouseEvent &>(event).position().toPoint()) != nullptr;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return std::any_of(StopButtons().cbegin(), StopButtons().cend(), [&](const QPointer<QPushButton> &button) {
            return button && button->isDown() && button->window()->windowHandle() == &window;
        });
    default:
        return false;
    }
}

// The user's input to the windows while a request waits, kept in order and handed to its windows
// once no request waits and no modal window (a message the command shows) stands in front of
// them, so a click lands after the command as the user made it. Left to the platform, input held
// back by the wait would come out in the loop of that message, which drops input to every other
// window.
class HeldInput final : public QObject
{
public:
    explicit HeldInput(QObject *parent) : QObject(parent) {}

    // The one instance of the program, made on first use.
    static HeldInput &Instance()
    {
        static QPointer<HeldInput> instance;
        if (!instance)
            instance = new HeldInput(QCoreApplication::instance());
        return *instance;
    }

    // Takes the window system's input meanwhile; the windows get the rest of its events.
    void ProcessEventsHoldingInput()
    {
        QCoreApplication::instance()->installEventFilter(this);
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
        // What those events asked for (a repaint after an expose or a resize, an answer to the
        // accessibility bus) is posted meanwhile, for the next pass: without this one it would
        // wait for the next turn of the hook.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Input comes from the window system to a window first; a widget gets it from there.
        auto *window = qobject_cast<QWindow *>(watched);
        if (window == nullptr || TakenAtOnce(*window, *event))
            return false;
        InputMaker kept = KeptInput(*event);
        if (!kept)
            return false;
        m_input.push_back({window, std::move(kept)});
        ReleaseLater(0ms);
        return true;
    }

private:
    struct Input
    {
        QPointer<QWindow> window;
        InputMaker event;
    };

    void ReleaseLater(std::chrono::milliseconds delay)
    {
        if (std::exchange(m_releaseDue, true))
            return;
        QTimer::singleShot(delay, this, [this] {
            m_releaseDue = false;
            Release();
        });
    }

    // Whether window can take its input now: no modal window stands in front of it, and it is
    // active again once a message in front of it has closed (its activation would take the focus
    // from the control that a click made the focus, and a button that loses the focus while
    // pressed gives no click). An inactive window gets its input after a while all the same.
    bool Ready(const QWindow &window)
    {
        const QWindow *modal = QGuiApplication::modalWindow();
        if (modal != nullptr && modal != &window) {
            m_readySince.invalidate();
            return false;
        }
        if (QGuiApplication::focusWindow() == &window)
            return true;
        if (!m_readySince.isValid())
            m_readySince.start();
        return m_readySince.elapsed() >= InactiveWindowWait.count();
    }

    void Release()
    {
        // A click handed over may run a command, whose message loop comes back here.
        if (m_releasing || InsideWhileWaiting()) {
            ReleaseLater(RetryInterval);
            return;
        }
        const QScopedValueRollback releasing(m_releasing, true);
        while (!m_input.empty()) {
            const QWindow *window = m_input.front().window;
            if (window != nullptr && window->isVisible() && !Ready(*window)) {
                ReleaseLater(RetryInterval);
                return;
            }
            Input input = std::move(m_input.front());
            m_input.pop_front();
            // A window no longer shown takes none of it, as the window system would not give it.
            if (input.window && input.window->isVisible()) {
                const std::unique_ptr<QEvent> event = input.event();
                QCoreApplication::sendEvent(input.window, event.get());
            }
        }
        m_readySince.invalidate();
    }

    static constexpr std::chrono::milliseconds RetryInterval{50};
    static constexpr std::chrono::milliseconds InactiveWindowWait{1000};

    std::deque<Input> m_input;
    QElapsedTimer m_readySince; // since the front input's window was free of modal windows but inactive
    bool m_releaseDue = false;
    bool m_releasing = false;
};

void ShowBox(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, QApplication::applicationName(), ShownText(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText); // reply texts are shown as they came, never rendered as markup
    // A box in the middle of a command waits for the user, not the user for the command.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy)
        QGuiApplication::restoreOverrideCursor();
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
    HeldInput::Instance().ProcessEventsHoldingInput();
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

QPushButton *NewStopButton(QWidget *parent, std::function<void()> onStop)
{
    auto *button = new StopButton(QStringLiteral("&Stop"), parent);
    button->setObjectName(QStringLiteral("btnStop"));
    // A click leaves the focus where it is: taken during a wait, it would end an edit's editing
    // (and run its exit handler) inside the command.
    button->setFocusPolicy(Qt::TabFocus);
    button->hide();
    StopButtons().removeAll(nullptr);
    StopButtons().append(button);
    QObject::connect(button, &QPushButton::clicked, button, [button, onStop = std::move(onStop)] {
        button->setEnabled(false);
        onStop();
    });
    return button;
}

void ShowStop(QPushButton &button, bool shown)
{
    if (!shown) {
        button.hide();
    } else if (button.isHidden()) {
        button.setEnabled(true);
        button.show();
    }
}

bool CloseAfterWaits(QWidget &window, QCloseEvent &event)
{
    if (!InsideWhileWaiting())
        return false;
    event.ignore();
    OutsideWaits(&window, [&window] { window.close(); })();
    return true;
}
