// The market views' record reading over a node's reply, as the views take it: the body decoded
// as the node's UTF-8 text, checked, then each record read (asset, order, transaction, the trade
// list) on the reply and on every object inside it, the bidcost summed over what the transaction
// reads give, and the row rules fed with the lengths and texts the reply holds. A read may raise
// EJsonError and the bidcost ERangeError (the errors the views show); anything else (a crash,
// another exception, undefined behaviour, a broken property) is a finding.
#include "fuzztarget.h"
#include "replyinput.h"

#include "node/error.h"
#include "node/jsonreply.h"
#include "node/recordrows.h"
#include "node/transactionrow.h"
#include "node/viewrules.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <string_view>

namespace {

// The member names the views show by value.
constexpr std::string_view kValueNames[] = {
    "timestamp", "price", "quantity", "bidOrderId", "askOrderId", "asset", "account", "name",
    "order", "amount", "fee", "confirmations", "subtype", "sender", "recipient",
};

template <typename Error, typename Read>
void tryRead(Read read)
{
    try {
        read();
    } catch (const Error &) {
        // A record of unexpected form: the clear error the views show.
    }
}

void checkRowRules(qsizetype count, const QString &id, const QString &detail)
{
    const int rows = RowsForIdList(count);
    if (rows < 2 || (count < std::numeric_limits<int>::max() - 2 && rows != int(count) + 2))
        fuzzPropertyFailed("an id list's rows are not its length plus two");
    const int listed = int(std::min<qsizetype>(count, std::numeric_limits<int>::max()));
    for (const int limit : {0, 1, 5, 100, std::numeric_limits<int>::max()}) {
        if (LookupLastRow(listed, limit) > limit || LookupLastRow(listed, limit) > listed)
            fuzzPropertyFailed("the last lookup row passes the list or nMax");
        const int start = LookupStartRow(listed, id, detail, limit);
        if (start != listed && start != limit)
            fuzzPropertyFailed("the first lookup row is neither the selected row nor nMin");
    }
    const int repeat = OrderBookRowsToRepeat(listed, detail);
    if (repeat != 0 && repeat != listed)
        fuzzPropertyFailed("an order-book refresh repeats another count than the listed rows");
}

void readRecords(const nlohmann::json &value, BidcostTotal &bidcost, int depth)
{
    if (depth > 8)
        return;
    if (value.is_array()) {
        const QString first = value.empty() || !value.front().is_string()
                                   ? QString() : QString::fromStdString(value.front().get<std::string>());
        checkRowRules(qsizetype(value.size()), first, value.size() > 1 && value[1].is_string()
                                                          ? QString::fromStdString(value[1].get<std::string>())
                                                          : QString());
        for (const nlohmann::json &element : value)
            readRecords(element, bidcost, depth + 1);
        return;
    }
    // A record read on a value that is no object must raise, never crash.
    tryRead<EJsonError>([&] { (void)ReadAssetRow(value); });
    tryRead<EJsonError>([&] { (void)ReadOrderRow(value); });
    tryRead<EJsonError>([&] { (void)ReadTradeRow(value); });
    tryRead<EJsonError>([&] {
        const QList<TradeRow> trades = ReadTradeRows(value);
        if (qsizetype(value.at("trades").size()) != trades.size())
            fuzzPropertyFailed("the trade list read has another length than \"trades\"");
    });
    tryRead<EJsonError>([&] {
        const TransactionRow row = ReadTransactionRow(value);
        if (row.cells[0])
            fuzzPropertyFailed("a transaction read writes the id column");
        if (row.bidQuantity.has_value() != row.bidPrice.has_value())
            fuzzPropertyFailed("a bid placement without both quantity and price");
        if (row.bidQuantity) {
            const qint32 before = bidcost.Total();
            try {
                bidcost.Add(*row.bidQuantity, *row.bidPrice);
            } catch (const ERangeError &) {
                if (bidcost.Total() != before)
                    fuzzPropertyFailed("a bidcost out of range changed the total");
            }
        }
    });
    for (const std::string_view name : kValueNames)
        tryRead<EJsonError>([&] { (void)MemberValueText(value, name); });
    if (value.is_object()) {
        for (const auto &item : value.items()) {
            const std::string &name = item.key();
            tryRead<EJsonError>([&] { (void)MemberValueText(value, name); });
            readRecords(item.value(), bidcost, depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<CheckedReply> checked = CheckedReplyOf(data, size);
    if (!checked || checked->outcome != ReplyOutcome::GoodReply || !checked->object)
        return 0; // the views read only a good reply's object
    BidcostTotal bidcost;
    readRecords(*checked->object, bidcost, 0);
    return 0;
}
