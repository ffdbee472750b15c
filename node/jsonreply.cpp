/*
 * Judges a node's JSON replies and reads typed members out of parsed objects, raising EJsonError
 * when a member is missing or of the wrong kind. CheckReply and CheckTransactionReply parse the
 * whole text into a shared tree that they return inside CheckedReply. TransactionReplyOutcome
 * builds no tree: it first tries a plain textual match, then reads parser events. Empty or
 * non-JSON text counts as no object, not as an error, while JSON that is not an object raises. The
 * member readers all go through findMember, which raises when the value it reads from is not an
 * object.
 */
#include "node/jsonreply.h"

#include "node/error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString nameText(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The message reads, for example, member "height" is missing or not a number.
[[noreturn]] void failMember(std::string_view name, const QString &problem)
{
    throw EJsonError(u"member \"%1\" %2"_s.arg(nameText(name), problem));
}

// Returns null for an absent member. A non-object value raises rather than returning null, so a
// nested value of the wrong kind is reported instead of read as empty.
const nlohmann::json *findMember(const nlohmann::json &object, std::string_view name)
{
    if (!object.is_object())
        throw EJsonError(u"member \"%1\" was read from a JSON value that is not an object"_s.arg(nameText(name)));
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// isKind is a kind test such as is_string. A missing member and one of the wrong kind give the
// same message.
const nlohmann::json &requireMember(const nlohmann::json &object, std::string_view name, bool (nlohmann::json::*isKind)() const noexcept,
                                    const QString &kindText)
{
    const nlohmann::json *member = findMember(object, name);
    if (!member || !(member->*isKind)())
        failMember(name, u"is missing or not "_s + kindText);
    return *member;
}

QString textOf(const nlohmann::json &stringValue)
{
    // get_ref throws on a non-string value, so every caller tests is_string before calling this.
    return QString::fromStdString(stringValue.get_ref<const std::string &>());
}

// The reply text parsed, or a discarded value when it is not JSON.
std::shared_ptr<nlohmann::json> parseReply(const QString &text)
{
    // A big reply is parsed from the UTF-16 text itself, so it is not copied once more on its way
    // to the tree; a small one (every lookup's) from a UTF-8 copy, which the parser reads faster.
    constexpr qsizetype kCopiedTextLimit = 64 * 1024;
    // The pointer is used only in the second branch. With allow_exceptions false, malformed text
    // yields a discarded value instead of throwing.
    const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
    return std::make_shared<nlohmann::json>(
        text.size() <= kCopiedTextLimit ? nlohmann::json::parse(text.toStdString(), nullptr, false)
                                        : nlohmann::json::parse(begin, begin + text.size(), nullptr, false));
}

// The reply parsed into an object, or none when it is empty or not JSON; raises for other JSON.
std::shared_ptr<nlohmann::json> parseReplyObject(const QString &text)
{
    if (text.isEmpty())
        return {};
    auto parsed = parseReply(text);
    if (parsed->is_discarded())
        return {};
    if (!parsed->is_object())
        throw EJsonError(u"The node's reply is not a JSON object"_s);
    return parsed;
}

} // namespace

CheckedReply CheckReply(const QString &text)
{
    CheckedReply checked;
    auto parsed = parseReplyObject(text);
    if (!parsed)
        return checked;
    double errorCode = 0;
    if (const nlohmann::json *member = findMember(*parsed, "errorCode")) {
        if (!member->is_number())
            throw EJsonError(u"The node's reply has an \"errorCode\" that is not a number"_s);
        errorCode = member->get<double>();
    }
    // A missing errorCode counts as 0. Truncation makes 0.9 and -3 good replies and 1.5 an error
    // reply.
    checked.outcome = std::trunc(errorCode) > 0 ? ReplyOutcome::ErrorReply : ReplyOutcome::GoodReply;
    checked.object = std::move(parsed);
    return checked;
}

CheckedReply CheckTransactionReply(const QString &text)
{
    CheckedReply checked;
    auto parsed = parseReplyObject(text);
    if (!parsed)
        return checked;
    const nlohmann::json *errorCode = findMember(*parsed, "errorCode");
    // An errorCode that is not a number refuses outright. For example,
    // {"transaction":"12","errorCode":0.5} is good, and {"transaction":""} is an error reply
    // because the transaction must be a non-empty string.
    const bool refused = errorCode && (!errorCode->is_number() || std::trunc(errorCode->get<double>()) > 0);
    const nlohmann::json *transaction = findMember(*parsed, "transaction");
    const bool accepted = transaction && transaction->is_string() && !transaction->get_ref<const std::string &>().empty();
    checked.outcome = accepted && !refused ? ReplyOutcome::GoodReply : ReplyOutcome::ErrorReply;
    checked.object = std::move(parsed);
    return checked;
}

namespace {

// Reads the two members that judge a transaction reply from the parser's events. A member given
// twice counts with its last value, as in the parsed object.
class TransactionReplyReader final : public nlohmann::json_sax<nlohmann::json>
{
public:
    // Set only by the first container opened. A top-level scalar opens none, so this stays false.
    bool topIsObject = false;
    bool accepted = false; // "transaction" is a non-empty string
    bool refused = false;  // "errorCode" is not a number, or one above 0 truncated

