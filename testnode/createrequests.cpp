// The transaction-creating requests: the node signs with the given secret phrase, takes the
// transaction into its pool and answers with its id.
#include "apiargs.h"
#include "apidispatcher.h"
#include "numberparse.h"
#include "textcodec.h"

#include <algorithm>

namespace testnode::api {

namespace {

// Upper bound for a quantity, and the fee must stay below it.
constexpr std::int64_t maxQuantity = 1000000000;
constexpr std::int64_t maxPrice = 100000000000; // 10^9 NXT in cents

enum class Side { Ask, Bid };

// A fee must parse as a 32-bit number and be from 1 to maxQuantity - 1 whole NXT.
std::int32_t feeValue(const std::string &value)
{
    const auto fee = numbers::parseJava<std::int32_t>(value);
    if (!fee || *fee < 1 || *fee >= maxQuantity)
        failIncorrect("fee");
    return *fee;
}

std::int16_t deadlineValue(const std::string &value)
{
    // The deadline must be from 1 to 1440 and fit a 16-bit number; "70000" does not parse and so
    // is Incorrect "deadline".
    const auto deadline = numbers::parseJava<std::int16_t>(value);
    if (!deadline || *deadline < 1 || *deadline > 1440)
        failIncorrect("deadline");
    return *deadline;
}

// The maximum is passed in: transfers allow up to maxQuantity - 1 and orders up to maxQuantity.
std::int32_t quantityValue(const std::string &value, std::int64_t maximum)
{
    const auto quantity = numbers::parseJava<std::int32_t>(value);
    if (!quantity || *quantity < 1 || *quantity > maximum)
        failIncorrect("quantity");
    return *quantity;
}

// The optional referencedTransaction. Only some handlers catch a malformed one; in the
// others it escapes as an unexpected error.
Id referencedValue(const RequestParams &params, bool caught)
{
    const std::string *value = params.find("referencedTransaction");
    if (!value)
        return 0;
    const numbers::ParsedId parsed = numbers::parseUnsignedId(*value);
    // With caught false a malformed value gives error 1 Incorrect request; with caught true it
    // gives error 4 naming the parameter.
    if (parsed.status != numbers::IdStatus::Ok) {
        if (!caught)
            failIncorrectRequest();
        failIncorrect("referencedTransaction");
    }
    return parsed.value;
}

// "Funds" are the sender's unconfirmed balance; an unknown sender has none.
const Account &fundedSender(const Ledger &ledger, const KeyPair &keys, std::int64_t neededCents)
{
    const Account *account = ledger.account(accountIdFromPublicKey(keys.publicKey));
    // neededCents is in cents; a fee of 1000 NXT needs 100000 cents of unconfirmed balance.
    if (!account || neededCents > account->unconfirmedBalance)
        failNotEnoughFunds();
    return *account;
}

void requireAssets(const Account &account, Id asset, std::int64_t quantity)
{
    const auto balance = account.unconfirmedAssetBalances.find(asset);
    // A missing asset entry counts as a zero balance.
    if (balance == account.unconfirmedAssetBalances.end() || balance->second < quantity)
        failNotEnoughFunds();
}

JsonObject submitted(NodeState &state, const KeyPair &sender, const TransactionDraft &draft)
{
    JsonObject reply;
    // The reply holds only the id that the ledger returns for the pooled transaction.
    reply.id("transaction", state.ledger.submit(sender, draft));
    return reply;
}

bool isDigitOrLatinLetter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

JsonObject issueAsset(NodeState &state, const RequestParams &params)
{
    // All four required parameters are checked before any value, so a missing fee is reported
    // ahead of a bad name.
    const std::string &phrase = required(params, "secretPhrase");
    const std::string &nameParam = required(params, "name");
    const std::string &quantityParam = required(params, "quantity");
    const std::string &feeParam = required(params, "fee");

    // The name is trimmed and measured in UTF-16 units; " Gold1 " becomes "Gold1" with length 5.
    const std::string name(text::javaTrim(nameParam));
    const std::size_t nameLength = text::utf16Length(name);
    if (nameLength < 3 || nameLength > 10)
        failIncorrect("name", "length must be in [3..10] range");
    const std::string lowerName = text::asciiLower(name);
    // Only ASCII digits and letters pass after lower-casing; a byte of any non-ASCII letter falls
    // outside both ranges.
    if (!std::all_of(lowerName.begin(), lowerName.end(), &isDigitOrLatinLetter))
        failIncorrect("name", "must contain only digits and latin letters");
    // Uniqueness is checked on the lower-case name, so "Gold1" clashes with "gold1"; the asset
    // keeps its trimmed original case.
    if (state.ledger.assetNamed(lowerName))
        fail(8, "Asset name is already used");
    const std::string *descriptionParam = params.find("description");
    const std::string description = descriptionParam ? *descriptionParam : std::string();
    if (text::utf16Length(description) > 1000)
        failIncorrect("description", "length must be not longer than 1000 characters");
    const auto quantity = numbers::parseJava<std::int32_t>(quantityParam);
    if (!quantity)
        failIncorrect("quantity");
    // Parsing and range are separate checks, so "x" and "0" give different error details.
    if (*quantity < 1 || *quantity > maxQuantity)
        failIncorrect("quantity", "must be in [1..1'000'000'000] range");
    const auto fee = numbers::parseJava<std::int32_t>(feeParam);
    if (!fee)
        failIncorrect("fee");
    // The fee is first checked against the 1000 NXT floor, with its own detail; feeValue then
    // applies the upper bound.
    if (*fee < 1000)
        failIncorrect("fee", "must be not less than 1'000");
    const std::int32_t checkedFee = feeValue(feeParam);

    const KeyPair keys = keyPairFromPhrase(phrase);
    fundedSender(state.ledger, keys, std::int64_t(checkedFee) * 100);
    TransactionDraft draft;
    draft.type = txtype::coloredCoins;
    draft.subtype = subtype::assetIssuance;
    draft.recipient = genesisAccountId;
    draft.fee = checkedFee;
    draft.attachment = AssetIssuance{name, description, *quantity};
    return submitted(state, keys, draft);
}

JsonObject transferAsset(NodeState &state, const RequestParams &params)
{
    const std::string &phrase = required(params, "secretPhrase");
    const std::string *recipientParam = params.find("recipient");
    // A recipient of "0" is reported as not specified, not as incorrect.
    if (!recipientParam || *recipientParam == "0")
        failNotSpecified("recipient");
    const std::string &assetParam = required(params, "asset");
    const std::string &quantityParam = required(params, "quantity");
    const std::string &feeParam = required(params, "fee");
    const std::string &deadlineParam = required(params, "deadline");

    TransactionDraft draft;
    draft.type = txtype::coloredCoins;
    draft.subtype = subtype::assetTransfer;
    draft.recipient = idValue(*recipientParam, "recipient");
    const Id asset = idValue(assetParam, "asset");
    // Quantity is capped at maxQuantity - 1 here.
    const std::int32_t quantity = quantityValue(quantityParam, maxQuantity - 1);
    draft.fee = feeValue(feeParam);
    draft.deadline = deadlineValue(deadlineParam);
    draft.referencedTransaction = referencedValue(params, true);
    draft.attachment = AssetTransfer{asset, quantity};

    const KeyPair keys = keyPairFromPhrase(phrase);
    // The fee is checked against the NXT balance first; only then is the asset balance checked.
    requireAssets(fundedSender(state.ledger, keys, std::int64_t(draft.fee) * 100), asset, quantity);
    return submitted(state, keys, draft);
}

template <Side side>
JsonObject placeOrder(NodeState &state, const RequestParams &params)
{
    const std::string &phrase = required(params, "secretPhrase");
    const std::string &assetParam = required(params, "asset");
    const std::string &quantityParam = required(params, "quantity");
    const std::string &priceParam = required(params, "price");
    const std::string &feeParam = required(params, "fee");
    const std::string &deadlineParam = required(params, "deadline");

    const auto price = numbers::parseJava<std::int64_t>(priceParam);
    // Price is in cents, from 1 to maxPrice.
    if (!price || *price < 1 || *price > maxPrice)
        failIncorrect("price");
    // The bid handler only catches a non-numeric asset; an out-of-range one escapes it.
    if (side == Side::Bid && numbers::parseUnsignedId(assetParam).status == numbers::IdStatus::OutOfRange)
        failIncorrectRequest();
    const Id asset = idValue(assetParam, "asset");
    const std::int32_t quantity = quantityValue(quantityParam, maxQuantity);

    TransactionDraft draft;
    draft.type = txtype::coloredCoins;
    draft.subtype = side == Side::Ask ? subtype::askOrderPlacement : subtype::bidOrderPlacement;
    draft.recipient = genesisAccountId;
    draft.fee = feeValue(feeParam);
    draft.deadline = deadlineValue(deadlineParam);
    draft.referencedTransaction = referencedValue(params, true);
    draft.attachment = OrderPlacement{asset, quantity, *price};

    const KeyPair keys = keyPairFromPhrase(phrase);
    const std::int64_t feeCents = std::int64_t(draft.fee) * 100;
    if (side == Side::Ask) {
        // An ask needs the asset units it offers; a bid needs the cents it would pay.
        requireAssets(fundedSender(state.ledger, keys, feeCents), asset, quantity);
    } else {
        std::int64_t reserved = 0;
        // A bid reserves quantity × price cents plus the fee; 10 units at 250 with fee 1 needs
        // 2500 + 100 = 2600. At the largest quantity and price the product does not fit 64 bits,
        // and that case becomes Not enough funds.
        if (__builtin_mul_overflow(std::int64_t(quantity), *price, &reserved))
            failNotEnoughFunds();
        fundedSender(state.ledger, keys, reserved + feeCents);
    }
    return submitted(state, keys, draft);
}

template <Side side>
JsonObject cancelOrder(NodeState &state, const RequestParams &params)
{
    const std::string &phrase = required(params, "secretPhrase");
    const std::string &orderParam = required(params, "order");
    const std::string &feeParam = required(params, "fee");
    const std::string &deadlineParam = required(params, "deadline");

    TransactionDraft draft;
    draft.type = txtype::coloredCoins;
    draft.subtype = side == Side::Ask ? subtype::askOrderCancellation : subtype::bidOrderCancellation;
    draft.recipient = genesisAccountId;
    const Id orderId = idValue(orderParam, "order");
    draft.fee = feeValue(feeParam);
    draft.deadline = deadlineValue(deadlineParam);
    // Cancellations pass caught as false, so a malformed referencedTransaction gives error 1 here.
    draft.referencedTransaction = referencedValue(params, false);
    draft.attachment = OrderCancellation{orderId};

    const KeyPair keys = keyPairFromPhrase(phrase);
    const Order *order = (side == Side::Ask ? state.ledger.asks() : state.ledger.bids()).find(orderId);
    // An order owned by another account is reported as unknown, just like a missing one.
    if (!order || order->account != accountIdFromPublicKey(keys.publicKey))
        failUnknown("order");
    // The funds check runs after the order check, so an unknown order is reported even when the
    // sender is short of funds.
    fundedSender(state.ledger, keys, std::int64_t(draft.fee) * 100);
    return submitted(state, keys, draft);
}

} // namespace

void addCreateRequests(HandlerTable &table)
{
    // Each entry binds one requestType name to its handler.
    table.emplace("issueAsset", &issueAsset);
    table.emplace("transferAsset", &transferAsset);
    table.emplace("placeAskOrder", &placeOrder<Side::Ask>);
    table.emplace("placeBidOrder", &placeOrder<Side::Bid>);
    table.emplace("cancelAskOrder", &cancelOrder<Side::Ask>);
    table.emplace("cancelBidOrder", &cancelOrder<Side::Bid>);
}

} // namespace testnode::api
