#pragma once

#include "jsontext.h"
#include "nxtcrypto.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace testnode {

// Type and subtype numbers of the transactions the node knows.
namespace txtype {
constexpr std::uint8_t payment = 0;
constexpr std::uint8_t messaging = 1;
constexpr std::uint8_t coloredCoins = 2;
} // namespace txtype
namespace subtype {
constexpr std::uint8_t ordinaryPayment = 0;
constexpr std::uint8_t aliasAssignment = 1;
constexpr std::uint8_t assetIssuance = 0;
constexpr std::uint8_t assetTransfer = 1;
constexpr std::uint8_t askOrderPlacement = 2;
constexpr std::uint8_t bidOrderPlacement = 3;
constexpr std::uint8_t askOrderCancellation = 4;
constexpr std::uint8_t bidOrderCancellation = 5;
} // namespace subtype

struct AssetIssuance
{
    std::string name;
    std::string description;
    std::int32_t quantity = 0;
};
struct AssetTransfer
{
    Id asset = 0;
    std::int32_t quantity = 0;
};
struct OrderPlacement
{
    Id asset = 0;
    std::int32_t quantity = 0;
    std::int64_t price = 0; // cents per unit
};
struct OrderCancellation
{
    Id order = 0;
};
struct AliasAssignment
{
    std::string alias;
    std::string uri;
};
using Attachment =
    std::variant<std::monostate, AssetIssuance, AssetTransfer, OrderPlacement, OrderCancellation, AliasAssignment>;

// What a request asks for; the ledger adds the sender's keys, the time, the signature and the id.
struct TransactionDraft
{
    std::uint8_t type = txtype::payment;
    std::uint8_t subtype = subtype::ordinaryPayment;
    std::int16_t deadline = 1440; // minutes
    Id recipient = 0;
    std::int32_t amount = 0; // whole NXT
    std::int32_t fee = 1;    // whole NXT
    Id referencedTransaction = 0;
    Attachment attachment;
};

struct Transaction
{
    TransactionDraft draft;
    std::int32_t timestamp = 0; // seconds since the NXT epoch
    PublicKey senderPublicKey{};
    Signature signature{};
    Id id = 0;
    Id sender = 0;
    // Set once the transaction is in a block.
    std::optional<std::int32_t> height;
    Id block = 0;

    // The byte layout the id is hashed from; with the signature zeroed when signatureZeroed.
    Bytes bytes(bool signatureZeroed = false) const;
};

// Fills timestamp-independent parts, signs and computes the id.
Transaction makeTransaction(const TransactionDraft &draft, std::int32_t timestamp, const KeyPair &sender);

// The transaction as getTransaction shows it; confirmations only when it is in a block.
JsonObject transactionJson(const Transaction &transaction, std::optional<std::int32_t> confirmations);

} // namespace testnode
