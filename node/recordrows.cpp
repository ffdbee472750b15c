/*
 * Turns node JSON records into grid row texts. Asset and order rows read their members through the
 * shared JSON helpers and the number text rule. A trade member may be a JSON string or a number,
 * and its row keeps both the shown text and the number behind it. Every member is read before the
 * row is returned, so a malformed trade raises EJsonError and gives no partial row.
 */
#include "node/recordrows.h"

#include "node/error.h"
#include "node/jsonreply.h"
#include "node/numbertext.h"

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace {

QString NumberText(const nlohmann::json &object, std::string_view name)
{
    return FloatToText(MemberAsNumber(object, name));
}

const nlohmann::json &ValueMember(const nlohmann::json &object, std::string_view name)
{
    // The missing case is tested first so that it gets its own message. The type test below then
    // rejects anything that is present but is neither a string nor a number, such as null or an
    // object.
    if (!HasMember(object, name)) {
        throw EJsonError(u"member \"%1\" is missing or not a string or number"_s.arg(
            QString::fromUtf8(name.data(), qsizetype(name.size()))));
    }
    const nlohmann::json &value = object[std::string(name)];
    if (!value.is_string() && !value.is_number()) {
        throw EJsonError(u"member \"%1\" is neither a string nor a number"_s.arg(
            QString::fromUtf8(name.data(), qsizetype(name.size()))));
    }
    return value;
}

// The number behind a value: a number as it is, a string read as a decimal number (0 if it is none).
double ValueNumber(const nlohmann::json &value)
{
    return value.is_number() ? value.get<double>() : QString::fromStdString(value.get<std::string>()).toDouble();
}

} // namespace

AssetRow ReadAssetRow(const nlohmann::json &asset)
{
    return {MemberAsText(asset, "name"), MemberAsString(asset, "account"), NumberText(asset, "quantity")};
}

OrderRow ReadOrderRow(const nlohmann::json &order)
{
    return {MemberAsText(order, "asset"), MemberAsString(order, "account"), NumberText(order, "quantity"),
            NumberText(order, "price")};
}

QString MemberValueText(const nlohmann::json &object, std::string_view name)
{
    const nlohmann::json &value = ValueMember(object, name);
    return value.is_number() ? FloatToText(value.get<double>()) : QString::fromStdString(value.get<std::string>());
}

TradeRow ReadTradeRow(const nlohmann::json &trade)
{
    if (!trade.is_object())
        throw EJsonError(u"an element of \"trades\" is not an object"_s);
    TradeRow row;
    row.timestamp = MemberValueText(trade, "timestamp");
    row.price = MemberValueText(trade, "price");
    row.quantity = MemberValueText(trade, "quantity");
    row.bidOrderId = MemberValueText(trade, "bidOrderId");
    row.askOrderId = MemberValueText(trade, "askOrderId");
    // The MemberValueText calls above have already checked these three members, so ValueNumber
    // always sees a string or a number here. For example, a price of "12.5" gives the text "12.5"
    // and the value 12.5.
    row.timestampValue = ValueNumber(trade["timestamp"]);
    row.priceValue = ValueNumber(trade["price"]);
    row.quantityValue = ValueNumber(trade["quantity"]);
    return row;
}

QList<TradeRow> ReadTradeRows(const nlohmann::json &reply)
{
    const nlohmann::json &trades = MemberAsArray(reply, "trades");
    QList<TradeRow> rows;
    // One row per element: an empty "trades" array gives an empty list, and the first bad element
    // raises before any list is returned.
    rows.reserve(qsizetype(trades.size()));
    for (const nlohmann::json &trade : trades)
        rows.append(ReadTradeRow(trade));
    return rows;
}
