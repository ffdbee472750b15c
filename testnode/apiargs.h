#pragma once

#include "jsontext.h"
#include "nxtcrypto.h"
#include "requestparams.h"

#include <string>
#include <string_view>

// What request handlers share: error replies and reading parameters with the node's checks.
// A failed check throws ApiFailure carrying the reply; the dispatcher writes it out.
namespace testnode::api {

struct ApiFailure
{
    JsonObject reply;
};

JsonObject errorReply(int code, std::string_view description);

[[noreturn]] void failIncorrectRequest();                     // 1 Incorrect request
[[noreturn]] void failNotSpecified(std::string_view name);    // 3 "name" not specified
[[noreturn]] void failIncorrect(std::string_view name, std::string_view detail = {}); // 4 Incorrect "name" (detail)
[[noreturn]] void failUnknown(std::string_view object);       // 5 Unknown object
[[noreturn]] void failNotEnoughFunds();                       // 6 Not enough funds
[[noreturn]] void fail(int code, std::string_view description);

// The value of a parameter that must be there (an empty value counts as there).
const std::string &required(const RequestParams &params, std::string_view name);

// An id that must be a positive unsigned 64-bit number; anything else is Incorrect "name".
Id idValue(const std::string &value, std::string_view name);
Id requiredId(const RequestParams &params, std::string_view name);

} // namespace testnode::api
