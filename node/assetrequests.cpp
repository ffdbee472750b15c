/*
 * Builds and sends the two signed asset requests. Each URL builder chains NodeQuery adds in a
 * fixed parameter order and ends with url(myHttp). Each command builds its URL, sends it through
 * the shared HttpClient and turns CheckTransactionReply's outcome into one message. The secret
 * phrase is masked with MaskSecret before any URL or reply text is shown. IssueAsset first resets
 * the connection and the client settings; TransferAsset changes neither, so it sends with whatever
 * settings an earlier issue command left on the client.
 */
#include "node/assetrequests.h"

#include "node/error.h"
#include "node/httpclient.h"
#include "node/jsonreply.h"
#include "node/nodequery.h"
#include "node/redaction.h"
#include "node/requeststep.h"
#include "node/usermessages.h"

using namespace Qt::StringLiterals;


QString IssueAssetUrl(const QString &myHttp, const QString &secretPhrase, const IssueAssetFields &fields)
{
    // The deadline here is the fixed 900, not a typed field, unlike the transfer URL's.
    return NodeQuery(u"issueAsset"_s)
        .add(u"secretPhrase"_s, secretPhrase)
        .add(u"name"_s, fields.name)
        .add(u"description"_s, fields.description)
        .add(u"quantity"_s, fields.quantity)
        .add(u"fee"_s, fields.fee)
        .addLiteral(u"&deadline=900"_s)
        .url(myHttp);
}

void ApplyIssueClientSettings(HttpClient &http)
{
    http.Request.UserAgent = u"Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                             u"Chrome/32.0.1700.76 Safari/537.36"_s;
    http.Request.ContentType = u"text/xml; charset=utf-8"_s;
    http.Request.ContentEncoding = u"utf-8"_s;
    http.Options = {};
    http.Request.CharSet = u"utf-8"_s;
    // Perform lowers this to any read time-out ceiling that is set. When the plan gives no total
    // limit, Perform allows the whole request readTimeout times kWholeRequestFactor.
    http.ReadTimeout = std::chrono::milliseconds(30000);
}

void IssueAsset(HttpClient &http, const QString &myHttp, const QString &secretPhrase, const IssueAssetFields &fields,
                const std::function<void(const QString &url)> &showUrl, UserMessages &messages)
{
    // Disconnect only shuts the socket down; the GET below finds that connection dead and opens a
    // new one.
    if (http.Connected())
        http.Disconnect();
    ApplyIssueClientSettings(http);
    const QString url = IssueAssetUrl(myHttp, secretPhrase, fields);
    QString replyText;
    // The outcome is shown whatever happened to the request; a failure goes on after it.
    RunWithFinally(
        [&] {
            // The masked URL is shown before the GET, so it appears even when Get raises for a
            // failed request.
            showUrl(MaskSecret(url, secretPhrase));
            replyText = http.Get(url);
        },
        [&] {
            CheckedReply reply;
            try {
                reply = CheckTransactionReply(replyText);
            } catch (const EJsonError &) {
                // JSON, but no object: no usable reply, as for a reply that is not JSON at all.
            }
            switch (reply.outcome) {
            case ReplyOutcome::NoObject:
                messages.ShowMessage(JsNotAssignedMessage());
                break;
            case ReplyOutcome::ErrorReply:
                messages.ShowMessage(ShownText(MaskSecret(replyText, secretPhrase)));
                break;
            case ReplyOutcome::GoodReply:
                messages.ShowMessage(u"Issue Asset successed !"_s);
                break;
            }
        });
}

QString TransferAssetUrl(const QString &myHttp, const QString &secretPhrase, const TransferAssetFields &fields)
{
    return NodeQuery(u"transferAsset"_s)
        .add(u"recipient"_s, fields.recipient)
        .add(u"secretPhrase"_s, secretPhrase)
        .add(u"asset"_s, fields.assetid)
        .add(u"quantity"_s, fields.quantity)
        .add(u"fee"_s, fields.fee)
        .add(u"deadline"_s, fields.deadline)
        .url(myHttp);
}

void TransferAsset(HttpClient &http, const QString &myHttp, const QString &secretPhrase,
                   const TransferAssetFields &fields, const std::function<void(const QString &text)> &setMemo,
                   UserMessages &messages)
{
    const QString url = TransferAssetUrl(myHttp, secretPhrase, fields);
    RunRequestStep(http, url, LeftoverConnectionFor(u"transferAsset"_s), [&](const QString &replyText) {
        // The memo is filled before the check, so the masked reply stays visible even when
        // CheckTransactionReply raises, which is not caught here.
        setMemo(ShownText(MaskSecret(replyText, secretPhrase))); // the memo wraps: a long line costs minutes
        const CheckedReply reply = CheckTransactionReply(replyText);
        switch (reply.outcome) {
        case ReplyOutcome::NoObject:
            messages.ShowMessage(JsNotAssignedMessage());
            break;
        case ReplyOutcome::GoodReply:
            messages.ShowMessage(u"transfer asset succeed !"_s);
            break;
        case ReplyOutcome::ErrorReply:
            // This replaces the reply text put in the memo above; the reply text is shown as the
            // message instead.
            setMemo(MaskSecret(url, secretPhrase));
            messages.ShowMessage(ShownText(MaskSecret(replyText, secretPhrase)));
            break;
        }
    });
}
