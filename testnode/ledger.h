#pragma once

#include "block.h"
#include "nxtcrypto.h"
#include "orderbook.h"
#include "transaction.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace testnode {

constexpr Id genesisAccountId = 1739068987193023818ULL;

struct Account
{
    Id id = 0;
    std::optional<PublicKey> publicKey; // known once the node has made a transaction for it
    std::int64_t balance = 0;           // cents
    std::int64_t unconfirmedBalance = 0;
    std::map<Id, std::int64_t> assetBalances; // asset -> units; no zero entries
    std::map<Id, std::int64_t> unconfirmedAssetBalances;
};

// Whole NXT of the confirmed balance, in cents; nothing for a negative balance.
std::int64_t effectiveBalance(const Account &account);

struct Asset
{
    Id id = 0;
    Id account = 0; // issuer
    std::string name;
    std::string description;
    std::int32_t quantity = 0;
};

struct Trade
{
    Id block = 0;
    std::int32_t timestamp = 0; // the block's
    Id askOrder = 0;
    Id bidOrder = 0;
    std::int64_t quantity = 0;
    std::int64_t price = 0;
};

struct Alias
{
    std::string name;
    std::string uri;
    Id account = 0;
};

// The chain and everything derived from it: accounts, assets, order books, trades, aliases,
// and the pool of unconfirmed transactions. Not thread-safe: the node guards it with one mutex.
class Ledger
{
public:
    using Clock = std::function<std::int32_t()>; // seconds since the NXT epoch

    // Starts with the genesis block: one payment (whole NXT) from the genesis account per entry.
    // Blocks after it are forged by forger.
    Ledger(const std::vector<std::pair<Id, std::int32_t>> &genesisPayments, KeyPair forger, Clock clock);

    std::int32_t now() const { return m_clock(); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // On: every accepted transaction is confirmed at once in a block of its own.
    void setForgeEachTransaction(bool on) { m_forgeEachTransaction = on; }
    bool forgesEachTransaction() const { return m_forgeEachTransaction; }
    const KeyPair &forger() const { return m_forger; }

    // Signs the draft as sender at the current time (or at timestamp), takes it into the pool
    // and returns its id. The same transaction twice is taken once; both get the same id.
    Id submit(const KeyPair &sender, const TransactionDraft &draft);
    Id submitAt(const KeyPair &sender, const TransactionDraft &draft, std::int32_t timestamp);
    // Puts the whole pool into a new block; transactions are applied in signed-id order.
    const Block &forge(std::int32_t timestamp);

    const Account *account(Id id) const;
    const Asset *asset(Id id) const;
    const Asset *assetNamed(std::string_view lowerCaseName) const;
    const std::vector<Id> &assetIds() const { return m_assetIds; } // in issue order
    const OrderBook &asks() const { return m_asks; }
    const OrderBook &bids() const { return m_bids; }
    const std::vector<Trade> *tradesOf(Id asset) const;
    std::size_t tradeCount() const { return m_tradeCount; }
    const Transaction *transaction(Id id) const; // confirmed or in the pool
    const std::vector<Id> &pool() const { return m_pool; }
    const std::vector<Id> &confirmedTransactionsOf(Id account) const; // in the order they were confirmed
    std::size_t confirmedTransactionCount() const { return m_confirmedCount; }
    std::size_t accountCount() const { return m_accounts.size(); }
    const Alias *alias(std::string_view lowerCaseName) const;
    std::size_t aliasCount() const { return m_aliases.size(); }
    const std::vector<Block> &blocks() const { return m_blocks; }
    const Block *block(Id id) const;
    const Block &lastBlock() const { return m_blocks.back(); }
    std::int64_t totalEffectiveBalance() const;

private:
    Account &accountFor(Id id);
    void addAssetBalance(std::map<Id, std::int64_t> &balances, Id asset, std::int64_t delta);
    void applyUnconfirmed(const Transaction &transaction);
    void applyConfirmed(const Transaction &transaction, const Block &block);
    void indexConfirmed(Transaction &transaction, const Block &block);
    // The exchange: orders entering the book, matching, cancellations.
    void placeOrder(const Transaction &transaction, const OrderPlacement &placement, const Block &block);
    void matchOrders(Id asset, const Block &block);
    void cancelOrder(const Transaction &transaction, const OrderCancellation &cancellation);

    Clock m_clock;
    KeyPair m_forger;
    bool m_forgeEachTransaction = false;
    std::vector<Block> m_blocks;
    std::unordered_map<Id, std::size_t> m_blockIndex;
    std::unordered_map<Id, Transaction> m_transactions;
    std::vector<Id> m_pool;
    std::size_t m_confirmedCount = 0;
    std::unordered_map<Id, Account> m_accounts;
    std::unordered_map<Id, std::vector<Id>> m_accountTransactions;
    std::unordered_map<Id, Asset> m_assets;
    std::vector<Id> m_assetIds;
    std::unordered_map<std::string, Id> m_assetNames; // lower-case name -> asset
    OrderBook m_asks{OrderBook::Side::Ask};
    OrderBook m_bids{OrderBook::Side::Bid};
    std::unordered_map<Id, std::vector<Trade>> m_trades;
    std::size_t m_tradeCount = 0;
    std::unordered_map<std::string, Alias> m_aliases;
};

// The genesis account's key (from the real network) with a private seed of our own,
// so that the genesis payments can be built like any other transaction.
KeyPair genesisKeys();

} // namespace testnode
