// Requests about one account or one transaction.
#include "apiargs.h"
#include "apidispatcher.h"
#include "numberparse.h"

#include <algorithm>

namespace testnode::api {

namespace {

// A well-formed id that the ledger does not hold ends in failUnknown for "account".
const Account &requiredAccount(const Ledger &ledger, const RequestParams &params)
{
    const Account *account = ledger.account(requiredId(params, "account"));
    if (!account)
        failUnknown("account");
    return *account;
}

JsonObject getBalance(NodeState &state, const RequestParams &params)
{
    // A well-formed account the node has never seen simply has nothing.
    const Account *known = state.ledger.account(requiredId(params, "account"));
    // A default-constructed Account stands in for an unknown account, so the reply still carries
    // all three numbers.
    const Account account = known ? *known : Account{};
    JsonObject reply;
    reply.number("unconfirmedBalance", account.unconfirmedBalance)
        .number("balance", account.balance)
        .number("effectiveBalance", effectiveBalance(account));
    return reply;
}

JsonObject getAccount(NodeState &state, const RequestParams &params)
{
    const Account &account = requiredAccount(state.ledger, params);
    JsonObject reply;
    reply.number("balance", account.balance).number("effectiveBalance", effectiveBalance(account));
    // The public key appears only when the account has one, and assetBalances appears only when
    // the account holds any asset.
    if (account.publicKey)
        reply.string("publicKey", toHex(*account.publicKey));
    if (!account.assetBalances.empty()) {
        // The ids are collected first and then ordered by inJavaHashOrder, so the array follows
        // that order rather than the map's.
        std::vector<Id> assets;
        for (const auto &entry : account.assetBalances)
            assets.push_back(entry.first);
        JsonArray balances;
        for (const Id asset : inJavaHashOrder(assets)) {
            JsonObject item;
            item.number("balance", account.assetBalances.at(asset)).id("asset", asset);
            balances.object(item);
        }
        reply.array("assetBalances", balances);
    }
    return reply;
}

JsonObject getAccountPublicKey(NodeState &state, const RequestParams &params)
{
    const Account &account = requiredAccount(state.ledger, params);
    JsonObject reply;
    if (account.publicKey)
        reply.string("publicKey", toHex(*account.publicKey));
    return reply;
}

// "type" and "subtype" filters: anything that is not a byte means "any".
int byteFilter(const RequestParams &params, std::string_view name)
{
    const std::string *value = params.find(name);
    const auto parsed = value ? numbers::parseJava<std::int8_t>(*value) : std::nullopt;
    // A value outside the byte range or not a number gives -1, and the filters test type >= 0. Any
    // negative value, such as "-5", therefore also means any.
    return parsed ? *parsed : -1;
}

JsonObject getAccountTransactionIds(NodeState &state, const RequestParams &params)
{
    // Presence is checked for account and then for timestamp before the account is looked up,
    // which fixes the order in which failures are reported.
    required(params, "account");
    const std::string &timestampValue = required(params, "timestamp");
    const Account &account = requiredAccount(state.ledger, params);
    const auto timestamp = numbers::parseJava<std::int32_t>(timestampValue);
    // Only timestamps from 0 up are accepted; the filter below keeps transactions at or after this
    // value.
    if (!timestamp || *timestamp < 0)
        failIncorrect("timestamp");
    const int type = byteFilter(params, "type");
    const int subtype = byteFilter(params, "subtype");

    std::vector<const Transaction *> matching;
    for (const Id id : state.ledger.confirmedTransactionsOf(account.id)) {
        const Transaction *transaction = state.ledger.transaction(id);
        if (transaction->timestamp < *timestamp || (type >= 0 && transaction->draft.type != type)
            || (subtype >= 0 && transaction->draft.subtype != subtype))
            continue;
        matching.push_back(transaction);
    }
    // The stable sort keeps the ledger's order among transactions that share a timestamp.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const Transaction *a, const Transaction *b) { return a->timestamp < b->timestamp; });
    JsonArray ids;
    for (const Transaction *transaction : matching)
        ids.id(transaction->id);
    JsonObject reply;
    reply.array("transactionIds", ids);
    return reply;
}

JsonObject getTransaction(NodeState &state, const RequestParams &params)
{
    const Transaction *transaction = state.ledger.transaction(requiredId(params, "transaction"));
    if (!transaction)
        failUnknown("transaction");
    std::optional<std::int32_t> confirmations;
    // Only a transaction with a height gets a count, for example last block 100 minus height 97
    // gives 3; a transaction without one is passed on without confirmations.
    if (transaction->height)
        confirmations = state.ledger.lastBlock().height - *transaction->height;
    return transactionJson(*transaction, confirmations);
}

} // namespace

void addAccountRequests(HandlerTable &table)
{
    // Each name is the request type a dispatcher looks up to reach the handler beside it.
    table.emplace("getBalance", &getBalance);
    table.emplace("getAccount", &getAccount);
    table.emplace("getAccountPublicKey", &getAccountPublicKey);
    table.emplace("getAccountTransactionIds", &getAccountTransactionIds);
    table.emplace("getTransaction", &getTransaction);
}

} // namespace testnode::api
