/*
 * Text helpers for request handling: hex digits, UTF-8 repair, code-point walking, UTF-16 length,
 * form decoding, Java-style trimming and ASCII lowercasing. formDecode passes its output through
 * sanitizeUtf8, which uses validSequenceLength, so decoded parameters always come out as valid
 * UTF-8.
 */
#include "textcodec.h"

namespace testnode::text {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a character that is not a hex digit; callers test for >= 0.
    return -1;
}

namespace {

// Length of the valid UTF-8 sequence at position, or 0 when it is malformed.
std::size_t validSequenceLength(std::string_view bytes, std::size_t position)
{
    const auto byteAt = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
    const std::uint8_t lead = byteAt(position);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    std::uint32_t codePoint = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        // A continuation byte, or a lead of 0xF8 or above, cannot start a sequence.
        return 0;
    }
    if (position + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byteAt(position + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values above 0x10FFFF,
    // and surrogates.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string sanitizeUtf8(std::string_view bytes)
{
    std::string clean;
    clean.reserve(bytes.size());
    std::size_t position = 0;
    while (position < bytes.size()) {
        const std::size_t length = validSequenceLength(bytes, position);
        // Each bad byte becomes one replacement character and the scan resumes at the next byte,
        // so E2 82 at the end of the text yields two replacements.
        if (length == 0) {
            clean += "\xEF\xBF\xBD";
            ++position;
        } else {
            clean.append(bytes.substr(position, length));
            position += length;
        }
    }
    return clean;
}

bool nextCodePoint(std::string_view utf8, std::size_t &position, std::uint32_t &codePoint)
{
    if (position >= utf8.size())
        return false;
    const std::uint8_t lead = std::uint8_t(utf8[position]);
    // The length comes from the lead byte alone, without validation, and any other byte is read as
    // a 4-byte lead; this expects valid UTF-8 such as sanitizeUtf8 output.
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    // A sequence cut short by the end of the text is shortened, so reading never goes past the
    // string.
    if (position + length > utf8.size())
        length = utf8.size() - position;
    codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
    for (std::size_t i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (std::uint8_t(utf8[position + i]) & 0x3Fu);
    position += length;
    return true;
}

std::size_t utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    std::size_t position = 0;
    std::uint32_t codePoint = 0;
    while (nextCodePoint(utf8, position, codePoint))
        units += codePoint >= 0x10000 ? 2 : 1;
    return units;
}

std::string formDecode(std::string_view encoded)
{
    std::string bytes;
    bytes.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0
                   && hexValue(encoded[i + 2]) >= 0) {
            // For "%41", the digits give 4 << 4 | 1 = 0x41.
            bytes += char(hexValue(encoded[i + 1]) << 4 | hexValue(encoded[i + 2]));
            i += 2;
        } else {
            bytes += c;
        }
    }
    // Decoded bytes can have any value, so the result is repaired into valid UTF-8.
    return sanitizeUtf8(bytes);
}

std::string_view javaTrim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // As in Java's String.trim, every byte at or below 0x20 counts as whitespace, control
    // characters included.
    while (begin < end && std::uint8_t(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && std::uint8_t(text[end - 1]) <= 0x20)
        --end;
    return text.substr(begin, end - begin);
}

std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower) {
        // Only A to Z change; bytes of multi-byte UTF-8 characters are left untouched.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

} // namespace testnode::text
