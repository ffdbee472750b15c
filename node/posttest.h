#pragma once

#include <QString>

#include <functional>

class HttpClient;
class UserMessages;

// Where Button1 posts: the node on this machine, whatever node the settings name.
QString LocalNodePostUrl(); // "http://127.0.0.1:6876/nxt"

// Button1's test of a request by POST: sets the content type of the shared client to
// "application/x-www-form-urlencoded" (it stays for the rest of the run), posts the body
// "requestType=getTime" to url, then shows the reply text and hands it to appendLine (as a memo
// shows it, ShownText). A failed
// POST shows "登陆失败" (followed by the reason when an https node was refused for its
// certificate) and goes no further; the (empty) reply is still shown and appended.
void RunPostTest(HttpClient &http, const QString &url, UserMessages &messages,
                 const std::function<void(const QString &line)> &appendLine);
