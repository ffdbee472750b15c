#pragma once

#include "node/jsonreply.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <string>

// What a test shows of the reply a lookup's handling saw: "none" without an object, "{}" when the
// object lacks the member, else the member's text (a text as it is, anything else as JSON text:
// a number is its digits).
inline QString replyMemberText(const JsonReply &js, const std::string &member)
{
    if (!js)
        return QStringLiteral("none");
    const auto value = js->find(member);
    if (value == js->end())
        return QStringLiteral("{}");
    return QString::fromStdString(value->is_string() ? value->get<std::string>() : value->dump());
}
