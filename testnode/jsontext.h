#pragma once

#include "nxtcrypto.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// JSON text as the node's json-simple library writes it: no whitespace, "/" as "\/",
// U+007F-U+009F and U+2000-U+20FF as upper-case \uXXXX, and objects in the iteration
// order of a Java 8 HashMap (so replies come out member for member as a real node's).
namespace testnode {

std::string jsonString(std::string_view utf8);

class JsonArray;

class JsonObject
{
public:
    JsonObject &string(std::string_view key, std::string_view value);
    JsonObject &id(std::string_view key, Id value); // ids are unsigned decimal strings
    JsonObject &number(std::string_view key, std::int64_t value);
    JsonObject &boolean(std::string_view key, bool value);
    JsonObject &null(std::string_view key);
    JsonObject &object(std::string_view key, const JsonObject &value);
    JsonObject &array(std::string_view key, const JsonArray &value);

    bool empty() const { return m_members.empty(); }
    std::string text() const;

private:
    JsonObject &raw(std::string_view key, std::string encodedValue);

    std::vector<std::pair<std::string, std::string>> m_members; // key, encoded value; insertion order
};

class JsonArray
{
public:
    JsonArray &string(std::string_view value);
    JsonArray &id(Id value);
    JsonArray &number(std::int64_t value);
    JsonArray &object(const JsonObject &value);

    std::string text() const;

private:
    std::vector<std::string> m_items;
};

JsonArray idArray(const std::vector<Id> &ids);

// Java 8 HashMap iteration order of a set of keys: by bucket of the spread hash code in a
// table sized for that many entries; keys of one bucket keep their given order.
std::vector<std::size_t> javaHashOrder(const std::vector<std::int32_t> &hashCodes);
std::int32_t javaStringHash(std::string_view ascii);
std::int32_t javaLongHash(Id value);
// Ids in the order a HashMap<Long, …> holding exactly them iterates.
std::vector<Id> inJavaHashOrder(std::vector<Id> ids);

} // namespace testnode
