/*
 * Builds the node's JSON error replies and reads request parameters under its checks. Every fail
 * helper throws ApiFailure holding an errorReply, so a handler stops at its first failed check and
 * that error becomes its answer. The required and id readers are built from these fail helpers.
 */
#include "apiargs.h"

#include "numberparse.h"

namespace testnode::api {

JsonObject errorReply(int code, std::string_view description)
{
    // The description key is written before the code, so it comes first in the reply text.
    JsonObject reply;
    reply.string("errorDescription", description).number("errorCode", code);
    return reply;
}

void fail(int code, std::string_view description)
{
    // Throwing rather than returning is what lets the [[noreturn]] helpers end a handler from any
    // depth.
    throw ApiFailure{errorReply(code, description)};
}

void failIncorrectRequest()
{
    fail(1, "Incorrect request");
}

void failNotSpecified(std::string_view name)
{
    fail(3, "\"" + std::string(name) + "\" not specified");
}

void failIncorrect(std::string_view name, std::string_view detail)
{
    std::string description = "Incorrect \"" + std::string(name) + "\"";
    // With no detail the text ends at the closing quote, e.g. Incorrect "fee".
    if (!detail.empty())
        description += " (" + std::string(detail) + ")";
    fail(4, description);
}

void failUnknown(std::string_view object)
{
    fail(5, "Unknown " + std::string(object));
}

void failNotEnoughFunds()
{
    fail(6, "Not enough funds");
}

const std::string &required(const RequestParams &params, std::string_view name)
{
    const std::string *value = params.find(name);
    // failNotSpecified throws, so an absent parameter never reaches the dereference below.
    if (!value)
        failNotSpecified(name);
    return *value;
}

Id idValue(const std::string &value, std::string_view name)
{
    const numbers::ParsedId parsed = numbers::parseUnsignedId(value);
    // Both a parse failure and a parsed zero give the same Incorrect error; for example "0", "-1"
    // and "abc" all fail.
    if (parsed.status != numbers::IdStatus::Ok || parsed.value == 0)
        failIncorrect(name);
    return parsed.value;
}

Id requiredId(const RequestParams &params, std::string_view name)
{
    return idValue(required(params, name), name);
}

} // namespace testnode::api
