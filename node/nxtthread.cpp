/*
 * Wraps GET requests to a node. TNXTThread builds request paths from encoded parameters and reuses
 * one HttpClient per object. It turns transport failures and node error replies into empty text,
 * with a masked message in FLastError, which the API_ methods raise as exceptions. Signed requests
 * ask a process-wide phrase source for the secret and send nothing without one. Order placement
 * runs Prepare, Send and Finish in that order: a fresh client is built for the stored node URL,
 * its reply is judged as a transaction or a refusal, the reason is kept for NodeLastError, and the
 * client is freed.
 */
#include "node/nxtthread.h"

#include "node/error.h"
#include "node/httpclient.h"
#include "node/jsonreply.h"
#include "node/redaction.h"
#include "node/usermessages.h"

#include <charconv>
#include <chrono>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Set on the client only when PreparedHTTP creates it, so every request of one object carries the
// same agent text.
const QString kUserAgent = u"Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                           u"Chrome/32.0.1700.76 Safari/537.36"_s;
const QString kSecretTitle = u"Secret input dialog"_s;

// Argument cuts: most texts are ids, peer names and aliases may be long, serial numbers between.
constexpr qsizetype kTextCut = 22;
constexpr qsizetype kNameCut = 255;
constexpr qsizetype kSerialCut = 100;

// Function-local statics hold the two sources, the node URL and the last order error for the whole
// process, shared by every TNXTThread. With no phrase source set, GetSecret returns empty text and
// the signed builders send nothing.
std::function<QString()> &secretPhraseSource()
{
    static std::function<QString()> source;
    return source;
}

std::function<QByteArray()> &trustedCertificatesSource()
{
    static std::function<QByteArray()> source;
    return source;
}

// Read only when an order is prepared, so SetNodeURL affects later placements and not one already
// prepared.
QString &nodeUrl()
{
    static QString url;
    return url;
}

// Written by Finish and cleared by the Place functions; NodeLastError returns it.
QString &nodeLastError()
{
    static QString text;
    return text;
}

