#pragma once

#include "node/usermessages.h"

#include <QObject>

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

// Connects a signal to an event handler that runs inside RunHandler, so a failure ends the
// handler at the general error handler and never crosses Qt's event loop. The connection
// lives as long as both sender and receiver. With Qt::QueuedConnection the handler runs from
// the event loop once the signalling call has returned.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection OnEvent(Sender *sender, Signal signal, Receiver *receiver, void (Receiver::*handler)(),
                                GeneralErrorHandler &errors, Qt::ConnectionType delivery = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, receiver,
        [receiver, handler, &errors] { RunHandler(errors, [receiver, handler] { (receiver->*handler)(); }); },
        delivery);
}
