// Requests about assets, their order books and their trades.
#include "apiargs.h"
#include "apidispatcher.h"
#include "numberparse.h"

#include <limits>

namespace testnode::api {

namespace {

enum class Side { Ask, Bid };

const OrderBook &bookOf(const Ledger &ledger, Side side)
{
    // Ask and bid handlers share one body and differ only in which book they read.
    return side == Side::Ask ? ledger.asks() : ledger.bids();
}

const char *orderIdsKey(Side side)
{
    return side == Side::Ask ? "askOrderIds" : "bidOrderIds";
}

const Asset &knownAsset(const Ledger &ledger, Id id)
{
    const Asset *asset = ledger.asset(id);
    if (!asset)
        failUnknown("asset");
    return *asset;
}

const Asset &requiredAsset(const Ledger &ledger, const RequestParams &params)
{
    // requiredId turns a zero or malformed id into Incorrect "asset"; only a well-formed id that
    // no asset has becomes Unknown asset.
    return knownAsset(ledger, requiredId(params, "asset"));
}

// getTrades only parses the id and leaves 0 to the lookup, so 0 is an unknown asset there,
// not an incorrect one.
const Asset &tradedAsset(const Ledger &ledger, const RequestParams &params)
{
    const numbers::ParsedId id = numbers::parseUnsignedId(required(params, "asset"));
    if (id.status != numbers::IdStatus::Ok)
        failIncorrect("asset");
    return knownAsset(ledger, id.value);
}

JsonObject getAssetIds(NodeState &state, const RequestParams &)
{
    JsonObject reply;
    // The ids are listed in inJavaHashOrder rather than in the ledger's own order.
    reply.array("assetIds", idArray(inJavaHashOrder(state.ledger.assetIds())));
    return reply;
}

JsonObject getAsset(NodeState &state, const RequestParams &params)
{
    const Asset &asset = requiredAsset(state.ledger, params);
    JsonObject reply;
    reply.number("quantity", asset.quantity).string("name", asset.name);
    // An empty description is left out of the reply instead of being written as an empty string.
    if (!asset.description.empty())
        reply.string("description", asset.description);
    reply.id("account", asset.account);
    return reply;
}

template <Side side>
JsonObject getOrderIds(NodeState &state, const RequestParams &params)
{
    const Asset &asset = requiredAsset(state.ledger, params);
    const std::string *limitValue = params.find("limit");
    // A limit that does not parse as a 32-bit number counts as no limit, so every id is listed.
    const auto limit = limitValue ? numbers::parseJava<std::int32_t>(*limitValue) : std::nullopt;
    std::vector<Id> ids = bookOf(state.ledger, side).idsOf(asset.id);
    if (limit)
        ids.resize(std::min(ids.size(), std::size_t(std::max(0, *limit))));
    JsonObject reply;
    reply.array(orderIdsKey(side), idArray(ids));
    return reply;
}

template <Side side>
JsonObject getOrder(NodeState &state, const RequestParams &params)
{
    const Order *order = bookOf(state.ledger, side).find(requiredId(params, "order"));
    if (!order)
        failUnknown("order");
    JsonObject reply;
    reply.number("quantity", order->quantity)
        .number("price", order->price)
        .id("asset", order->asset)
        .id("account", order->account);
    return reply;
}

template <Side side>
JsonObject getAccountCurrentOrderIds(NodeState &state, const RequestParams &params)
{
    const Account *account = state.ledger.account(requiredId(params, "account"));
    if (!account)
        failUnknown("account");
    const std::string *assetValue = params.find("asset");
    // An absent asset gives a default ParsedId; that case, a malformed value and a zero all fall
    // to the all-assets case below.
    const numbers::ParsedId asset = assetValue ? numbers::parseUnsignedId(*assetValue) : numbers::ParsedId{};
    const bool allAssets = asset.status != numbers::IdStatus::Ok || asset.value == 0;
    const OrderBook &book = bookOf(state.ledger, side);
    JsonArray ids;
    // Every order in the book is scanned and filtered by owner, and the output follows
    // inJavaHashOrder.
    for (const Id id : inJavaHashOrder(book.allIds())) {
        const Order *order = book.find(id);
        if (order->account == account->id && (allAssets || order->asset == asset.value))
            ids.id(id);
    }
    JsonObject reply;
    reply.array(orderIdsKey(side), ids);
    return reply;
}

std::int32_t indexValue(const RequestParams &params, std::string_view name, std::int32_t fallback)
{
    const std::string *value = params.find(name);
    const auto parsed = value ? numbers::parseJava<std::int32_t>(*value) : std::nullopt;
    // A value that is absent or does not parse gives the fallback, not an error.
    return parsed ? *parsed : fallback;
}

JsonObject getTrades(NodeState &state, const RequestParams &params)
{
    const Asset &asset = tradedAsset(state.ledger, params);
    // A negative firstIndex is clamped to 0.
    const std::int32_t firstIndex = std::max(0, indexValue(params, "firstIndex", 0));
    const std::int32_t lastIndex = indexValue(params, "lastIndex", std::numeric_limits<std::int32_t>::max());
    const std::vector<Trade> *trades = state.ledger.tradesOf(asset.id);
    JsonArray items;
    if (trades) {
        // This is done in 64 bits so the default lastIndex of INT32_MAX plus one does not
        // overflow; with 5 trades, firstIndex 1 and lastIndex 2 give end 3 and list trades 1 and
        // 2.
        const auto end = std::min<std::int64_t>(std::int64_t(lastIndex) + 1, std::int64_t(trades->size()));
        // When firstIndex is at or past end, for example with a negative lastIndex, the loop does
        // not run and trades is empty.
        for (std::int64_t index = firstIndex; index < end; ++index) {
            const Trade &trade = (*trades)[std::size_t(index)];
            JsonObject item;
            item.number("quantity", trade.quantity)
                .id("askOrderId", trade.askOrder)
                .id("bidOrderId", trade.bidOrder)
                .number("price", trade.price)
                .number("timestamp", trade.timestamp);
            items.object(item);
        }
    }
    JsonObject reply;
    reply.array("trades", items);
    // A real node of this release trips over an asset that has never traded, and says so.
    if (!trades)
        reply.string("error", "java.lang.NullPointerException");
    return reply;
}

} // namespace

void addAssetRequests(HandlerTable &table)
{
    // Each name maps to one handler; the templates give the ask and bid forms of the same request.
    table.emplace("getAssetIds", &getAssetIds);
    table.emplace("getAsset", &getAsset);
    table.emplace("getAskOrderIds", &getOrderIds<Side::Ask>);
    table.emplace("getBidOrderIds", &getOrderIds<Side::Bid>);
    table.emplace("getAskOrder", &getOrder<Side::Ask>);
    table.emplace("getBidOrder", &getOrder<Side::Bid>);
    table.emplace("getAccountCurrentAskOrderIds", &getAccountCurrentOrderIds<Side::Ask>);
    table.emplace("getAccountCurrentBidOrderIds", &getAccountCurrentOrderIds<Side::Bid>);
    table.emplace("getTrades", &getTrades);
}

} // namespace testnode::api
