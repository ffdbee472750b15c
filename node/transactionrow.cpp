/*
 * Reads one getTransaction object into grid cells: the six top-level members first, then the
 * attachment's members chosen by subtype, and for a complete bid-order placement it also keeps
 * quantity and price. BidcostTotal sums those products one at a time, rounding each step, and
 * refuses a sum outside 32 bits.
 */
#include "node/transactionrow.h"

#include "node/error.h"
#include "node/jsonreply.h"
#include "node/numbertext.h"

#include <nlohmann/json.hpp>

#include <cfenv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Half to even, whatever rounding mode the caller left behind.
double RoundHalfToEven(double value)
{
    // The mode is saved and restored, so the caller's floating-point environment is unchanged.
    // Under FE_TONEAREST, nearbyint turns 2.5 into 2 and 3.5 into 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return rounded;
}

QString NumberText(const nlohmann::json &object, const char *name)
{
    return FloatToText(MemberAsNumber(object, name));
}

// A member that the subtype reads and the attachment lacks leaves its cell empty.
std::optional<double> AttachmentNumber(const nlohmann::json &attachment, const char *name)
{
    if (!HasMember(attachment, name))
        return std::nullopt;
    return MemberAsNumber(attachment, name);
}

QString CellText(const std::optional<double> &value)
{
    return value ? FloatToText(*value) : QString();
}

void ReadAttachment(const nlohmann::json &attachment, double subtype, TransactionRow &row)
{
    auto &cells = row.cells;
    if (subtype == 4 || subtype == 5) {
        cells[7] = MemberAsText(attachment, "order");
        return;
    }
    // Every subtype except 4 and 5 fills column 7 with the quantity, so it is read before the
    // branch.
    const std::optional<double> quantity = AttachmentNumber(attachment, "quantity");
    cells[7] = CellText(quantity);
    if (subtype == 0) {
        cells[8] = MemberAsText(attachment, "name");
    } else if (subtype == 2 || subtype == 3) {
        const std::optional<double> price = AttachmentNumber(attachment, "price");
        cells[8] = CellText(price);
        cells[9] = MemberAsText(attachment, "asset");
        // Both values must be present, so a missing price leaves both bid fields unset.
        if (subtype == 3 && quantity && price) {
            row.bidQuantity = quantity;
            row.bidPrice = price;
        }
    }
}

} // namespace

TransactionRow ReadTransactionRow(const nlohmann::json &transaction)
{
    TransactionRow row;
    const double subtypeValue = MemberAsNumber(transaction, "subtype");
    auto &cells = row.cells;
    cells[1] = MemberAsText(transaction, "sender");
    cells[2] = FloatToText(subtypeValue);
    cells[3] = NumberText(transaction, "amount");
    cells[4] = NumberText(transaction, "fee");
    cells[5] = NumberText(transaction, "confirmations");
    cells[6] = MemberAsString(transaction, "recipient");
    // An attachment that is not an object counts as none.
    if (HasMember(transaction, "attachment") && transaction.at("attachment").is_object())
        ReadAttachment(transaction.at("attachment"), RoundHalfToEven(subtypeValue), row);
    return row;
}

void BidcostTotal::Add(double quantity, double price)
{
    // The sum is formed in double and rounded: a total of 10 plus 3 x 2.5 gives 17.5, which rounds
    // to 18.
    const double sum = RoundHalfToEven(double(m_total) + quantity * price);
    // The test is negated, so a NaN sum is also rejected.
    if (!(sum >= std::numeric_limits<qint32>::min() && sum <= std::numeric_limits<qint32>::max()))
        throw ERangeError(u"Range check error: the bidcost total %1 does not fit in 32 bits"_s.arg(sum, 0, 'f', 0));
    // This line is reached only after the range check, so the cast cannot overflow, and a throw
    // leaves m_total as it was.
    m_total = qint32(sum);
}