    bool null() override { return value(Kind::Other); }
    bool boolean(bool) override { return value(Kind::Other); }
    bool number_integer(number_integer_t number) override { return numberValue(double(number)); }
    bool number_unsigned(number_unsigned_t number) override { return numberValue(double(number)); }
    bool number_float(number_float_t number, const string_t &) override { return numberValue(number); }
    bool string(string_t &text) override { return value(text.empty() ? Kind::Other : Kind::Text); }
    bool binary(binary_t &) override { return value(Kind::Other); }
    bool start_object(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    // Only keys at depth 1 choose a member. Keys inside nested values are ignored, since they do
    // not belong to the top-level object.
    bool key(string_t &name) override
    {
        if (m_depth == 1)
            m_member = name == "transaction" ? Member::Transaction : name == "errorCode" ? Member::ErrorCode : Member::None;
        return true;
    }
    // Returning false stops the parse and makes sax_parse return false, which
    // TransactionReplyOutcome turns into NoObject.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return false;
    }

private:
    enum class Kind { Text, Other };
    enum class Member { None, Transaction, ErrorCode };

    bool open(bool object)
    {
        if (m_depth == 0)
            topIsObject = object;
        else
            value(Kind::Other); // an object or array as a member's value
        ++m_depth;
        return true;
    }
    bool close()
    {
        --m_depth;
        return true;
    }
    bool numberValue(double number)
    {
        if (m_depth == 1 && m_member == Member::ErrorCode) {
            // Plain assignment lets a later errorCode override an earlier one. For example, "x"
            // and then 0 first sets refused, then clears it.
            refused = std::trunc(number) > 0;
            m_member = Member::None;
            return true;
        }
        return value(Kind::Other);
    }
    bool value(Kind kind)
    {
        // Values inside nested containers do not decide anything.
        if (m_depth != 1)
            return true;
        if (m_member == Member::Transaction)
            accepted = kind == Kind::Text;
        else if (m_member == Member::ErrorCode)
            refused = true;
        // This clears the member, so a value is matched only to the key just before it.
        m_member = Member::None;
        return true;
    }

    int m_depth = 0;
    Member m_member = Member::None;
};

// The reply of an accepted transaction as a node writes it, {"transaction":"DIGITS"}: known to be
// a good reply at a glance, where the parser costs as much as a tenth of the whole request.
bool isPlainTransactionReply(QStringView text)
{
    constexpr QStringView head = u"{\"transaction\":\"";
    constexpr QStringView tail = u"\"}";
    // The strict <= keeps the id non-empty. {"transaction":""} and ids holding non-digits such as
    // "12a" fall through to the parser, which rules the first an error and the second good.
    if (text.size() <= head.size() + tail.size() || !text.startsWith(head) || !text.endsWith(tail))
        return false;
    const QStringView id = text.sliced(head.size(), text.size() - head.size() - tail.size());
    return std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

ReplyOutcome TransactionReplyOutcome(const QString &text)
{
    if (isPlainTransactionReply(text))
        return ReplyOutcome::GoodReply;
    // Checked before the parser runs, so empty text is NoObject without a parse error.
    if (text.isEmpty())
        return ReplyOutcome::NoObject;
    TransactionReplyReader reader;
    // The parser needs UTF-8, so the text is copied once. Trailing text after the value is a parse
    // error here as well.
    if (!nlohmann::json::sax_parse(text.toStdString(), &reader))
        return ReplyOutcome::NoObject;
    if (!reader.topIsObject)
        throw EJsonError(u"The node's reply is not a JSON object"_s);
    return reader.accepted && !reader.refused ? ReplyOutcome::GoodReply : ReplyOutcome::ErrorReply;
}

QString ErrorDescriptionOf(const QString &text)
{
    // Non-JSON text parses to a discarded value, which is not an object, so it gives an empty
    // description.
    const auto parsed = parseReply(text);
    if (!parsed->is_object())
        return {};
    const nlohmann::json *description = findMember(*parsed, "errorDescription");
    return description && description->is_string() ? textOf(*description) : QString();
}

// Unlike MemberAsString, an absent member gives empty text rather than raising. Only a present
// non-string member raises.
QString MemberAsText(const nlohmann::json &object, std::string_view name)
{
    const nlohmann::json *member = findMember(object, name);
    if (!member)
        return {};
    if (!member->is_string())
        failMember(name, u"is not a string"_s);
    return textOf(*member);
}

QString MemberAsString(const nlohmann::json &object, std::string_view name)
{
    return textOf(requireMember(object, name, &nlohmann::json::is_string, u"a string"_s));
}

double MemberAsNumber(const nlohmann::json &object, std::string_view name)
{
    // is_number accepts integer members too, and get<double> converts them.
    return requireMember(object, name, &nlohmann::json::is_number, u"a number"_s).get<double>();
}

QStringList MemberAsStringArray(const nlohmann::json &object, std::string_view name)
{
    const nlohmann::json &array = requireMember(object, name, &nlohmann::json::is_array, u"an array"_s);
    QStringList texts;
    texts.reserve(qsizetype(array.size()));
    // The first non-string element raises, and the texts read so far are discarded.
    for (const nlohmann::json &element : array) {
        if (!element.is_string())
            failMember(name, u"holds an element that is not a string"_s);
        texts << textOf(element);
    }
    return texts;
}

const nlohmann::json &MemberAsArray(const nlohmann::json &object, std::string_view name)
{
    return requireMember(object, name, &nlohmann::json::is_array, u"an array"_s);
}

const nlohmann::json &MemberAsObject(const nlohmann::json &object, std::string_view name)
{
    return requireMember(object, name, &nlohmann::json::is_object, u"an object"_s);
}

bool HasMember(const nlohmann::json &object, std::string_view name)
{
    // Unlike findMember, this never raises: a non-object value simply has no members.
    return object.is_object() && object.contains(name);
}
