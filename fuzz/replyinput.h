#pragma once

// The fuzz input as a node's reply body reaches the request convention: decoded as the node's
// UTF-8 text and checked. None when the check raises EJsonError (JSON that is not an object, a bad
// "errorCode"), which the program shows as a clear error.

#include "node/error.h"
#include "node/httpclient.h"
#include "node/jsonreply.h"

#include <cstddef>
#include <cstdint>
#include <optional>

inline std::optional<CheckedReply> CheckedReplyOf(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        return CheckReply(DecodeReplyBody(body, QByteArrayLiteral("text/plain; charset=UTF-8")));
    } catch (const EJsonError &) {
        return std::nullopt;
    }
}
