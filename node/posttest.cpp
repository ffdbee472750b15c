#include "node/posttest.h"

#include "node/error.h"
#include "node/httpclient.h"
#include "node/usermessages.h"

#include <exception>

using namespace Qt::StringLiterals;

QString LocalNodePostUrl()
{
    return u"http://127.0.0.1:6876/nxt"_s;
}

void RunPostTest(HttpClient &http, const QString &url, UserMessages &messages,
                 const std::function<void(const QString &line)> &appendLine)
{
    QString response;
    try {
        http.Request.ContentType = u"application/x-www-form-urlencoded"_s;
        response = http.Post(url, QByteArrayLiteral("requestType=getTime"));
    } catch (const ETlsError &e) {
        // An https node refused for its certificate: "failed" alone would not say what to mend.
        messages.ShowMessage(u"登陆失败: "_s + e.message());
    } catch (const std::exception &) {
        // The test only tells whether the node answered; the reason is not shown.
        messages.ShowMessage(u"登陆失败"_s);
    }
    messages.ShowMessage(response);
    appendLine(ShownText(response)); // a memo line of megabytes would hold the window for minutes
}
