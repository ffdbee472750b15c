#pragma once

#include "node/common.h"
#include "node/httpclient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

// Where GetSecret reads the run's secret phrase. The program's start-up points it at the settings;
// with no source (or an empty source) the phrase is empty and signed requests send nothing.
void SetSecretPhraseSource(std::function<QString()> source);

// Where each new client object reads the certificates an https node must present (PEM); the
// program's start-up points it at the settings. With no source an object trusts the system's store.
void SetTrustedCertificatesSource(std::function<QByteArray()> source);

// The system's millisecond tick counter, 32 bits wide: it wraps after about 49.7 days.
using TickSource = std::function<quint32()>;
quint32 SystemTickCount();

// The client object's test for a node error reply: the reply text holds both "errorCode": and
// "errorDescription": anywhere, whatever else it holds.
bool IsNodeErrorReply(const QString &text);

// One entry of the client object's log buffer.
struct TLogEntry
{
    QString msg;
    TLogLevel level = TLogLevel::llDebugAll;
};

// A self-contained client of one node's HTTP API, with its own HTTP client (http or https), made at
// the first request and kept for the object's later requests. Failed requests give empty text and
// keep the reason in GetLastError(); the API_ operations raise Exception with that text instead.
// An ordinary object: nothing runs on another thread.
class TNXTThread
{
public:
    // CreateSuspended is kept for callers written against a thread class; it changes nothing.
    explicit TNXTThread(bool CreateSuspended = true, TickSource tickCount = SystemTickCount);
    virtual ~TNXTThread(); // runs deinit()
    TNXTThread(const TNXTThread &) = delete;
    TNXTThread &operator=(const TNXTThread &) = delete;

    virtual void Execute(); // the thread body of the original design: empty
    virtual void init();    // empty; nothing calls it
    virtual void deinit();  // closes and frees the HTTP client, when one was made

    QString ServerURL() const;
    void SetServerURL(const QString &url);

    // One GET of url as given: the reply text (bytes read as UTF-8), or empty text with the reason in
    // GetLastError(): "ClassName message" for a failed request, the whole reply for a node error reply
    // (both "errorCode": and "errorDescription": present). The secret phrase never reaches the last error.
    QString HTTPGet(const QString &url);
    // HTTPGet with beforeSend run once the connection is made and before the request goes out
    // (HttpClient::GetBytesHeld); an empty one holds nothing.
    QString HTTPGetHeld(const QString &url, const BeforeSend &beforeSend);
    // The round trip to the node on the connection the HTTP client keeps (HttpClient::Ping), with
    // the settings of a request. Raises EHttpError.
    std::chrono::microseconds Ping();
    QString GetLastError() const;
    // The URL of a signed request: ServerURL, the request type, the encoded phrase and the
    // parameters; empty text when the run has no phrase (nothing is to be sent).
    QString SignedUrl(const QString &account, const QString &requestType, const QString &parameters) const;
    // The run's secret phrase, whatever account and title are given; asks nobody.
    QString GetSecret(const QString &ForAccount, const QString &Title) const;

    // Appends to LogEntries; hands off at once from llInfo up, debug levels at most about once a second.
    void Log(const QString &msg, TLogLevel LogLevel, double timestamp);
    void SendLogDataFromThread(); // the hand-off: nothing to do in this program

    // The request catalogue. Each returns the node's full reply text, never empty: a failed request,
    // a node error reply, an empty reply or a signed request not sent for lack of a phrase raises
    // Exception with GetLastError() as its message.
    QString API_GetState();
    QString API_GetBlock(const QString &block);
    QString API_getPeers();
    QString API_getAssetIDs();
    QString API_getAliasURI(const QString &alias);
    QString API_getAssetID(const QString &assetID);
    QString API_getPeer(const QString &peername);
    QString API_getUnconfirmedTransactionIds();
    QString API_GetBalance(const QString &account);
    QString API_GetAccount(const QString &account);
    QString API_GetAccountPublicKey(const QString &account);
    QString API_GetAcountTransactionsIDs(const QString &account, qint64 timestamp);
    QString API_GetTransaction(const QString &transaction);
    QString API_GetTime();
    QString API_GetAccountCurrentBidOrderIdsAccount(const QString &account);
    QString API_GetAccountCurrentAskOrderIdsAccount(const QString &account);
    QString API_getBidOrder(const QString &orderID);
    QString API_getAskOrder(const QString &orderID);
    QString API_getAskOrderIds(const QString &assetID);
    QString API_getBidOrderIds(const QString &assetID);
    QString API_getTrades(const QString &assetID, qint64 afrom, qint64 ato); // -1: leave the index out
    QString API_zerocoinFromNxt(const QString &account, qint32 fee, qint32 deadline);
    QString API_getZerocoins(const QString &account);
    QString API_zerocoinToNxt(const QString &account, const QString &recipient, const QString &serialNumber,
                              qint32 fee, qint32 deadline);

