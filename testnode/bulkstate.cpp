/*
 * Fills the ledger with a large confirmed state in three forged blocks. First the forger funds the
 * bulk maker. Next the maker issues the requested assets plus one order-book asset. Last, the ask
 * orders and the payments to the target account are submitted together. Per-transaction forging is
 * switched off for the whole run and restored at the end, so each batch lands in one block.
 */
#include "bulkstate.h"

#include "textcodec.h"

namespace testnode {

namespace {

TransactionDraft coloredCoinsDraft(std::uint8_t subtype, std::int32_t fee, Attachment attachment)
{
    TransactionDraft draft;
    draft.type = txtype::coloredCoins;
    draft.subtype = subtype;
    // Issuance and order transactions are addressed to the genesis account, as createrequests does
    // for them.
    draft.recipient = genesisAccountId;
    draft.fee = fee;
    draft.attachment = std::move(attachment);
    return draft;
}

TransactionDraft payment(Id recipient, std::int32_t amount)
{
    TransactionDraft draft;
    draft.recipient = recipient;
    draft.amount = amount;
    return draft;
}

// A name of the form prefix + number that no asset has yet.
std::string unusedAssetName(const Ledger &ledger, const std::string &prefix, int &counter)
{
    // counter is shared across calls, so a "book" name is numbered after the "bulk" names; each
    // success also advances it, so the next search starts past the name just used.
    for (;; ++counter) {
        const std::string name = prefix + std::to_string(counter);
        // The lookup uses the lower-case name, matching how issueAsset checks uniqueness.
        if (!ledger.assetNamed(text::asciiLower(name))) {
            ++counter;
            return name;
        }
    }
}

} // namespace

JsonObject makeBulkState(Ledger &ledger, const BulkRequest &request)
{
    const bool forgedEach = ledger.forgesEachTransaction();
    ledger.setForgeEachTransaction(false);
    const KeyPair maker = keyPairFromPhrase(bulkMakerPhrase);
    const Id makerId = accountIdFromPublicKey(maker.publicKey);
    const Id account = request.account.value_or(makerId);
    const std::int32_t now = ledger.now();

    // Funds first: every issue costs 1000 NXT, every order 1 NXT.
    const std::int64_t needed = std::int64_t(request.assets) * 1000 + (request.orders > 0 ? 1000 : 0)
                                + request.orders + 10;
    ledger.submitAt(ledger.forger(), payment(makerId, std::int32_t(needed)), now);
    // The funding has to be confirmed before the maker's issues are submitted.
    ledger.forge(now);

    int counter = 0;
    for (int i = 0; i < request.assets; ++i) {
        const std::string name = unusedAssetName(ledger, "bulk", counter);
        ledger.submitAt(maker,
                        coloredCoinsDraft(subtype::assetIssuance, 1000, AssetIssuance{name, "bulk asset", 1000000}),
                        now);
    }
    Id orderAsset = 0;
    if (request.orders > 0) {
        const std::string name = unusedAssetName(ledger, "book", counter);
        // The id that submitAt returns is kept as orderAsset and used as the asset of every order
        // below.
        orderAsset = ledger.submitAt(
            maker, coloredCoinsDraft(subtype::assetIssuance, 1000, AssetIssuance{name, "bulk order book", 1000000000}),
            now);
    }
    // The book asset has to be confirmed before orders against it are placed.
    ledger.forge(now);

    for (int i = 0; i < request.orders; ++i) {
        // Order i asks 1 + i % 10 units at 100 + i, so order 12 asks 3 units at 112.
        const OrderPlacement ask{orderAsset, 1 + i % 10, 100 + i};
        ledger.submitAt(maker, coloredCoinsDraft(subtype::askOrderPlacement, 1, ask), now);
    }
    // Distinct, ascending timestamps give every payment its own id and a stable listing order.
    for (int i = 0; i < request.transactions; ++i)
        ledger.submitAt(ledger.forger(), payment(account, 1 + request.batch), now - request.transactions + 1 + i);
    const Block &last = ledger.forge(now);
    ledger.setForgeEachTransaction(forgedEach);

    JsonObject reply;
    reply.id("maker", makerId).id("account", account).number("assets", request.assets);
    if (orderAsset != 0)
        reply.id("orderAsset", orderAsset);
    reply.number("orders", request.orders).number("transactions", request.transactions).number("height", last.height);
    return reply;
}

} // namespace testnode
