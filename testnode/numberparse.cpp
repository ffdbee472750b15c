/*
 * Parses decimal integers with the node's Java rules. One digit scanner records the sign, whether
 * the digits overflow 64 bits and whether the text was well formed, and two front ends apply the
 * range rules on top of it. parseUnsignedId trims the text first and accepts 0 to 2^64-1, while
 * parseJavaInteger takes the text as given and checks it against a signed minimum and maximum.
 */
#include "numberparse.h"

#include "textcodec.h"

#include <limits>

namespace testnode::numbers {

namespace {

struct Magnitude
{
    // True only when the whole text is an optional sign followed by at least one digit.
    bool valid = false;
    bool negative = false;
    bool overflow = false; // above 2^64 - 1
    std::uint64_t value = 0;
};

Magnitude readSignedDigits(std::string_view text)
{
    Magnitude result;
    std::size_t position = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        result.negative = text[0] == '-';
        position = 1;
    }
    // An empty text or a lone sign stays invalid.
    if (position == text.size())
        return result;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        if (c < '0' || c > '9')
            return result;
        const auto digit = std::uint64_t(c - '0');
        // Detects overflow before multiplying. For 2^64 = 18446744073709551616, the value before
        // the last digit is 1844674407370955161, above (max-6)/10 = 1844674407370955160, so
        // overflow is set. The scan goes on afterwards, so a later non-digit still makes the text
        // invalid.
        if (result.value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            result.overflow = true;
        else
            result.value = result.value * 10 + digit;
    }
    result.valid = true;
    return result;
}

} // namespace

ParsedId parseUnsignedId(std::string_view text)
{
    const Magnitude magnitude = readSignedDigits(text::javaTrim(text));
    if (!magnitude.valid)
        return {IdStatus::NotNumber, 0};
    // "-0" passes as 0, while any other negative is out of range.
    if (magnitude.overflow || (magnitude.negative && magnitude.value != 0))
        return {IdStatus::OutOfRange, 0};
    return {IdStatus::Ok, magnitude.value};
}

std::optional<std::int64_t> parseJavaInteger(std::string_view text, std::int64_t min, std::int64_t max)
{
    const Magnitude magnitude = readSignedDigits(text);
    if (!magnitude.valid || magnitude.overflow)
        return std::nullopt;
    // 2^63 is the largest magnitude a negative int64 can hold. "-9223372036854775808" maps
    // straight to the minimum, without negating a value that does not fit.
    constexpr std::uint64_t largestNegative = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
    if (magnitude.negative) {
        if (magnitude.value > largestNegative)
            return std::nullopt;
        const std::int64_t value = magnitude.value == largestNegative ? std::numeric_limits<std::int64_t>::min()
                                                                       : -std::int64_t(magnitude.value);
        if (value < min)
            return std::nullopt;
        return value;
    }
    if (magnitude.value > std::uint64_t(max))
        return std::nullopt;
    return std::int64_t(magnitude.value);
}

} // namespace testnode::numbers
