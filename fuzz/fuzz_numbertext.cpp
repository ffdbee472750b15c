// The number text rule of the grid cells. Input: a reply (every JSON number in it is a value,
// as the grids take them) or, when it is no JSON, raw 8-byte doubles. The text must read back
// as the value rounded to 15 significant digits, the two separators must differ only in the
// separator, and the text keeps the rule's shape (no trailing zero after a separator, no "+").
#include "fuzztarget.h"

#include "node/numbertext.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <string>

namespace {

void check(double value)
{
    const QString dotted = FloatToText(value, u'.');
    const QString commaed = FloatToText(value, u',');
    const std::string text = dotted.toStdString();
    if (QString(dotted).replace(u'.', u',') != commaed)
        fuzzPropertyFailed("the separators give different digits:", text.c_str());
    if (std::isnan(value) || std::isinf(value))
        return;

    char rounded[40];
    std::snprintf(rounded, sizeof rounded, "%.14e", value);
    if (std::strtod(text.c_str(), nullptr) != std::strtod(rounded, nullptr))
        fuzzPropertyFailed("the text does not read back as the 15-digit rounding:", text.c_str());
    if (text.find('+') != std::string::npos || text.find('e') != std::string::npos)
        fuzzPropertyFailed("the text has a '+' or a lower-case exponent:", text.c_str());
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        const std::size_t end = text.find('E') == std::string::npos ? text.size() : text.find('E');
        if (text[end - 1] == '0' || end - point < 2)
            fuzzPropertyFailed("the fraction ends in a zero or is empty:", text.c_str());
    }
}

void checkNumbers(const nlohmann::json &value, int depth)
{
    if (depth > 8)
        return;
    if (value.is_number()) {
        check(value.get<double>());
    } else if (value.is_structured()) {
        for (const nlohmann::json &element : value)
            checkNumbers(element, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const nlohmann::json parsed = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!parsed.is_discarded()) {
        checkNumbers(parsed, 0);
        return 0;
    }
    for (std::size_t at = 0; at + sizeof(double) <= size; at += sizeof(double)) {
        double value;
        std::memcpy(&value, data + at, sizeof value);
        check(value);
    }
    return 0;
}
