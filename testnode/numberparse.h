#pragma once

#include "nxtcrypto.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// Number parsing with the node's Java semantics.
namespace testnode::numbers {

enum class IdStatus { Ok, NotNumber, OutOfRange };
struct ParsedId
{
    IdStatus status = IdStatus::NotNumber;
    Id value = 0;
};

// An unsigned 64-bit id as BigInteger reads it after trim(): optional sign, decimal digits;
// negative values and values of 2^64 or more are out of range ("-0" is 0).
ParsedId parseUnsignedId(std::string_view text);

// Integer.parseInt and friends: optional sign, at least one digit, no blanks, within the type.
std::optional<std::int64_t> parseJavaInteger(std::string_view text, std::int64_t min, std::int64_t max);
// parseJava<std::int32_t> is Integer.parseInt, <std::int16_t> Short.parseShort, and so on.
template <typename T>
std::optional<T> parseJava(std::string_view text)
{
    const auto value = parseJavaInteger(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    return value ? std::optional<T>(T(*value)) : std::nullopt;
}

} // namespace testnode::numbers
