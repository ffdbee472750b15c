#pragma once

#include "jsontext.h"
#include "nxtcrypto.h"
#include "transaction.h"

#include <cstdint>
#include <vector>

namespace testnode {

constexpr Id genesisBlockId = 2680262203532249785ULL;
constexpr std::int64_t initialBaseTarget = 153722867;

struct Block
{
    Id id = 0;
    std::int32_t version = 2;
    std::int32_t height = 0;
    std::int32_t timestamp = 0;
    Id previousBlock = 0; // none for the genesis block
    Id nextBlock = 0;     // none for the last block
    PublicKey generatorPublicKey{};
    Id generator = 0;
    std::vector<Id> transactions;
    std::int32_t totalAmount = 0; // whole NXT
    std::int32_t totalFee = 0;    // whole NXT
    std::int32_t payloadLength = 0;
    Digest payloadHash{};
    Digest generationSignature{};
    Digest previousBlockHash{};
    Signature blockSignature{};
    std::uint64_t cumulativeDifficulty = 0;
    Digest hash{}; // SHA-256 of the block's bytes; the next block's previousBlockHash
};

// A block on top of previous holding transactions (in the order they are applied), forged by generator.
Block makeBlock(const Block &previous, std::int32_t timestamp, const std::vector<const Transaction *> &transactions,
                const KeyPair &generator);
// The first block: its id is the real network's, whatever it holds.
Block makeGenesisBlock(const std::vector<const Transaction *> &transactions, const PublicKey &genesisKey);

JsonObject blockJson(const Block &block);

} // namespace testnode