    // The only certificates an https node may present, as PEM; empty: the system's trusted ones.
    // Taken from the trusted-certificates source when the object is made.
    QByteArray TrustedCertificates;

    void *Logic = nullptr; // the caller's; never read here
    QList<TLogEntry> LogEntries;
    quint32 LastLogSync = 0; // tick count at the last hand-off

    // The object's HTTP client, none before the first request.
    HttpClient *HTTP() const { return FHTTP.get(); }

private:

    QString DoGetState();
    QString DoGetBlock(const QString &block);
    QString DoGetPeers();
    QString DoGetAssetIDs();
    QString DoGetAliasURI(const QString &alias);
    QString DoGetAssetID(const QString &assetID);
    QString DoGetPeer(const QString &peername);
    QString DoGetUnconfirmedTransactionIds();
    QString DoGetBalance(const QString &account);
    QString DoGetAccount(const QString &account);
    QString DoGetAccountPublicKey(const QString &account);
    QString DoGetAcountTransactionsIDs(const QString &account, qint64 timestamp);
    QString DoGetTransaction(const QString &transaction);
    QString DoGetTime();
    QString DoGetAccountCurrentBidOrderIds(const QString &account);
    QString DoGetAccountCurrentAskOrderIds(const QString &account);
    QString DoGetBidOrder(const QString &orderID);
    QString DoGetAskOrder(const QString &orderID);
    QString DoGetAskOrderIds(const QString &assetID);
    QString DoGetBidOrderIds(const QString &assetID);
    QString DoGetTrades(const QString &assetID, qint64 afrom, qint64 ato);
    QString DoZerocoinFromNxt(const QString &account, qint32 fee, qint32 deadline);
    QString DoGetZerocoins(const QString &account);
    QString DoZerocoinToNxt(const QString &account, const QString &recipient, const QString &serialNumber,
                            qint32 fee, qint32 deadline);

    // The shared steps of the builders: an unsigned GET of ServerURL + path; a signed one, sent only
    // when the run has a phrase; the API_ operations' raise on empty text.
    QString GetPath(const QString &path);
    QString SignedRequest(const QString &account, const QString &requestType, const QString &parameters);
    QString RaiseOnEmpty(const QString &result) const;
    // The HTTP client, made at the first request, set up for a request to url.
    HttpClient &PreparedHTTP(const QString &url);

    QString fserverurl;
    QString FLastError;
    std::unique_ptr<HttpClient> FHTTP; // carries TLS itself: no separate handler
    TickSource m_tickCount;
};

// The node base URL that every placement's client object is given ("http://host:port", no trailing slash).
void SetNodeURL(const QString &nodeUrl);
// Places one ask (or bid) order through a fresh client object. Returns the node's reply text when
// the node accepted the order (a JSON object holding its "transaction" id), or empty text with the
// reason in NodeLastError(): the request's failure, the node's whole error reply, or what was wrong
// with the reply (phrase masked). NodeLastError() is empty when no phrase is set and nothing was sent.
// logic is stored in the object's Logic field and read by nobody; nullptr is fine.
QString PlaceAskOrder(void *logic, const QString &account, const QString &assetId, qint32 quantity, qint32 price,
                      qint32 fee, qint32 deadline);
QString PlaceBidOrder(void *logic, const QString &account, const QString &assetId, qint32 quantity, qint32 price,
                      qint32 fee, qint32 deadline);
QString NodeURL();
QString NodeLastError(); // the last error of the latest placement's client object

// A placement in three steps, so that its request can be made ahead and sent from another
// thread: made (a fresh client object for the stored node, the phrase read) on the placing
// thread, sent once on any one thread, finished on the placing thread, which then gets what
// PlaceAskOrder or PlaceBidOrder would have returned, NodeLastError set alike. Finish frees the
// client object.
class TPreparedOrder final
{
public:
    TPreparedOrder(std::unique_ptr<TNXTThread> client, QString url, QString phrase);
    TPreparedOrder(TPreparedOrder &&) noexcept;
    TPreparedOrder &operator=(TPreparedOrder &&) noexcept;
    ~TPreparedOrder();

    bool HasRequest() const { return !m_url.isEmpty(); } // false: no phrase, nothing is sent
    std::chrono::microseconds Ping();                    // TNXTThread::Ping
    void Send(const BeforeSend &beforeSend = {});        // may be called again after it sent nothing
    QString LastError() const;                           // of the last Send, phrase masked
    QString Finish();

private:
    std::unique_ptr<TNXTThread> m_client;
    QString m_url;
    QString m_phrase;
    QString m_reply;
};
TPreparedOrder PrepareAskOrder(void *logic, const QString &account, const QString &assetId, qint32 quantity,
                               qint32 price, qint32 fee, qint32 deadline);
TPreparedOrder PrepareBidOrder(void *logic, const QString &account, const QString &assetId, qint32 quantity,
                               qint32 price, qint32 fee, qint32 deadline);
