/*
 * Looks up one record by id. Each public entry clears js, maps its kind to a request type and id
 * key, and hands off to lookUp, which builds the URL, runs the checked GET and keeps a good
 * reply's object in js before handleReply sees it. A kind with no mapping throws after js is
 * cleared but before anything is sent and before handleReply runs.
 */
#include "node/nxtlookups.h"

#include "node/error.h"
#include "node/nodequery.h"
#include "node/requeststep.h"

using namespace Qt::StringLiterals;

namespace {

struct RecordRequest
{
    QString requestType;
    QString idKey;
};

RecordRequest objectRequest(int kind)
{
    switch (kind) {
    case 1:
        return {u"getAsset"_s, u"asset"_s};
    case 2:
        return {u"getAskOrder"_s, u"order"_s};
    case 3:
        return {u"getBidOrder"_s, u"order"_s};
    }
    throw Exception(u"QueryNxtObject has no record kind %1"_s.arg(kind));
}

void lookUp(HttpClient &http, const QString &myHttp, const RecordRequest &request, const QString &id, JsonReply &js,
            const std::function<void(const QString &url)> &urlBuilt,
            const std::function<void(const JsonReply &)> &handleReply)
{
    // The lambda captures js by reference, so it hands handleReply whatever the reply callback
    // stored, or none.
    const auto handle = [&] {
        if (handleReply)
            handleReply(js);
    };
    // A blank or whitespace-only id skips the request, and handleReply still runs with the js its
    // caller cleared.
    if (id.trimmed().isEmpty()) {
        handle();
        return;
    }
    // myHttp is prefixed as it is, so it has to end where the query begins, for example with "?".
    const QString url = NodeQuery(request.requestType).add(request.idKey, id).url(myHttp);
    if (urlBuilt)
        urlBuilt(url);
    // handle is the finally step, so handleReply runs whether the GET succeeds or raises. An
    // ErrorReply or NoObject reply leaves js as none.
    RunWithFinally(
        [&] {
            RunCheckedRequest(http, url, LeftoverConnectionFor(request.requestType), [&js](const CheckedReply &reply) {
                if (reply.outcome == ReplyOutcome::GoodReply)
                    js = reply.object;
            });
        },
        handle);
}

} // namespace

void QueryNxtObject(HttpClient &http, const QString &myHttp, int kind, const QString &id, JsonReply &js,
                    const std::function<void(const JsonReply &)> &handleReply)
{
    js.reset();
    lookUp(http, myHttp, objectRequest(kind), id, js, nullptr, handleReply);
}

void QueryNxtTransaction(HttpClient &http, const QString &myHttp, int kind, const QString &id, JsonReply &js,
                         const std::function<void(const QString &url)> &urlBuilt,
                         const std::function<void(const JsonReply &)> &handleReply)
{
    js.reset();
    if (kind != 1)
        throw Exception(u"QueryNxtTransaction has no record kind %1"_s.arg(kind));
    lookUp(http, myHttp, {u"getTransaction"_s, u"transaction"_s}, id, js, urlBuilt, handleReply);
}
