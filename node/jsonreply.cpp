#include "node/jsonreply.h"

#include "node/error.h"

#include <nlohmann/json.hpp>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString nameText(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

[[noreturn]] void failMember(std::string_view name, const QString &problem)
{
    throw EJsonError(u"member \"%1\" %2"_s.arg(nameText(name), problem));
}

const nlohmann::json *findMember(const nlohmann::json &object, std::string_view name)
{
    if (!object.is_object())
        throw EJsonError(u"member \"%1\" was read from a JSON value that is not an object"_s.arg(nameText(name)));
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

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
    return QString::fromStdString(stringValue.get_ref<const std::string &>());
}

// The reply text parsed, or a discarded value when it is not JSON.
std::shared_ptr<nlohmann::json> parseReply(const QString &text)
{
    // A big reply is parsed from the UTF-16 text itself, so it is not copied once more on its way
    // to the tree; a small one (every lookup's) from a UTF-8 copy, which the parser reads faster.
    constexpr qsizetype kCopiedTextLimit = 64 * 1024;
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
    const bool refused = errorCode && (!errorCode->is_number() || std::trunc(errorCode->get<double>()) > 0);
    const nlohmann::json *transaction = findMember(*parsed, "transaction");
    const bool accepted = transaction && transaction->is_string() && !transaction->get_ref<const std::string &>().empty();
    checked.outcome = accepted && !refused ? ReplyOutcome::GoodReply : ReplyOutcome::ErrorReply;
    checked.object = std::move(parsed);
    return checked;
}

QString ErrorDescriptionOf(const QString &text)
{
    const auto parsed = parseReply(text);
    if (!parsed->is_object())
        return {};
    const nlohmann::json *description = findMember(*parsed, "errorDescription");
    return description && description->is_string() ? textOf(*description) : QString();
}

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
    return requireMember(object, name, &nlohmann::json::is_number, u"a number"_s).get<double>();
}

QStringList MemberAsStringArray(const nlohmann::json &object, std::string_view name)
{
    const nlohmann::json &array = requireMember(object, name, &nlohmann::json::is_array, u"an array"_s);
    QStringList texts;
    texts.reserve(qsizetype(array.size()));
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
    return object.is_object() && object.contains(name);
}
