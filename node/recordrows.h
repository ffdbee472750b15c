#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QList>
#include <QString>

#include <string_view>

// The grid cells one node record gives, read whole before any cell is written: a record of
// unexpected form raises EJsonError (naming the member) and so changes nothing.

// An asset (getAsset): "name" as text, "account" as a string value, "quantity" as a number.
struct AssetRow
{
    QString name;
    QString account;
    QString quantity;
};
AssetRow ReadAssetRow(const nlohmann::json &asset);

// An order (getAskOrder, getBidOrder): "asset" as text, "account" as a string value,
// "quantity" and "price" as numbers.
struct OrderRow
{
    QString asset;
    QString account;
    QString quantity;
    QString price;
};
OrderRow ReadOrderRow(const nlohmann::json &order);

// One trade of a trade list as the trade grid shows it, and as a chart reads it: each text is the
// cell's text (a JSON string as it is, a number by the number text rule); the values are the
// numbers behind the first three. The accounts are those looked up for this listing, else empty.
struct TradeRow
{
    QString timestamp;
    QString price;
    QString quantity;
    QString bidOrderId;
    QString askOrderId;
    QString bidAccount;
    QString askAccount;
    double timestampValue = 0;
    double priceValue = 0;
    double quantityValue = 0;
};
// An element of "trades": an object with "timestamp", "price", "quantity", "bidOrderId" and
// "askOrderId", each a JSON string or number.
TradeRow ReadTradeRow(const nlohmann::json &trade);
// Every element of the reply's "trades" array.
QList<TradeRow> ReadTradeRows(const nlohmann::json &reply);

// A member shown by its value: a string's text or a number's text by the number text rule.
QString MemberValueText(const nlohmann::json &object, std::string_view name);
