/*
 * Builds signed test transactions and turns them into a fixed little-endian byte layout and into
 * JSON. makeTransaction signs the bytes taken with the signature zeroed, then hashes the full
 * bytes, signature included, into the id, so both calls must see the same fields. The attachment
 * variant is dispatched through std::visit: AttachmentBytes appends its fields after the fixed
 * part, and AttachmentJson builds the nested object. An empty (monostate) attachment adds no bytes
 * and no JSON key.
 */
#include "transaction.h"

#include <type_traits>

namespace testnode {

namespace {

// Appends value lowest byte first. It works on the unsigned twin so that right shifts never
// sign-extend; for example, int16 -2 (bits 0xFFFE) gives FE then FF.
template <typename T>
void putLittleEndian(Bytes &bytes, T value)
{
    using Unsigned = std::make_unsigned_t<T>;
    auto bits = Unsigned(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes.push_back(std::uint8_t(bits & 0xFF));
        // Casts back to Unsigned because a shift of a narrow type yields int.
        bits = Unsigned(bits >> 8);
    }
}

template <std::size_t N>
void putArray(Bytes &bytes, const std::array<std::uint8_t, N> &array)
{
    bytes.insert(bytes.end(), array.begin(), array.end());
}

// The attachment bytes follow the signature. Names and aliases carry a one-byte length prefix,
// while descriptions and URIs carry a two-byte one; the string bytes follow as they are.
struct AttachmentBytes
{
    Bytes &bytes;
    void operator()(std::monostate) const {}
    void operator()(const AssetIssuance &issuance) const
    {
        // A 3-byte name gives the byte 03 followed by those three bytes.
        putLittleEndian(bytes, std::uint8_t(issuance.name.size()));
        bytes.insert(bytes.end(), issuance.name.begin(), issuance.name.end());
        putLittleEndian(bytes, std::uint16_t(issuance.description.size()));
        bytes.insert(bytes.end(), issuance.description.begin(), issuance.description.end());
        putLittleEndian(bytes, issuance.quantity);
    }
    void operator()(const AssetTransfer &transfer) const
    {
        putLittleEndian(bytes, transfer.asset);
        putLittleEndian(bytes, transfer.quantity);
    }
    void operator()(const OrderPlacement &placement) const
    {
        putLittleEndian(bytes, placement.asset);
        putLittleEndian(bytes, placement.quantity);
        putLittleEndian(bytes, placement.price);
    }
    void operator()(const OrderCancellation &cancellation) const { putLittleEndian(bytes, cancellation.order); }
    void operator()(const AliasAssignment &assignment) const
    {
        putLittleEndian(bytes, std::uint8_t(assignment.alias.size()));
        bytes.insert(bytes.end(), assignment.alias.begin(), assignment.alias.end());
        putLittleEndian(bytes, std::uint16_t(assignment.uri.size()));
        bytes.insert(bytes.end(), assignment.uri.begin(), assignment.uri.end());
    }
};

// A monostate gives an empty object, but transactionJson never asks for it.
struct AttachmentJson
{
    JsonObject operator()(std::monostate) const { return {}; }
    JsonObject operator()(const AssetIssuance &issuance) const
    {
        JsonObject json;
        json.number("quantity", issuance.quantity).string("name", issuance.name).string("description",
                                                                                         issuance.description);
        return json;
    }
    JsonObject operator()(const AssetTransfer &transfer) const
    {
        JsonObject json;
        json.number("quantity", transfer.quantity).id("asset", transfer.asset);
        return json;
    }
    JsonObject operator()(const OrderPlacement &placement) const
    {
        JsonObject json;
        json.number("quantity", placement.quantity).number("price", placement.price).id("asset", placement.asset);
        return json;
    }
    JsonObject operator()(const OrderCancellation &cancellation) const
    {
        JsonObject json;
        json.id("order", cancellation.order);
        return json;
    }
    JsonObject operator()(const AliasAssignment &assignment) const
    {
        JsonObject json;
        json.string("alias", assignment.alias).string("uri", assignment.uri);
        return json;
    }
};

} // namespace

// The fixed part runs type, subtype, timestamp, deadline, sender public key, recipient, amount,
// fee, referenced transaction and signature, each at its own width, before any attachment; reserve
// is only a capacity hint.
Bytes Transaction::bytes(bool signatureZeroed) const
{
    Bytes bytes;
    bytes.reserve(192);
    putLittleEndian(bytes, draft.type);
    putLittleEndian(bytes, draft.subtype);
    putLittleEndian(bytes, timestamp);
    putLittleEndian(bytes, draft.deadline);
    putArray(bytes, senderPublicKey);
    putLittleEndian(bytes, draft.recipient);
    putLittleEndian(bytes, draft.amount);
    putLittleEndian(bytes, draft.fee);
    putLittleEndian(bytes, draft.referencedTransaction);
    // A value-initialised Signature is all zero bytes, so the signing input does not depend on the
    // signature it produces.
    putArray(bytes, signatureZeroed ? Signature{} : signature);
    std::visit(AttachmentBytes{bytes}, draft.attachment);
    return bytes;
}

Transaction makeTransaction(const TransactionDraft &draft, std::int32_t timestamp, const KeyPair &sender)
{
    Transaction transaction;
    transaction.draft = draft;
    transaction.timestamp = timestamp;
    transaction.senderPublicKey = sender.publicKey;
    // The signature has to be set before the id is hashed, because the id covers the signature
    // bytes.
    transaction.signature = pseudoSignature(sender.privateSeed, transaction.bytes(true));
    transaction.id = idFromBytes(transaction.bytes());
    transaction.sender = accountIdFromPublicKey(sender.publicKey);
    return transaction;
}

// Only a transaction in a block gets confirmations, and the block field is written under the same
// condition.
JsonObject transactionJson(const Transaction &transaction, std::optional<std::int32_t> confirmations)
{
    const TransactionDraft &draft = transaction.draft;
    JsonObject json;
    json.string("senderPublicKey", toHex(transaction.senderPublicKey))
        .number("amount", draft.amount)
        .id("referencedTransaction", draft.referencedTransaction)
        .string("signature", toHex(transaction.signature))
        .number("fee", draft.fee)
        .number("type", draft.type);
    if (confirmations)
        json.number("confirmations", *confirmations);
    // The attachment key appears only for the five attachment kinds, never for monostate.
    if (!std::holds_alternative<std::monostate>(draft.attachment))
        json.object("attachment", std::visit(AttachmentJson{}, draft.attachment));
    json.number("subtype", draft.subtype).id("sender", transaction.sender).id("recipient", draft.recipient);
    if (confirmations)
        json.id("block", transaction.block);
    json.number("deadline", draft.deadline).number("timestamp", transaction.timestamp);
    return json;
}

} // namespace testnode
