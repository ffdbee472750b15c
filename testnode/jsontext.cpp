/*
 * Builds JSON text in an exact form: strings with a fixed set of escapes, arrays in insertion
 * order, and objects whose members follow Java 8 HashMap iteration order. Builders store each
 * value already encoded, so a child object or array is copied as text when added, and later
 * changes to it are not seen. The hash helpers reproduce Java's String and Long hash codes so that
 * key order can be computed before output.
 */
#include "jsontext.h"

#include "textcodec.h"

#include <algorithm>
#include <numeric>

namespace testnode {

std::string jsonString(std::string_view utf8)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    std::size_t position = 0;
    std::size_t start = 0;
    std::uint32_t codePoint = 0;
    // start marks the first byte of the code point about to be read, so the unescaped branch can
    // copy that code point's original UTF-8 bytes.
    while (start = position, text::nextCodePoint(utf8, position, codePoint)) {
        switch (codePoint) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (codePoint <= 0x1F || (codePoint >= 0x7F && codePoint <= 0x9F)
                || (codePoint >= 0x2000 && codePoint <= 0x20FF)) {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += hexDigits[(codePoint >> shift) & 0xF];
            } else {
                out.append(utf8.substr(start, position - start));
            }
        }
    }
    out += '"';
    return out;
}

JsonObject &JsonObject::raw(std::string_view key, std::string encodedValue)
{
    m_members.emplace_back(std::string(key), std::move(encodedValue));
    return *this;
}

JsonObject &JsonObject::string(std::string_view key, std::string_view value)
{
    return raw(key, jsonString(value));
}

JsonObject &JsonObject::id(std::string_view key, Id value)
{
    return raw(key, '"' + std::to_string(value) + '"');
}

JsonObject &JsonObject::number(std::string_view key, std::int64_t value)
{
    return raw(key, std::to_string(value));
}

JsonObject &JsonObject::boolean(std::string_view key, bool value)
{
    return raw(key, value ? "true" : "false");
}

JsonObject &JsonObject::null(std::string_view key)
{
    return raw(key, "null");
}

JsonObject &JsonObject::object(std::string_view key, const JsonObject &value)
{
    return raw(key, value.text());
}

JsonObject &JsonObject::array(std::string_view key, const JsonArray &value)
{
    return raw(key, value.text());
}

std::string JsonObject::text() const
{
    // Order depends only on the key hash, so a key added twice is written twice, in insertion
    // order.
    std::vector<std::int32_t> hashes;
    hashes.reserve(m_members.size());
    for (const auto &member : m_members)
        hashes.push_back(javaStringHash(member.first));
    std::string out = "{";
    for (const std::size_t index : javaHashOrder(hashes)) {
        if (out.size() > 1)
            out += ',';
        out += jsonString(m_members[index].first);
        out += ':';
        out += m_members[index].second;
    }
    out += '}';
    return out;
}

JsonArray &JsonArray::string(std::string_view value)
{
    m_items.push_back(jsonString(value));
    return *this;
}

JsonArray &JsonArray::id(Id value)
{
    m_items.push_back('"' + std::to_string(value) + '"');
    return *this;
}

JsonArray &JsonArray::number(std::int64_t value)
{
    m_items.push_back(std::to_string(value));
    return *this;
}

JsonArray &JsonArray::object(const JsonObject &value)
{
    m_items.push_back(value.text());
    return *this;
}

std::string JsonArray::text() const
{
    std::string out = "[";
    for (const std::string &item : m_items) {
        if (out.size() > 1)
            out += ',';
        out += item;
    }
    out += ']';
    return out;
}

JsonArray idArray(const std::vector<Id> &ids)
{
    JsonArray array;
    for (const Id id : ids)
        array.id(id);
    return array;
}

std::vector<std::size_t> javaHashOrder(const std::vector<std::int32_t> &hashCodes)
{
    // HashMap starts with 16 buckets and doubles whenever it holds more than 3/4 of its size.
    std::uint32_t buckets = 16;
    // Java grows the table past 0.75 of its capacity: 12 keys fit in 16 buckets, and 13 need 32.
    while (hashCodes.size() > std::size_t(buckets) / 4 * 3)
        buckets *= 2;
    auto bucketOf = [&](std::size_t index) {
        const auto h = std::uint32_t(hashCodes[index]);
        // As HashMap does, the high 16 bits are folded into the low ones before masking by the
        // power-of-two table size.
        return (h ^ (h >> 16)) & (buckets - 1);
    };
    std::vector<std::size_t> order(hashCodes.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // A stable sort keeps keys that share a bucket in their given order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return bucketOf(a) < bucketOf(b); });
    return order;
}

std::int32_t javaStringHash(std::string_view ascii)
{
    std::uint32_t hash = 0;
    for (const char c : ascii)
        hash = 31 * hash + std::uint8_t(c);
    return std::int32_t(hash);
}

std::int32_t javaLongHash(Id value)
{
    // This is Long.hashCode: the two 32-bit halves are XORed and the low half is kept.
    return std::int32_t(std::uint32_t(value ^ (value >> 32)));
}

std::vector<Id> inJavaHashOrder(std::vector<Id> ids)
{
    // Sorting as signed values fixes the order within a bucket for ids that collide.
    std::sort(ids.begin(), ids.end(), [](Id a, Id b) { return std::int64_t(a) < std::int64_t(b); });
    std::vector<std::int32_t> hashes;
    hashes.reserve(ids.size());
    for (const Id id : ids)
        hashes.push_back(javaLongHash(id));
    std::vector<Id> ordered;
    ordered.reserve(ids.size());
    for (const std::size_t index : javaHashOrder(hashes))
        ordered.push_back(ids[index]);
    return ordered;
}

} // namespace testnode
