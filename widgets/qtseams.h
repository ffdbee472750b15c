#pragma once

#include "node/usermessages.h"

#include <QObject>

#include <functional>

class QCloseEvent;
class QPushButton;
class QWidget;

// The seams as the running program has them: modal message boxes.
class QtUserMessages final : public UserMessages
{
public:
    // An information box titled with the application's name.
    void ShowMessage(const QString &text) override;
};

class QtGeneralErrorHandler final : public GeneralErrorHandler
{
public:
    // An error box titled with the application's name that shows the failure's text.
    void ShowException(const QString &text) override;
};

// The while-waiting hook of the running program: while a request waits for the node (or
// WaitWhileWaiting for work done elsewhere, such as the precise network-time reading), the
// windows take their pending repaints and the window system's events (expose, resize, close),
// and in the same turn the repaints those events ask for. The user's
// clicks and keys are held and reach their windows in order once no request waits and no message
// box or other modal window stands in front of them, so after the command that waited, its
// messages included. Timers wait for the request to end; handlers that other events reach (posted
// calls, the accessibility bus) are held back by OutsideWaits.
void RepaintWhileWaiting();

// A slot that runs work from the event loop but never inside a request's wait (see
// RepaintWhileWaiting): called while a request waits, it posts work to context, to run once no
// request waits, and once however often it was called meanwhile. Work for a widget that is not
// shown when its turn comes is dropped. One handler never runs inside another's request, whether
// its event came as a posted call or over the accessibility bus.
std::function<void()> OutsideWaits(QObject *context, std::function<void()> work);

// A Stop button for a window's long work, hidden until ShowStop shows it. Its press is taken at
// once, by the mouse or by its shortcut (Alt+S), also while a request waits, when other input is
// held: onStop then runs inside that wait, so it must do no more than note the request (the work
// stops at its next check, after the request in flight). A press disables the button until it is
// shown anew.
QPushButton *NewStopButton(QWidget *parent, std::function<void()> onStop);
// Shows a button that NewStopButton made, ready to be pressed, or hides it.
void ShowStop(QPushButton &button, bool shown);

// For a window's closeEvent: while a request waits, ignores the close and asks for it again once
// no request waits (OutsideWaits), so a window never goes away under a command; true then.
bool CloseAfterWaits(QWidget &window, QCloseEvent &event);

// Connects a signal to an event handler that runs inside RunHandler and OutsideWaits, so a failure
// ends the handler at the general error handler and never crosses Qt's event loop. The connection
// lives as long as both sender and receiver. With Qt::QueuedConnection the handler runs from
// the event loop once the signalling call has returned.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection OnEvent(Sender *sender, Signal signal, Receiver *receiver, void (Receiver::*handler)(),
                                GeneralErrorHandler &errors, Qt::ConnectionType delivery = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, receiver,
        OutsideWaits(receiver,
                     [receiver, handler, &errors] {
                         RunHandler(errors, [receiver, handler] { (receiver->*handler)(); });
                     }),
        delivery);
}
