/*
 * Keeps the test chain. The constructor builds the genesis block, submit pools signed
 * transactions, and forge moves the pool into a new block. Each transaction goes through
 * applyUnconfirmed when it is taken in, then through indexConfirmed and applyConfirmed when its
 * block is made. Unconfirmed balances therefore show reservations at once, while confirmed
 * balances change only in blocks. Accounts are created on first touch, and lookups of unknown ids
 * give null or an empty list.
 */
#include "ledger.h"

#include "textcodec.h"

#include <algorithm>
#include <stdexcept>

namespace testnode {

namespace {

template <class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// A shared empty list lets confirmedTransactionsOf return a reference for accounts that have none.
const std::vector<Id> noTransactions;

} // namespace

KeyPair genesisKeys()
{
    KeyPair keys;
    fromHex("1259ec21d31a30898d7cd1609f80d9668b4778e3d97e941044b39f0c44d2e51b", keys.publicKey.data(),
            keys.publicKey.size());
    keys.privateSeed = sha256(std::string_view("zentravo-testnode genesis signer"));
    return keys;
}

std::int64_t effectiveBalance(const Account &account)
{
    // Rounds down to a multiple of 100 cents: 1299 gives 1200, and a zero or negative balance
    // gives 0.
    return account.balance > 0 ? account.balance / 100 * 100 : 0;
}

Ledger::Ledger(const std::vector<std::pair<Id, std::int32_t>> &genesisPayments, KeyPair forger, Clock clock)
    : m_clock(std::move(clock)), m_forger(forger)
{
    const KeyPair genesis = genesisKeys();
    std::vector<Id> ids;
    for (const auto &[recipient, amount] : genesisPayments) {
        TransactionDraft draft;
        draft.deadline = 0;
        draft.fee = 0;
        draft.recipient = recipient;
        draft.amount = amount;
        const Transaction transaction = makeTransaction(draft, 0, genesis);
        // Genesis payments have timestamp, deadline and fee all 0. An id seen twice makes the
        // constructor throw before any block exists.
        if (!m_transactions.emplace(transaction.id, transaction).second)
            throw std::invalid_argument("two genesis payments to one account");
        ids.push_back(transaction.id);
    }
    std::vector<const Transaction *> payload;
    for (const Id id : ids)
        payload.push_back(&m_transactions.at(id));
    m_blocks.push_back(makeGenesisBlock(payload, genesis.publicKey));
    m_blockIndex.emplace(genesisBlockId, 0);
    accountFor(genesisAccountId).publicKey = genesis.publicKey;
    // Genesis transactions take the same three steps as forged ones, so the genesis account ends
    // up negative by the total paid out.
    for (const Id id : ids) {
        Transaction &transaction = m_transactions.at(id);
        applyUnconfirmed(transaction);
        indexConfirmed(transaction, m_blocks.back());
        applyConfirmed(transaction, m_blocks.back());
    }
    accountFor(accountIdFromPublicKey(m_forger.publicKey)).publicKey = m_forger.publicKey;
}

Id Ledger::submit(const KeyPair &sender, const TransactionDraft &draft)
{
    return submitAt(sender, draft, now());
}

Id Ledger::submitAt(const KeyPair &sender, const TransactionDraft &draft, std::int32_t timestamp)
{
    const Transaction transaction = makeTransaction(draft, timestamp, sender);
    // The check comes before any balance change, so a resubmission is never reserved twice.
    if (m_transactions.count(transaction.id) != 0)
        return transaction.id;
    accountFor(transaction.sender).publicKey = sender.publicKey;
    applyUnconfirmed(transaction);
    m_transactions.emplace(transaction.id, transaction);
    m_pool.push_back(transaction.id);
    // Forging takes the whole pool, including transactions submitted before this mode was switched
    // on.
    if (m_forgeEachTransaction)
        forge(now());
    return transaction.id;
}

const Block &Ledger::forge(std::int32_t timestamp)
{
    std::vector<Id> ids = m_pool;
    m_pool.clear();
    // Comparing ids as signed values puts ids with the top bit set first; this is the order in
    // which balances change.
    std::sort(ids.begin(), ids.end(), [](Id a, Id b) { return std::int64_t(a) < std::int64_t(b); });
    std::vector<const Transaction *> payload;
    for (const Id id : ids)
        payload.push_back(&m_transactions.at(id));
    Block block = makeBlock(m_blocks.back(), timestamp, payload, m_forger);
    // The previous block is linked before push_back, which may reallocate m_blocks and invalidate
    // references into it. The index records the position the new block is about to take.
    m_blocks.back().nextBlock = block.id;
    m_blockIndex.emplace(block.id, m_blocks.size());
    m_blocks.push_back(std::move(block));
    const Block &forged = m_blocks.back();
    for (const Id id : ids) {
        Transaction &transaction = m_transactions.at(id);
        indexConfirmed(transaction, forged);
        applyConfirmed(transaction, forged);
    }
    Account &generator = accountFor(forged.generator);
    // Fees are whole units while balances are in cents, hence the factor of 100. The generator is
    // credited after the block's transactions are applied.
    generator.balance += std::int64_t(forged.totalFee) * 100;
    generator.unconfirmedBalance += std::int64_t(forged.totalFee) * 100;
    return forged;
}

Account &Ledger::accountFor(Id id)
{
    Account &account = m_accounts[id];
    account.id = id;
    return account;
}

void Ledger::addAssetBalance(std::map<Id, std::int64_t> &balances, Id asset, std::int64_t delta)
{
    // Entries that reach 0 are erased to keep Account's no-zero-entries rule; negative results
    // stay.
    const std::int64_t balance = (balances[asset] += delta);
    if (balance == 0)
        balances.erase(asset);
}

void Ledger::applyUnconfirmed(const Transaction &transaction)
{
    const TransactionDraft &draft = transaction.draft;
    Account &sender = accountFor(transaction.sender);
    // Amount and fee are converted to cents. An ask reserves asset units, while a bid reserves
    // quantity times price; matchOrders and cancelOrder later release these reservations.
    sender.unconfirmedBalance -= (std::int64_t(draft.amount) + draft.fee) * 100;
    if (const auto *transfer = std::get_if<AssetTransfer>(&draft.attachment))
        addAssetBalance(sender.unconfirmedAssetBalances, transfer->asset, -transfer->quantity);
    if (const auto *placement = std::get_if<OrderPlacement>(&draft.attachment)) {
        if (draft.subtype == subtype::askOrderPlacement)
            addAssetBalance(sender.unconfirmedAssetBalances, placement->asset, -placement->quantity);
        else
            sender.unconfirmedBalance -= placement->quantity * placement->price;
    }
}

void Ledger::indexConfirmed(Transaction &transaction, const Block &block)
{
    transaction.height = block.height;
    transaction.block = block.id;
    ++m_confirmedCount;
    m_accountTransactions[transaction.sender].push_back(transaction.id);
    // A transaction sent to its own sender is listed only once for that account.
    if (transaction.draft.recipient != transaction.sender)
        m_accountTransactions[transaction.draft.recipient].push_back(transaction.id);
}

void Ledger::applyConfirmed(const Transaction &transaction, const Block &block)
{
    const TransactionDraft &draft = transaction.draft;
    Account &sender = accountFor(transaction.sender);
    sender.balance -= (std::int64_t(draft.amount) + draft.fee) * 100;
    Account &recipient = accountFor(draft.recipient);
    // Only the recipient's unconfirmed balance changes here, because applyUnconfirmed already
    // reduced the sender's.
    recipient.balance += std::int64_t(draft.amount) * 100;
    recipient.unconfirmedBalance += std::int64_t(draft.amount) * 100;
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](const AssetIssuance &issuance) {
                       // An asset takes its issuing transaction's id. If a later asset has the
                       // same lower-case name, emplace leaves the earlier name entry in place.
                       const Asset asset{transaction.id, transaction.sender, issuance.name, issuance.description,
                                         issuance.quantity};
                       m_assets.emplace(asset.id, asset);
                       m_assetIds.push_back(asset.id);
                       m_assetNames.emplace(text::asciiLower(asset.name), asset.id);
                       addAssetBalance(sender.assetBalances, asset.id, issuance.quantity);
                       addAssetBalance(sender.unconfirmedAssetBalances, asset.id, issuance.quantity);
                   },
                   [&](const AssetTransfer &transfer) {
                       addAssetBalance(sender.assetBalances, transfer.asset, -transfer.quantity);
                       addAssetBalance(recipient.assetBalances, transfer.asset, transfer.quantity);
                       addAssetBalance(recipient.unconfirmedAssetBalances, transfer.asset, transfer.quantity);
                   },
                   [&](const OrderPlacement &placement) { placeOrder(transaction, placement, block); },
                   [&](const OrderCancellation &cancellation) { cancelOrder(transaction, cancellation); },
                   [&](const AliasAssignment &assignment) {
                       // Assigning an alias that exists in any letter case replaces it, including
                       // its owner.
                       m_aliases[text::asciiLower(assignment.alias)] = Alias{assignment.alias, assignment.uri,
                                                                            transaction.sender};
                   },
               },
               draft.attachment);
}

