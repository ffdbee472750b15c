#pragma once

#include "node/jsonreply.h"

#include <QString>

#include <functional>

class HttpClient;

// Runs body, then after whether or not body failed; a failure of body then goes on.
// A failure of after replaces it, as a failure in a finally block does.
void RunWithFinally(const std::function<void()> &body, const std::function<void()> &after);

// What a command shows when it finds no usable reply object.
QString JsNotAssignedMessage(); // "error: js not assigned!"

// Whether a request first closes a connection that the shared client still holds open.
enum class LeftoverConnection { Keep, Close };

// The request types of the windows that close a leftover connection before they are sent;
// every other request keeps it.
LeftoverConnection LeftoverConnectionFor(const QString &requestType);

// The request step: GET url through http (closing a leftover connection first when asked), then
// hand the reply text to handleReply, also when the GET failed (with empty text). A GET failure
// then goes on to the caller, so the rest of the command and any loop around it are skipped.
void RunRequestStep(HttpClient &http, const QString &url, LeftoverConnection leftover,
                    const std::function<void(const QString &replyText)> &handleReply);

// The request step with the reply check: handleReply receives the checked reply (no object after
// a failed GET). A reply that is JSON but not an object raises before handleReply runs.
void RunCheckedRequest(HttpClient &http, const QString &url, LeftoverConnection leftover,
                       const std::function<void(const CheckedReply &reply)> &handleReply);
