// Requests about the chain and the node itself: time, state, blocks, peers, aliases, the pool.
#include "apiargs.h"
#include "apidispatcher.h"
#include "textcodec.h"

#include <thread>

namespace testnode::api {

namespace {

// Reports the ledger's current time, the same clock that getState reports.
JsonObject getTime(NodeState &state, const RequestParams &)
{
    JsonObject reply;
    reply.number("time", state.ledger.now());
    return reply;
}

JsonObject getState(NodeState &state, const RequestParams &)
{
    const Ledger &ledger = state.ledger;
    const Block &last = ledger.lastBlock();
    // The memory figures stand in for a JVM's; nothing depends on them.
    JsonObject reply;
    // numberOfOrders counts open asks and bids together; the poll, vote and unlocked-account
    // counts are fixed values.
    reply.number("numberOfPeers", std::int64_t(state.peers.size()))
        .number("numberOfPolls", 0)
        .number("numberOfVotes", 0)
        .number("availableProcessors", std::int64_t(std::max(1u, std::thread::hardware_concurrency())))
        .number("numberOfAccounts", std::int64_t(ledger.accountCount()))
        .number("numberOfUnlockedAccounts", 1)
        .number("numberOfBlocks", std::int64_t(ledger.blocks().size()))
        .number("numberOfOrders", std::int64_t(ledger.asks().size() + ledger.bids().size()))
        .number("numberOfTransactions", std::int64_t(ledger.confirmedTransactionCount()))
        .string("version", "0.8.8")
        .number("maxMemory", 954728448)
        .id("lastBlock", last.id)
        .number("totalMemory", 253231104)
        .number("numberOfAliases", std::int64_t(ledger.aliasCount()))
        .string("cumulativeDifficulty", std::to_string(last.cumulativeDifficulty))
        .number("totalEffectiveBalance", ledger.totalEffectiveBalance())
        .number("numberOfTrades", std::int64_t(ledger.tradeCount()))
        .number("time", ledger.now())
        .number("numberOfAssets", std::int64_t(ledger.assetIds().size()))
        .null("lastBlockchainFeeder")
        .number("freeMemory", 164360304);
    return reply;
}

JsonObject getBlock(NodeState &state, const RequestParams &params)
{
    // A zero or malformed id is Incorrect "block"; a well-formed id with no block is Unknown
    // block.
    const Block *block = state.ledger.block(requiredId(params, "block"));
    if (!block)
        failUnknown("block");
    return blockJson(*block);
}

JsonObject getPeers(NodeState &state, const RequestParams &)
{
    JsonArray addresses;
    // Peers are listed by address, in their stored order.
    for (const Peer &peer : state.peers)
        addresses.string(peer.address);
    JsonObject reply;
    reply.array("peers", addresses);
    return reply;
}

void stringOrNull(JsonObject &json, std::string_view key, const std::optional<std::string> &value)
{
    // Absent values are written as JSON null rather than being left out.
    if (value)
        json.string(key, *value);
    else
        json.null(key);
}

JsonObject getPeer(NodeState &state, const RequestParams &params)
{
    // The peer is found by exact address text; the first match answers.
    const std::string &address = required(params, "peer");
    for (const Peer &peer : state.peers) {
        if (peer.address != address)
            continue;
        JsonObject reply;
        reply.number("state", peer.state);
        stringOrNull(reply, "announcedAddress", peer.announcedAddress);
        reply.boolean("shareAddress", peer.shareAddress);
        // Unlike the fields written by stringOrNull, an absent hallmark is left out of the reply.
        if (peer.hallmark)
            reply.string("hallmark", *peer.hallmark);
        reply.number("weight", peer.weight)
            .number("downloadedVolume", peer.downloadedVolume)
            .number("uploadedVolume", peer.uploadedVolume);
        stringOrNull(reply, "application", peer.application);
        stringOrNull(reply, "version", peer.version);
        stringOrNull(reply, "platform", peer.platform);
        reply.boolean("blacklisted", peer.blacklisted);
        return reply;
    }
    // failUnknown throws, so the function never falls off its end.
    failUnknown("peer");
}

JsonObject getAliasURI(NodeState &state, const RequestParams &params)
{
    // Aliases are looked up in ASCII lower case, so "MyName" and "myname" find the same alias.
    const Alias *alias = state.ledger.alias(text::asciiLower(required(params, "alias")));
    if (!alias)
        failUnknown("alias");
    JsonObject reply;
    // An alias with an empty URI answers with an empty object.
    if (!alias->uri.empty())
        reply.string("uri", alias->uri);
    return reply;
}

JsonObject getUnconfirmedTransactionIds(NodeState &state, const RequestParams &)
{
    JsonObject reply;
    // Ids are listed in the order that the ledger's pool gives them.
    reply.array("unconfirmedTransactionIds", idArray(state.ledger.pool()));
    return reply;
}

} // namespace

void addChainRequests(HandlerTable &table)
{
    // Each entry binds one requestType name to its handler.
    table.emplace("getTime", &getTime);
    table.emplace("getState", &getState);
    table.emplace("getBlock", &getBlock);
    table.emplace("getPeers", &getPeers);
    table.emplace("getPeer", &getPeer);
    table.emplace("getAliasURI", &getAliasURI);
    table.emplace("getUnconfirmedTransactionIds", &getUnconfirmedTransactionIds);
}

} // namespace testnode::api
