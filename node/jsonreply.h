#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string_view>

// A parsed reply object shared by whoever still reads it; null means none.
using JsonReply = std::shared_ptr<const nlohmann::json>;

enum class ReplyOutcome {
    NoObject,   // empty or not valid JSON
    ErrorReply, // an object whose "errorCode", truncated toward zero, is above 0
    GoodReply,  // any other object (an absent "errorCode" counts as 0)
};

struct CheckedReply
{
    ReplyOutcome outcome = ReplyOutcome::NoObject;
    JsonReply object; // the parsed object for ErrorReply and GoodReply, else null
};

// The reply check. Raises EJsonError for valid JSON that is not an object and for an
// "errorCode" that is not a number.
CheckedReply CheckReply(const QString &text);

// The reply check of a request that creates a transaction (an order, its cancel, an issue, a
// transfer): GoodReply only for an object that holds the new transaction's id, a non-empty string
// "transaction", and no "errorCode" above 0. Any other object is an ErrorReply, also one whose
// "errorCode" is not a number. Raises EJsonError for valid JSON that is not an object.
CheckedReply CheckTransactionReply(const QString &text);
// CheckTransactionReply's outcome alone, read in one pass without building the object: every
// placement judges its reply so. Raises as CheckTransactionReply does.
ReplyOutcome TransactionReplyOutcome(const QString &text);

// The node's "errorDescription" of a reply object as text; empty when text is no JSON object or
// has no such string member.
QString ErrorDescriptionOf(const QString &text);

// Member reads over a JSON object. Each raises EJsonError, naming the member, when the
// value is not of the kind read (or object is no object at all).

// A string member; absent gives empty text.
QString MemberAsText(const nlohmann::json &object, std::string_view name);
// A member that must be present and a string.
QString MemberAsString(const nlohmann::json &object, std::string_view name);
// A member that must be present and a number.
double MemberAsNumber(const nlohmann::json &object, std::string_view name);
// A member that must be present and an array of strings.
QStringList MemberAsStringArray(const nlohmann::json &object, std::string_view name);
// A member that must be present and an array (of any values).
const nlohmann::json &MemberAsArray(const nlohmann::json &object, std::string_view name);
// A member that must be present and an object.
const nlohmann::json &MemberAsObject(const nlohmann::json &object, std::string_view name);
// Whether object is an object holding a member of that name.
bool HasMember(const nlohmann::json &object, std::string_view name);
