#pragma once

#include <QString>

#include <functional>

class HttpClient;
class UserMessages;

// The two signed requests of the dialogs: issueAsset and transferAsset. Every value is
// form-encoded, so a blank, "&" or "=" reaches the node as part of the one value typed. What the
// dialogs show of a URL or a reply has the secret phrase masked (MaskSecret).

// The issue dialog's texts as typed; nothing is trimmed or converted.
struct IssueAssetFields
{
    QString name;
    QString description;
    QString quantity;
    QString fee;
};

// myHttp "requestType=issueAsset&secretPhrase=...&name=...&description=...&quantity=...&fee=...&deadline=900".
QString IssueAssetUrl(const QString &myHttp, const QString &secretPhrase, const IssueAssetFields &fields);

// The settings the issue command puts on the shared client, in this order, for the rest of the run:
// user agent, content type "text/xml; charset=utf-8", content encoding "utf-8", no options,
// character set "utf-8", read time-out 30000 ms.
void ApplyIssueClientSettings(HttpClient &http);

// The issue command: closes a leftover connection, puts the issue settings on http, shows the URL
// (masked) through showUrl, GETs it and shows one message: "error: js not assigned!" without a
// reply object (JSON that is no object included), "Issue Asset successed !" for a reply that holds
// the new transaction, else the reply text (masked). A failed GET still shows the message first,
// then raises.
void IssueAsset(HttpClient &http, const QString &myHttp, const QString &secretPhrase, const IssueAssetFields &fields,
                const std::function<void(const QString &url)> &showUrl, UserMessages &messages);

// The transfer dialog's values: recipient and asset from the opening command, the rest as typed.
struct TransferAssetFields
{
    QString recipient;
    QString assetid;
    QString quantity;
    QString fee;
    QString deadline;
};

// myHttp "requestType=transferAsset&recipient=...&secretPhrase=...&asset=...&quantity=...&fee=...&deadline=...".
QString TransferAssetUrl(const QString &myHttp, const QString &secretPhrase, const TransferAssetFields &fields);

// The transfer command: GETs the URL (a leftover connection is kept), puts the reply text (masked)
// into the memo through setMemo and shows "error: js not assigned!" without a reply object,
// "transfer asset succeed !" for a reply that holds the new transaction, and for any other object
// the URL (masked) in the memo and the reply text as the message. A failed GET runs this on an
// empty reply, then raises; so does JSON that is no object.
void TransferAsset(HttpClient &http, const QString &myHttp, const QString &secretPhrase,
                   const TransferAssetFields &fields, const std::function<void(const QString &text)> &setMemo,
                   UserMessages &messages);
