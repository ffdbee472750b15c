#include "node/requeststep.h"

#include "node/httpclient.h"

#include <exception>

void RunWithFinally(const std::function<void()> &body, const std::function<void()> &after)
{
    std::exception_ptr failure;
    try {
        body();
    } catch (...) {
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
    RunWithFinally([&] { replyText = http.Get(url); }, [&] { handleReply(replyText); });
}

void RunCheckedRequest(HttpClient &http, const QString &url, LeftoverConnection leftover,
                       const std::function<void(const CheckedReply &reply)> &handleReply)
{
    RunRequestStep(http, url, leftover, [&handleReply](const QString &replyText) { handleReply(CheckReply(replyText)); });
}
