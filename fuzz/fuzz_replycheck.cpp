// The reply check and the member reads over a node's reply body, as the windows take it: the
// bytes decoded as the node's UTF-8 text, checked, then every read tried on every member name
// the program asks for and on every member the reply holds, in nested objects too. A read may
// raise the program's own error; anything else (a crash, another exception, undefined
// behaviour) is a finding. The placements' one-pass judgement of a reply (TransactionReplyOutcome)
// must agree with the check on the parsed object (CheckTransactionReply): the same outcome, or
// both raising.
#include "fuzztarget.h"
#include "replyinput.h"

#include "node/error.h"
#include "node/jsonreply.h"
#include "node/numbertext.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Names the program reads from replies.
constexpr std::string_view kReadNames[] = {
    "errorCode", "errorDescription", "assetIds", "askOrderIds", "bidOrderIds", "transactionIds", "trades",
    "asset", "account", "name", "description", "quantity", "price", "order", "timestamp", "sender",
    "recipient", "type", "subtype", "attachment", "fee", "amount", "height", "confirmations", "time",
    "transaction", "askOrderId", "bidOrderId", "block", "senderPublicKey", "signature", "deadline",
};

template <typename Read>
void tryRead(Read read)
{
    try {
        read();
    } catch (const EJsonError &) {
        // A member of another kind than the reader expects: the error the program shows.
    }
}

void readEveryWay(const nlohmann::json &object, std::string_view name)
{
    tryRead([&] { (void)MemberAsText(object, name); });
    tryRead([&] { (void)MemberAsString(object, name); });
    tryRead([&] { (void)FloatToText(MemberAsNumber(object, name), u'.'); });
    tryRead([&] { (void)MemberAsStringArray(object, name); });
    tryRead([&] { (void)MemberAsArray(object, name).size(); });
    tryRead([&] { (void)MemberAsObject(object, name).size(); });
    (void)HasMember(object, name);
}

void readAll(const nlohmann::json &value, int depth)
{
    if (depth > 8)
        return;
    if (value.is_object()) {
        for (const std::string_view name : kReadNames)
            readEveryWay(value, name);
        for (const auto &[name, member] : value.items()) {
            readEveryWay(value, name);
            readAll(member, depth + 1);
        }
    } else if (value.is_array()) {
        for (const nlohmann::json &element : value) {
            // A read on an element that is no object must raise, never crash.
            readEveryWay(element, "asset");
            readAll(element, depth + 1);
        }
    }
}

// CheckTransactionReply's outcome, or none when it raises EJsonError; the same of the one-pass reader.
template <typename Judge>
std::optional<ReplyOutcome> outcomeOf(Judge judge)
{
    try {
        return judge();
    } catch (const EJsonError &) {
        return std::nullopt;
    }
}

void judgeAsAPlacement(const std::uint8_t *data, std::size_t size)
{
    const QString text = DecodeReplyBody(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                                         QByteArrayLiteral("text/plain; charset=UTF-8"));
    const std::optional<ReplyOutcome> parsed = outcomeOf([&] { return CheckTransactionReply(text).outcome; });
    const std::optional<ReplyOutcome> read = outcomeOf([&] { return TransactionReplyOutcome(text); });
    if (parsed != read)
        fuzzPropertyFailed("the one-pass judgement of a transaction reply differs from the parsed one");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    judgeAsAPlacement(data, size);
    const std::optional<CheckedReply> reply = CheckedReplyOf(data, size);
    if (!reply)
        return 0; // valid JSON but not an object, or a bad "errorCode": a clear error
    const CheckedReply &checked = *reply;
    if (checked.outcome == ReplyOutcome::NoObject) {
        if (checked.object)
            fuzzPropertyFailed("a reply without an object still carries one");
        return 0;
    }
    if (!checked.object || !checked.object->is_object())
        fuzzPropertyFailed("a good or error reply carries no object");
    readAll(*checked.object, 0);
    return 0;
}
