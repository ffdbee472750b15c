#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testnode {

using Id = std::uint64_t;
using Bytes = std::vector<std::uint8_t>;
using Digest = std::array<std::uint8_t, 32>;
using PublicKey = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

Digest sha256(const std::uint8_t *data, std::size_t size);
Digest sha256(const Bytes &bytes);
Digest sha256(std::string_view text);

// The first 8 bytes of a digest read little-endian: how NXT turns hashes into ids.
Id idFromDigest(const Digest &digest);
Id idFromBytes(const Bytes &bytes);

// An account's keys as the network derives them from its secret phrase:
// private scalar = SHA-256 of the phrase's UTF-8 bytes, public key = X25519 of it.
struct KeyPair
{
    Digest privateSeed{};
    PublicKey publicKey{};
};
KeyPair keyPairFromPhrase(std::string_view secretPhrase);
Id accountIdFromPublicKey(const PublicKey &publicKey);
Id accountIdFromPhrase(std::string_view secretPhrase);

// 64 bytes standing in for NXT's EC-KCDSA signature: deterministic in the signer and the message,
// so that the same request at the same second gives the same transaction, as on the real network.
Signature pseudoSignature(const Digest &privateSeed, const Bytes &message);

std::string toHex(const std::uint8_t *data, std::size_t size);
template <std::size_t N>
std::string toHex(const std::array<std::uint8_t, N> &bytes)
{
    return toHex(bytes.data(), N);
}
std::string toHex(const Bytes &bytes);
// Lower- or upper-case hex of exactly 2*N digits; false when the text is anything else.
bool fromHex(std::string_view hex, std::uint8_t *out, std::size_t size);

} // namespace testnode
