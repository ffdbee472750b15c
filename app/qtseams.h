#pragma once

#include "node/usermessages.h"

#include <QObject>

#include <functional>
#include <memory>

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

// The while-waiting hook of the running program: while a request waits for the node, the windows
// take their pending repaints and the window system's events other than user input (expose,
// resize, close). User input, timers and sockets (accessibility actions) wait for the request.
void RepaintWhileWaiting();

// Runs handler inside RunHandler. When its event is delivered while a request waits (see
// RepaintWhileWaiting), it is posted to context instead and runs once no request waits, once
// however often the event came (pending, shared by the calls of one connection, says so): one
// handler never runs inside another's request.
void RunEventHandler(QObject *context, GeneralErrorHandler &errors, const std::function<void()> &handler,
                     const std::shared_ptr<bool> &pending);

// Connects a signal to an event handler that runs inside RunEventHandler, so a failure ends the
// handler at the general error handler and never crosses Qt's event loop. The connection
// lives as long as both sender and receiver. With Qt::QueuedConnection the handler runs from
// the event loop once the signalling call has returned.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection OnEvent(Sender *sender, Signal signal, Receiver *receiver, void (Receiver::*handler)(),
                                GeneralErrorHandler &errors, Qt::ConnectionType delivery = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, receiver,
        [receiver, handler, &errors, pending = std::make_shared<bool>(false)] {
            RunEventHandler(receiver, errors, [receiver, handler] { (receiver->*handler)(); }, pending);
        },
        delivery);
}
