#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <array>
#include <optional>

// The cells of one transaction-grid row, read whole from a getTransaction reply before any cell
// is written. Columns 1 to 6 are "sender" (as text), "subtype", "amount", "fee", "confirmations"
// (numbers) and "recipient" (a string value). Columns 7 to 9 come from the "attachment" when it
// is an object (anything else counts as none), by the subtype rounded half to even:
//   0       quantity, name, -
//   2       quantity, price, asset
//   3       quantity, price, asset, and quantity x price adds to the bidcost
//   4, 5    order, -, -
//   other   quantity, -, -
// A member the subtype reads that the attachment lacks gives an empty cell (and no bidcost); a
// cell the subtype does not read is not written and keeps its earlier text.
struct TransactionRow
{
    std::array<std::optional<QString>, 10> cells; // by column; column 0 (the id) is never set
    std::optional<double> bidQuantity;             // both set for a bid-order placement
    std::optional<double> bidPrice;
};

// Raises EJsonError when a member of columns 1 to 6 is missing or of another type, or an
// attachment member is of another type.
TransactionRow ReadTransactionRow(const nlohmann::json &transaction);

// The bidcost total of one click: a signed 32-bit sum of quantity x price over the bid-order
// placements fetched, each step computed in double precision and rounded half to even.
class BidcostTotal final
{
public:
    // Raises ERangeError when the new total leaves the signed 32-bit range; the total then stays.
    void Add(double quantity, double price);
    qint32 Total() const { return m_total; }

private:
    qint32 m_total = 0;
};
