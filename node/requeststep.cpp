/*
 * Wraps a node request in finally-style steps: the GET runs, the reply handler always runs after
 * it, and a GET failure is rethrown only once the handler is done. RunRequestStep closes a
 * leftover connection first for the listed request types. RunCheckedRequest wraps the handler so
 * it is given CheckReply's result instead of raw text.
 */
#include "node/requeststep.h"

#include "node/httpclient.h"

#include <QSet>

#include <exception>

using namespace Qt::StringLiterals;

QString JsNotAssignedMessage()
{
    return u"error: js not assigned!"_s;
}

LeftoverConnection LeftoverConnectionFor(const QString &requestType)
{
    // Exactly these ten names map to Close; any other name, the empty one included, maps to Keep.
    static const QSet<QString> closing{
        u"getAsset"_s,      u"getAskOrder"_s,    u"getBidOrder"_s,    u"getTransaction"_s, u"getAskOrderIds"_s,
        u"getBidOrderIds"_s, u"cancelAskOrder"_s, u"cancelBidOrder"_s, u"getTrades"_s,      u"issueAsset"_s,
    };
    return closing.contains(requestType) ? LeftoverConnection::Close : LeftoverConnection::Keep;
}

void RunWithFinally(const std::function<void()> &body, const std::function<void()> &after)
{
    std::exception_ptr failure;
    try {
        body();
    } catch (...) {
        // Only the failure is kept here; after runs outside the catch, so a throw from it leaves
        // this function and the kept failure is dropped.
        failure = std::current_exception();
    }
    after();
    if (failure)
        std::rethrow_exception(failure);
}

void RunRequestStep(HttpClient &http, const QString &url, LeftoverConnection leftover,
                    const std::function<void(const QString &replyText)> &handleReply)
{
    if (leftover == LeftoverConnection::Close && http.Connected())
        http.Disconnect();
    QString replyText;
    // replyText stays empty when Get throws, so handleReply then sees empty text before the
    // failure is rethrown.
    RunWithFinally([&] { replyText = http.Get(url); }, [&] { handleReply(replyText); });
}

void RunCheckedRequest(HttpClient &http, const QString &url, LeftoverConnection leftover,
                       const std::function<void(const CheckedReply &reply)> &handleReply)
{
    RunRequestStep(http, url, leftover, [&handleReply](const QString &replyText) { handleReply(CheckReply(replyText)); });
}
