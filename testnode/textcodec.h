#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text as the node's Java runtime sees it: UTF-8 on the wire, UTF-16 inside.
namespace testnode::text {

// Valid UTF-8 with every malformed sequence replaced by U+FFFD, as the servlet container decodes.
std::string sanitizeUtf8(std::string_view bytes);

// Walks valid UTF-8 one code point at a time; returns false at the end.
bool nextCodePoint(std::string_view utf8, std::size_t &position, std::uint32_t &codePoint);

// Length in UTF-16 code units (Java's String.length()) of valid UTF-8.
std::size_t utf16Length(std::string_view utf8);

// Form decoding of one query or body piece: "+" is a blank, "%XX" a byte; a "%" without
// two hex digits stays as it is. The bytes are then read as UTF-8 (see sanitizeUtf8).
std::string formDecode(std::string_view encoded);

// Java's String.trim(): drops every character up to U+0020 at both ends.
std::string_view javaTrim(std::string_view text);

std::string asciiLower(std::string_view text);

// The value of one hexadecimal digit, -1 for any other character.
int hexValue(char c);

} // namespace testnode::text
