/*
 * Provides hashing, id and key derivation, and hex conversion. SHA-256 comes from OpenSSL. An id
 * is the first 8 bytes of a digest. An account's public key is X25519 applied to the SHA-256 of
 * its phrase, and its id is the id of that key's hash. The 64-byte signature is built from two
 * chained hashes of the private seed and the message.
 */
#include "nxtcrypto.h"

#include "textcodec.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <memory>
#include <stdexcept>

namespace testnode {

Digest sha256(const std::uint8_t *data, std::size_t size)
{
    Digest digest{};
    SHA256(data, size, digest.data());
    return digest;
}

Digest sha256(const Bytes &bytes)
{
    return sha256(bytes.data(), bytes.size());
}

Digest sha256(std::string_view text)
{
    return sha256(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

Id idFromDigest(const Digest &digest)
{
    Id id = 0;
    // Walks from byte 7 down so that byte 0 ends in the lowest bits; a digest starting 01 00 00 00
    // 00 00 00 00 gives id 1.
    for (int i = 7; i >= 0; --i)
        id = (id << 8) | digest[std::size_t(i)];
    return id;
}

Id idFromBytes(const Bytes &bytes)
{
    return idFromDigest(sha256(bytes));
}

KeyPair keyPairFromPhrase(std::string_view secretPhrase)
{
    KeyPair keys;
    // Hashes the phrase's bytes exactly as given; no encoding conversion happens here.
    keys.privateSeed = sha256(secretPhrase);
    // OpenSSL clamps the scalar itself, exactly as NXT's Curve25519 code does.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, keys.privateSeed.data(), keys.privateSeed.size()),
        &EVP_PKEY_free);
    // length is in/out: it passes the buffer size in, and any result other than 32 bytes is
    // treated as failure.
    std::size_t length = keys.publicKey.size();
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), keys.publicKey.data(), &length) != 1
        || length != keys.publicKey.size())
        throw std::runtime_error("X25519 key derivation failed");
    return keys;
}

Id accountIdFromPublicKey(const PublicKey &publicKey)
{
    return idFromDigest(sha256(publicKey.data(), publicKey.size()));
}

Id accountIdFromPhrase(std::string_view secretPhrase)
{
    return accountIdFromPublicKey(keyPairFromPhrase(secretPhrase).publicKey);
}

Signature pseudoSignature(const Digest &privateSeed, const Bytes &message)
{
    // The first half is SHA-256 of seed‖SHA-256(message) and the second is SHA-256 of
    // seed‖SHA-256(message)‖first. The same seed and message always give the same 64 bytes.
    Bytes input(privateSeed.begin(), privateSeed.end());
    const Digest messageDigest = sha256(message);
    input.insert(input.end(), messageDigest.begin(), messageDigest.end());
    const Digest first = sha256(input);
    input.insert(input.end(), first.begin(), first.end());
    const Digest second = sha256(input);
    Signature signature{};
    std::copy(first.begin(), first.end(), signature.begin());
    std::copy(second.begin(), second.end(), signature.begin() + 32);
    return signature;
}

std::string toHex(const std::uint8_t *data, std::size_t size)
{
    // The output is always lower-case.
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex += digits[data[i] >> 4];
        hex += digits[data[i] & 0x0f];
    }
    return hex;
}

std::string toHex(const Bytes &bytes)
{
    return toHex(bytes.data(), bytes.size());
}

bool fromHex(std::string_view hex, std::uint8_t *out, std::size_t size)
{
    // Exactly 2*size digits are required, so a 32-byte key needs 64. On a bad digit, false is
    // returned with out already partly written.
    if (hex.size() != size * 2)
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        const int high = text::hexValue(hex[2 * i]);
        const int low = text::hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = std::uint8_t(high << 4 | low);
    }
    return true;
}

} // namespace testnode