// The first length UTF-16 units of text; a pair cut in half loses its first half too, which
// would otherwise reach the node as a replacement character.
QString cutText(const QString &text, qsizetype length)
{
    // When the high half of a pair is the 22nd unit and the cut is 22, left keeps that half and
    // the chop leaves 21 units.
    QString cut = text.left(length);
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

// Query parameters after the request type, each "&" key "=" value with the value encoded, so that
// a value holding "&" or "=" stays one value. Appended in place: every order builds its query.
class Parameters final
{
public:
    // The value is cut before it is encoded, so the limit counts UTF-16 units of the typed text,
    // not encoded bytes. An id gets the default of 22.
    Parameters &text(QStringView key, const QString &value, qsizetype cut = kTextCut)
    {
        appendKey(key);
        m_text += QLatin1StringView(EncodeQueryValue(cutText(value, cut)));
        return *this;
    }
    Parameters &number(QStringView key, qint64 value)
    {
        appendKey(key);
        char digits[24]; // the longest qint64 is 20 characters
        // to_chars writes no terminator. end marks where the digits stop, and the Latin-1 view
        // appends exactly those characters.
        const char *const end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
        m_text += QLatin1StringView(digits, end);
        return *this;
    }
    QString str() const { return m_text; }

private:
    // Only values are encoded. Keys are written as given, and each caller here passes a fixed
    // name.
    void appendKey(QStringView key)
    {
        if (m_text.isEmpty())
            m_text.reserve(160); // an order's parameters without reallocation
        m_text += u'&';
        m_text += key;
        m_text += u'=';
    }

    QString m_text;
};

// For example, "getBlock" with a block of "123" gives "/nxt?requestType=getBlock&block=123". With
// no parameters, only the request type follows.
QString requestPath(const QString &requestType, const Parameters &parameters = {})
{
    return u"/nxt?requestType="_s + requestType + parameters.str();
}

// The secret phrase a signed URL carries, decoded; empty for an unsigned one.
QString phraseOf(const QString &url)
{
    // The key is matched without regard to case. 13 is the length of "secretPhrase=", so start is
    // the value's first character. A missing "&" takes the rest of the URL.
    const qsizetype key = url.indexOf(u"secretPhrase="_s, 0, Qt::CaseInsensitive);
    if (key < 0)
        return {};
    const qsizetype start = key + 13;
    const qsizetype end = url.indexOf(u'&', start);
    QByteArray bytes = url.mid(start, end < 0 ? -1 : end - start).toLatin1();
    // A "+" is read as a blank, as form encoding writes one, before the %XX escapes are decoded.
    // The bytes are read as UTF-8 to give back the phrase as typed.
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// Keeps the secret phrase of a signed URL out of any text made from its request.
QString redactPhraseOf(const QString &url, const QString &text)
{
    return MaskSecret(text, phraseOf(url));
}

} // namespace

// A text test, not a parse. Both keys must appear, each written without a blank before its colon,
// and a reply naming only one of them does not count.
bool IsNodeErrorReply(const QString &text)
{
    return text.contains(u"\"errorCode\":"_s) && text.contains(u"\"errorDescription\":"_s);
}

void SetSecretPhraseSource(std::function<QString()> source)
{
    secretPhraseSource() = std::move(source);
}

void SetTrustedCertificatesSource(std::function<QByteArray()> source)
{
    trustedCertificatesSource() = std::move(source);
}

// Milliseconds since the steady clock's epoch, cut to 32 bits. The count wraps after 2^32 ms,
// about 49.7 days.
quint32 SystemTickCount()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return quint32(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

// A null tick source falls back to SystemTickCount. Trusted certificates are copied from their
// source once here, so a source set later reaches only clients built afterwards.
TNXTThread::TNXTThread(bool CreateSuspended, TickSource tickCount) : m_tickCount(std::move(tickCount))
{
    Q_UNUSED(CreateSuspended);
    if (!m_tickCount)
        m_tickCount = SystemTickCount;
    LastLogSync = m_tickCount();
    if (const auto &source = trustedCertificatesSource())
        TrustedCertificates = source();
}

TNXTThread::~TNXTThread()
{
    deinit();
}

void TNXTThread::Execute() {}

void TNXTThread::init() {}

// Runs from the destructor, so a Disconnect failure is swallowed rather than let out. An object
// that never made a client has nothing to close.
void TNXTThread::deinit()
{
    if (!FHTTP)
        return;
    try {
        FHTTP->Disconnect();
    } catch (...) {
        // A connection that will not close cleanly is dropped with its client below.
    }
    FHTTP.reset();
}

QString TNXTThread::ServerURL() const
{
    return fserverurl;
}

void TNXTThread::SetServerURL(const QString &url)
{
    fserverurl = url;
}

// The client is made once per object and then reused. Each call reapplies the content headers,
// clears Options and copies the certificates, so an earlier request's settings do not carry over.
// URLs containing "/nxt?requestType" get a 30 s read timeout; any other URL gets 10 s.
HttpClient &TNXTThread::PreparedHTTP(const QString &url)
{
    if (!FHTTP) {
        FHTTP = std::make_unique<HttpClient>();
        FHTTP->Request.UserAgent = kUserAgent;
    }
    FHTTP->Request.ContentType = u"text/xml; charset=utf-8"_s;
    FHTTP->Request.ContentEncoding = u"utf-8"_s;
    FHTTP->Options = {};
    FHTTP->Request.CharSet = u"utf-8"_s;
    FHTTP->ReadTimeout = url.contains(u"/nxt?requestType"_s) ? 30000ms : 10000ms;
    FHTTP->TrustedCertificates = TrustedCertificates;
    return *FHTTP;
}

QString TNXTThread::HTTPGet(const QString &url)
{
    return HTTPGetHeld(url, {});
}

QString TNXTThread::HTTPGetHeld(const QString &url, const BeforeSend &beforeSend)
{
    // Cleared first so a message never outlives its request. An empty result with FLastError still
    // empty means the body itself was empty.
    FLastError.clear();
    HttpClient &http = PreparedHTTP(url);
    QString text;
    try {
        // A beforeSend hook selects GetBytesHeld, which receives the hook; without one, plain
        // GetBytes is used. Either body is decoded as UTF-8.
        text = QString::fromUtf8(beforeSend ? http.GetBytesHeld(url, beforeSend) : http.GetBytes(url));
    } catch (const Exception &e) {
        // Masked because the message comes from a request whose URL may hold the phrase.
        FLastError = redactPhraseOf(url, e.className() + u' ' + e.message());
        return {};
    }
    // A node error reply arrives as an ordinary body. It is moved into FLastError, so the caller
    // sees the same empty result as for a transport failure.
    if (IsNodeErrorReply(text)) {
        FLastError = redactPhraseOf(url, text);
        return {};
    }
    return text;
}

// Sends the ping to fserverurl through the same prepared client a GET uses.
std::chrono::microseconds TNXTThread::Ping()
{
    return PreparedHTTP(fserverurl).Ping(fserverurl);
}

QString TNXTThread::GetLastError() const
{
    return FLastError;
}

// Both arguments are ignored. The phrase comes from the process-wide source and is empty when none
// is set.
QString TNXTThread::GetSecret(const QString &ForAccount, const QString &Title) const
{
    Q_UNUSED(ForAccount);
    Q_UNUSED(Title);
    const auto &source = secretPhraseSource();
    return source ? source() : QString();
}

void TNXTThread::Log(const QString &msg, TLogLevel LogLevel, double timestamp)
{
    Q_UNUSED(timestamp);
    LogEntries.append({msg, LogLevel});
    // Entries at llInfo and above are handed off at once. Lower ones wait until more than 1000
    // ticks have passed since the last hand-off: with LastLogSync at 5000, a debug entry at 5800
    // only queues, while one at 6001 sends.
    const quint32 now = m_tickCount();
    // Wraps as the 32-bit counter does: near the wrap a debug entry may be handed off early.
    if (LogLevel >= TLogLevel::llInfo || now > quint32(LastLogSync + 1000u)) {
        SendLogDataFromThread();
        LastLogSync = now;
    }
}

void TNXTThread::SendLogDataFromThread() {}

// The server URL and path are joined as they are, so a server URL ending in "/" gives "//nxt?".
QString TNXTThread::GetPath(const QString &path)
{
    return HTTPGet(fserverurl + path);
}

// The phrase goes right after the request type, then the given parameters, which must already
// start with "&", as Parameters::str gives them. An empty phrase yields an empty URL, which
// SignedRequest and TPreparedOrder::Send take as nothing to send.
QString TNXTThread::SignedUrl(const QString &account, const QString &requestType, const QString &parameters) const
{
    const QString phrase = GetSecret(cutText(account, kTextCut), kSecretTitle);
    if (phrase.isEmpty())
        return {};
    return fserverurl + requestPath(requestType) + u"&secretPhrase="_s + QLatin1StringView(EncodeQueryValue(phrase))
           + parameters;
}

QString TNXTThread::SignedRequest(const QString &account, const QString &requestType, const QString &parameters)
{
    const QString url = SignedUrl(account, requestType, parameters);
    return url.isEmpty() ? QString() : HTTPGet(url);
}

// Turns a failed request's empty result into an Exception carrying FLastError.
QString TNXTThread::RaiseOnEmpty(const QString &result) const
{
    if (result.isEmpty())
        throw Exception(FLastError);
    return result;
}

// Unsigned builders.

QString TNXTThread::DoGetState()
{
    return GetPath(requestPath(u"getState"_s));
}

QString TNXTThread::DoGetBlock(const QString &block)
{
    return GetPath(requestPath(u"getBlock"_s, Parameters().text(u"block", block)));
}

QString TNXTThread::DoGetPeers()
{
    return GetPath(requestPath(u"getPeers"_s));
}

QString TNXTThread::DoGetAssetIDs()
{
    return GetPath(requestPath(u"getAssetIds"_s));
}

QString TNXTThread::DoGetAliasURI(const QString &alias)
{
    return GetPath(requestPath(u"getAliasURI"_s, Parameters().text(u"alias", alias, kNameCut)));
}

QString TNXTThread::DoGetAssetID(const QString &assetID)
{
    return GetPath(requestPath(u"getAsset"_s, Parameters().text(u"asset", assetID)));
}

QString TNXTThread::DoGetPeer(const QString &peername)
{
    return GetPath(requestPath(u"getPeer"_s, Parameters().text(u"peer", peername, kNameCut)));
}

QString TNXTThread::DoGetUnconfirmedTransactionIds()
{
    return GetPath(requestPath(u"getUnconfirmedTransactionIds"_s));
}

QString TNXTThread::DoGetBalance(const QString &account)
{
    return GetPath(requestPath(u"getBalance"_s, Parameters().text(u"account", account)));
}

QString TNXTThread::DoGetAccount(const QString &account)
{
    return GetPath(requestPath(u"getAccount"_s, Parameters().text(u"account", account)));
}

QString TNXTThread::DoGetAccountPublicKey(const QString &account)
{
    return GetPath(requestPath(u"getAccountPublicKey"_s, Parameters().text(u"account", account)));
}

QString TNXTThread::DoGetAcountTransactionsIDs(const QString &account, qint64 timestamp)
{
    return GetPath(requestPath(u"getAccountTransactionIds"_s,
                               Parameters().text(u"account", account).number(u"timestamp", timestamp)));
}

QString TNXTThread::DoGetTransaction(const QString &transaction)
{
    return GetPath(requestPath(u"getTransaction"_s, Parameters().text(u"transaction", transaction)));
}

QString TNXTThread::DoGetTime()
{
    return GetPath(requestPath(u"getTime"_s));
}

QString TNXTThread::DoGetAccountCurrentBidOrderIds(const QString &account)
{
    return GetPath(requestPath(u"getAccountCurrentBidOrderIds"_s, Parameters().text(u"account", account)));
}

QString TNXTThread::DoGetAccountCurrentAskOrderIds(const QString &account)
{
    return GetPath(requestPath(u"getAccountCurrentAskOrderIds"_s, Parameters().text(u"account", account)));
}

QString TNXTThread::DoGetBidOrder(const QString &orderID)
{
    return GetPath(requestPath(u"getBidOrder"_s, Parameters().text(u"order", orderID)));
}

QString TNXTThread::DoGetAskOrder(const QString &orderID)
{
    return GetPath(requestPath(u"getAskOrder"_s, Parameters().text(u"order", orderID)));
}

QString TNXTThread::DoGetAskOrderIds(const QString &assetID)
{
    // The timestamp is always sent as 0 for both order id lists.
    return GetPath(requestPath(u"getAskOrderIds"_s, Parameters().text(u"asset", assetID).number(u"timestamp", 0)));
}

QString TNXTThread::DoGetBidOrderIds(const QString &assetID)
{
    return GetPath(requestPath(u"getBidOrderIds"_s, Parameters().text(u"asset", assetID).number(u"timestamp", 0)));
}

// A value of -1 for either index leaves that parameter out of the query.
QString TNXTThread::DoGetTrades(const QString &assetID, qint64 afrom, qint64 ato)
{
    Parameters parameters;
    parameters.text(u"asset", assetID);
    if (afrom != -1)
        parameters.number(u"firstIndex", afrom);
    if (ato != -1)
        parameters.number(u"lastIndex", ato);
    return GetPath(requestPath(u"getTrades"_s, parameters));
}

// Signed builders: nothing is sent without a phrase. The account only says whose phrase is asked for.

QString TNXTThread::DoZerocoinFromNxt(const QString &account, qint32 fee, qint32 deadline)
{
    // The amount is fixed at 100, and fee and deadline come from the caller.
    return SignedRequest(account, u"zerocoinFromNxt"_s,
                         Parameters().number(u"amount", 100).number(u"fee", fee).number(u"deadline", deadline).str());
}

QString TNXTThread::DoGetZerocoins(const QString &account)
{
    // Nothing follows the phrase, so the URL ends with it.
    return SignedRequest(account, u"getZerocoins"_s, QString());
}

QString TNXTThread::DoZerocoinToNxt(const QString &account, const QString &recipient, const QString &serialNumber,
                                    qint32 fee, qint32 deadline)
{
    // The amount sent is 100 less the fee, computed in 64 bits, so a fee of 1 asks for 99. The
    // serial number may use up to 100 units.
    return SignedRequest(account, u"zerocoinToNxt"_s,
                         Parameters()
                             .text(u"serialNumber", serialNumber, kSerialCut)
                             .text(u"recipient", recipient)
                             .number(u"amount", 100 - qint64(fee))
                             .number(u"fee", fee)
                             .number(u"deadline", deadline)
                             .str());
}

namespace {

// Written in this order: asset, quantity, price, fee, deadline. Each starts with "&", ready to
// follow the phrase in SignedUrl.
QString orderParameters(const QString &assetId, qint32 quantity, qint32 price, qint32 fee, qint32 deadline)
{
    return Parameters()
        .text(u"asset", assetId)
        .number(u"quantity", quantity)
        .number(u"price", price)
        .number(u"fee", fee)
        .number(u"deadline", deadline)
        .str();
}

} // namespace

// The offered operations: each raises where its builder gives empty text.

QString TNXTThread::API_GetState() { return RaiseOnEmpty(DoGetState()); }
QString TNXTThread::API_GetBlock(const QString &block) { return RaiseOnEmpty(DoGetBlock(block)); }
QString TNXTThread::API_getPeers() { return RaiseOnEmpty(DoGetPeers()); }
QString TNXTThread::API_getAssetIDs() { return RaiseOnEmpty(DoGetAssetIDs()); }
QString TNXTThread::API_getAliasURI(const QString &alias) { return RaiseOnEmpty(DoGetAliasURI(alias)); }
QString TNXTThread::API_getAssetID(const QString &assetID) { return RaiseOnEmpty(DoGetAssetID(assetID)); }
QString TNXTThread::API_getPeer(const QString &peername) { return RaiseOnEmpty(DoGetPeer(peername)); }
QString TNXTThread::API_getUnconfirmedTransactionIds() { return RaiseOnEmpty(DoGetUnconfirmedTransactionIds()); }
QString TNXTThread::API_GetBalance(const QString &account) { return RaiseOnEmpty(DoGetBalance(account)); }
QString TNXTThread::API_GetAccount(const QString &account) { return RaiseOnEmpty(DoGetAccount(account)); }
QString TNXTThread::API_GetAccountPublicKey(const QString &account)
{
    return RaiseOnEmpty(DoGetAccountPublicKey(account));
}
QString TNXTThread::API_GetAcountTransactionsIDs(const QString &account, qint64 timestamp)
{
    return RaiseOnEmpty(DoGetAcountTransactionsIDs(account, timestamp));
}
QString TNXTThread::API_GetTransaction(const QString &transaction)
{
    return RaiseOnEmpty(DoGetTransaction(transaction));
}
QString TNXTThread::API_GetTime() { return RaiseOnEmpty(DoGetTime()); }
QString TNXTThread::API_GetAccountCurrentBidOrderIdsAccount(const QString &account)
{
    return RaiseOnEmpty(DoGetAccountCurrentBidOrderIds(account));
}
QString TNXTThread::API_GetAccountCurrentAskOrderIdsAccount(const QString &account)
{
    return RaiseOnEmpty(DoGetAccountCurrentAskOrderIds(account));
}
QString TNXTThread::API_getBidOrder(const QString &orderID) { return RaiseOnEmpty(DoGetBidOrder(orderID)); }
QString TNXTThread::API_getAskOrder(const QString &orderID) { return RaiseOnEmpty(DoGetAskOrder(orderID)); }
QString TNXTThread::API_getAskOrderIds(const QString &assetID) { return RaiseOnEmpty(DoGetAskOrderIds(assetID)); }
QString TNXTThread::API_getBidOrderIds(const QString &assetID) { return RaiseOnEmpty(DoGetBidOrderIds(assetID)); }
QString TNXTThread::API_getTrades(const QString &assetID, qint64 afrom, qint64 ato)
{
    return RaiseOnEmpty(DoGetTrades(assetID, afrom, ato));
}
QString TNXTThread::API_zerocoinFromNxt(const QString &account, qint32 fee, qint32 deadline)
{
    return RaiseOnEmpty(DoZerocoinFromNxt(account, fee, deadline));
}
QString TNXTThread::API_getZerocoins(const QString &account) { return RaiseOnEmpty(DoGetZerocoins(account)); }
QString TNXTThread::API_zerocoinToNxt(const QString &account, const QString &recipient, const QString &serialNumber,
                                      qint32 fee, qint32 deadline)
{
    return RaiseOnEmpty(DoZerocoinToNxt(account, recipient, serialNumber, fee, deadline));
}

// Module routines of the order placement.

void SetNodeURL(const QString &nodeUrl)
{
    ::nodeUrl() = nodeUrl;
}

QString NodeURL()
{
    return nodeUrl();
}

// Empty after a placed order. Otherwise it holds the GET's masked message, a refusal from
// refusalOf, or the empty-reply note.
QString NodeLastError()
{
    return nodeLastError();
}

namespace {

// What NodeLastError shows of a reply: one line, the phrase masked, at most this long.
constexpr qsizetype kReplyExcerpt = 200;

// Why a reply that came through places no order, or empty text when it places one: an accepted
// order is a JSON object holding the new transaction's id. A refusal that describes itself is
// kept whole (masked), as a node error reply is; any other reply is named with an excerpt.
QString refusalOf(const QString &reply, const QString &phrase)
{
    // The whole reply is masked before OneLineText shortens it to 200 units.
    const auto excerpt = [&] { return OneLineText(MaskSecret(reply, phrase), kReplyExcerpt); };
    ReplyOutcome outcome = ReplyOutcome::NoObject;
    try {
        // Valid JSON that is not an object raises EJsonError. Text that is not JSON at all comes
        // back as NoObject. The two cases get different messages.
        outcome = TransactionReplyOutcome(reply);
    } catch (const EJsonError &) {
        return u"The node's reply is not a JSON object: "_s + excerpt();
    }
    switch (outcome) {
    case ReplyOutcome::GoodReply:
        return {};
    case ReplyOutcome::NoObject:
        return u"The node's reply is not JSON: "_s + excerpt();
    case ReplyOutcome::ErrorReply:
        break;
    }
    // A reply such as {"errorCode":4,"errorDescription":"..."} is kept whole, with the phrase
    // masked. An object that holds neither a description nor a transaction gets the excerpt
    // instead.
    if (!ErrorDescriptionOf(reply).isEmpty())
        return MaskSecret(reply, phrase);
    return u"The node's reply holds no transaction: "_s + excerpt();
}

// Builds a client for the stored node URL and signs the order parameters into its URL. It then
// asks the phrase source again for the phrase that Finish masks. An empty phrase leaves the URL
// empty, so Send sends nothing. logic is only stored on the client.
TPreparedOrder prepareOrder(void *logic, const QString &requestType, const QString &account, const QString &assetId,
                            qint32 quantity, qint32 price, qint32 fee, qint32 deadline)
{
    auto client = std::make_unique<TNXTThread>(true);
    client->SetServerURL(nodeUrl());
    client->Logic = logic;
    const QString url = client->SignedUrl(account, requestType, orderParameters(assetId, quantity, price, fee, deadline));
    const QString phrase = client->GetSecret(QString(), kSecretTitle);
    return TPreparedOrder(std::move(client), url, phrase);
}

} // namespace

TPreparedOrder::TPreparedOrder(std::unique_ptr<TNXTThread> client, QString url, QString phrase)
    : m_client(std::move(client)), m_url(std::move(url)), m_phrase(std::move(phrase))
{
}

// A moved-from order keeps a null client.
TPreparedOrder::TPreparedOrder(TPreparedOrder &&) noexcept = default;
TPreparedOrder &TPreparedOrder::operator=(TPreparedOrder &&) noexcept = default;
TPreparedOrder::~TPreparedOrder() = default;

std::chrono::microseconds TPreparedOrder::Ping()
{
    return m_client->Ping();
}

// An empty URL means no phrase was given. m_reply then stays empty, and Finish decides what to
// report.
void TPreparedOrder::Send(const BeforeSend &beforeSend)
{
    if (!m_url.isEmpty())
        m_reply = m_client->HTTPGetHeld(m_url, beforeSend);
}

// Needs the client, so this, like Ping, is valid only before Finish frees it.
QString TPreparedOrder::LastError() const
{
    return m_client->GetLastError();
}

// The order counts as placed only for a reply that holds its transaction; every other reply
// gives empty text with the reason in NodeLastError.
QString TPreparedOrder::Finish()
{
    // Starts from the GET's own message. A reply that came through may still replace it with a
    // refusal.
    nodeLastError() = m_client->GetLastError();
    // exchange empties m_reply, so this call consumes the reply.
    QString result = std::exchange(m_reply, QString());
    if (!result.isEmpty()) {
        const QString refusal = refusalOf(result, m_phrase);
        if (!refusal.isEmpty()) {
            nodeLastError() = refusal;
            result.clear();
        }
    } else if (nodeLastError().isEmpty() && !m_phrase.isEmpty()) {
        nodeLastError() = u"The node's reply is empty"_s;
    }
    // The client is freed here, so Finish is the last call on the object, and Ping and LastError
    // must come before it.
    m_client.reset();
    return result;
}

TPreparedOrder PrepareAskOrder(void *logic, const QString &account, const QString &assetId, qint32 quantity,
                               qint32 price, qint32 fee, qint32 deadline)
{
    return prepareOrder(logic, u"placeAskOrder"_s, account, assetId, quantity, price, fee, deadline);
}

TPreparedOrder PrepareBidOrder(void *logic, const QString &account, const QString &assetId, qint32 quantity,
                               qint32 price, qint32 fee, qint32 deadline)
{
    return prepareOrder(logic, u"placeBidOrder"_s, account, assetId, quantity, price, fee, deadline);
}

// One placement: a fresh client object for the stored node, freed before it returns.
QString PlaceAskOrder(void *logic, const QString &account, const QString &assetId, qint32 quantity, qint32 price,
                      qint32 fee, qint32 deadline)
{
    // Cleared so an earlier placement's message cannot show while this one is prepared; Finish
    // sets it again.
    nodeLastError().clear();
    TPreparedOrder order = PrepareAskOrder(logic, account, assetId, quantity, price, fee, deadline);
    order.Send();
    return order.Finish();
}

QString PlaceBidOrder(void *logic, const QString &account, const QString &assetId, qint32 quantity, qint32 price,
                      qint32 fee, qint32 deadline)
{
    nodeLastError().clear();
    TPreparedOrder order = PrepareBidOrder(logic, account, assetId, quantity, price, fee, deadline);
    order.Send();
    return order.Finish();
}