const Account *Ledger::account(Id id) const
{
    const auto found = m_accounts.find(id);
    return found == m_accounts.end() ? nullptr : &found->second;
}

const Asset *Ledger::asset(Id id) const
{
    const auto found = m_assets.find(id);
    return found == m_assets.end() ? nullptr : &found->second;
}

// The name must already be lower-cased; no case folding happens here.
const Asset *Ledger::assetNamed(std::string_view lowerCaseName) const
{
    const auto found = m_assetNames.find(std::string(lowerCaseName));
    return found == m_assetNames.end() ? nullptr : asset(found->second);
}

const std::vector<Trade> *Ledger::tradesOf(Id asset) const
{
    const auto found = m_trades.find(asset);
    return found == m_trades.end() ? nullptr : &found->second;
}

const Transaction *Ledger::transaction(Id id) const
{
    const auto found = m_transactions.find(id);
    return found == m_transactions.end() ? nullptr : &found->second;
}

const std::vector<Id> &Ledger::confirmedTransactionsOf(Id account) const
{
    const auto found = m_accountTransactions.find(account);
    return found == m_accountTransactions.end() ? noTransactions : found->second;
}

const Alias *Ledger::alias(std::string_view lowerCaseName) const
{
    const auto found = m_aliases.find(std::string(lowerCaseName));
    return found == m_aliases.end() ? nullptr : &found->second;
}

const Block *Ledger::block(Id id) const
{
    const auto found = m_blockIndex.find(id);
    // The pointer refers into m_blocks, so a later forge that reallocates the vector can
    // invalidate it.
    return found == m_blockIndex.end() ? nullptr : &m_blocks[found->second];
}

std::int64_t Ledger::totalEffectiveBalance() const
{
    std::int64_t total = 0;
    // Includes the genesis account, whose negative balance counts as 0.
    for (const auto &entry : m_accounts)
        total += effectiveBalance(entry.second);
    return total;
}

} // namespace testnode
