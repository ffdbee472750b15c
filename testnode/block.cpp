/*
 * Builds blocks, serializes them for hashing and signing, and renders them as JSON. makeBlock
 * chains a new block onto the previous one. It fills the payload from the transactions, derives
 * the generation signature, signs the unsigned bytes, and then hashes the signed bytes to get the
 * hash and id. makeGenesisBlock uses the same payload and byte layout but gives a fixed id and no
 * signature.
 */
#include "block.h"

namespace testnode {

namespace {

// Writes the low size bytes of value, least significant first; 0x0102 with size 4 gives 02 01 00
// 00.
void putInt(Bytes &bytes, std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

template <std::size_t N>
void putArray(Bytes &bytes, const std::array<std::uint8_t, N> &array)
{
    bytes.insert(bytes.end(), array.begin(), array.end());
}

Bytes blockBytes(const Block &block, bool withSignature)
{
    Bytes bytes;
    // Every field is a fixed width, so the layout depends only on version and withSignature.
    putInt(bytes, std::uint32_t(block.version), 4);
    putInt(bytes, std::uint32_t(block.timestamp), 4);
    putInt(bytes, block.previousBlock, 8);
    putInt(bytes, block.transactions.size(), 4);
    putInt(bytes, std::uint32_t(block.totalAmount), 4);
    putInt(bytes, std::uint32_t(block.totalFee), 4);
    putInt(bytes, std::uint32_t(block.payloadLength), 4);
    putArray(bytes, block.payloadHash);
    putArray(bytes, block.generatorPublicKey);
    putArray(bytes, block.generationSignature);
    // Only blocks above version 1 carry the previous hash, so the genesis block (version -1)
    // leaves it out.
    if (block.version > 1)
        putArray(bytes, block.previousBlockHash);
    if (withSignature)
        putArray(bytes, block.blockSignature);
    return bytes;
}

// Concatenates the transactions' bytes in the given order, records their ids and sums amount and
// fee; payloadLength and payloadHash describe that concatenation.
void fillPayload(Block &block, const std::vector<const Transaction *> &transactions)
{
    Bytes payload;
    for (const Transaction *transaction : transactions) {
        const Bytes bytes = transaction->bytes();
        payload.insert(payload.end(), bytes.begin(), bytes.end());
        block.transactions.push_back(transaction->id);
        block.totalAmount += transaction->draft.amount;
        block.totalFee += transaction->draft.fee;
    }
    block.payloadLength = std::int32_t(payload.size());
    block.payloadHash = sha256(payload);
}

} // namespace

Block makeBlock(const Block &previous, std::int32_t timestamp, const std::vector<const Transaction *> &transactions,
                const KeyPair &generator)
{
    Block block;
    block.height = previous.height + 1;
    block.timestamp = timestamp;
    block.previousBlock = previous.id;
    block.generatorPublicKey = generator.publicKey;
    block.generator = accountIdFromPublicKey(generator.publicKey);
    fillPayload(block, transactions);
    // The generation signature is SHA-256 of the previous block's generation signature followed by
    // the generator's public key.
    Bytes seed(previous.generationSignature.begin(), previous.generationSignature.end());
    seed.insert(seed.end(), generator.publicKey.begin(), generator.publicKey.end());
    block.generationSignature = sha256(seed);
    block.previousBlockHash = previous.hash;
    block.cumulativeDifficulty = previous.cumulativeDifficulty + (~std::uint64_t(0) / std::uint64_t(initialBaseTarget));
    // The signature covers the bytes without the signature and must be set before hashing, because
    // the hash and id below cover the signed bytes.
    block.blockSignature = pseudoSignature(generator.privateSeed, blockBytes(block, false));
    const Bytes bytes = blockBytes(block, true);
    block.hash = sha256(bytes);
    block.id = idFromDigest(block.hash);
    return block;
}

Block makeGenesisBlock(const std::vector<const Transaction *> &transactions, const PublicKey &genesisKey)
{
    Block block;
    block.version = -1;
    block.generatorPublicKey = genesisKey;
    block.generator = accountIdFromPublicKey(genesisKey);
    fillPayload(block, transactions);
    // The genesis block is hashed but never signed, and its id is the fixed genesisBlockId rather
    // than one derived from this hash.
    block.hash = sha256(blockBytes(block, true));
    block.id = genesisBlockId;
    return block;
}

JsonObject blockJson(const Block &block)
{
    JsonObject json;
    // The optional keys appear only when they apply: previousBlockHash above version 1, nextBlock
    // once a successor is linked, and previousBlock above height 0.
    if (block.version > 1)
        json.string("previousBlockHash", toHex(block.previousBlockHash));
    json.number("payloadLength", block.payloadLength)
        .string("generationSignature", toHex(block.generationSignature))
        .id("generator", block.generator)
        .string("baseTarget", std::to_string(initialBaseTarget))
        .string("payloadHash", toHex(block.payloadHash));
    if (block.nextBlock != 0)
        json.id("nextBlock", block.nextBlock);
    json.number("numberOfTransactions", std::int64_t(block.transactions.size()))
        .string("blockSignature", toHex(block.blockSignature))
        .array("transactions", idArray(block.transactions))
        .number("version", block.version)
        .number("totalAmount", block.totalAmount);
    if (block.height > 0)
        json.id("previousBlock", block.previousBlock);
    json.number("totalFee", block.totalFee).number("height", block.height).number("timestamp", block.timestamp);
    return json;
}

} // namespace testnode
