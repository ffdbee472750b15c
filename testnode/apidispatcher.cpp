/*
 * Routes one API request to its handler and turns every outcome into reply text. The caller's
 * address is checked first, then requestType selects a handler from a table that all four request
 * groups fill once. A thrown ApiFailure becomes its carried reply, and any other std::exception
 * becomes error 1.
 */
#include "apidispatcher.h"

#include "apiargs.h"

#include <array>
#include <exception>

namespace testnode::api {

namespace {

const HandlerTable &handlers()
{
    // The table is built on the first call only; emplace keeps the first entry for a name, so a
    // requestType added by two groups keeps the earlier group's handler.
    static const HandlerTable table = [] {
        HandlerTable all;
        addChainRequests(all);
        addAccountRequests(all);
        addAssetRequests(all);
        addCreateRequests(all);
        return all;
    }();
    return table;
}

// The node's default allowedBotHosts.
bool isAllowedHost(std::string_view address)
{
    static constexpr std::array<std::string_view, 4> allowed{"127.0.0.1", "localhost", "::1", "0:0:0:0:0:0:0:1"};
    // The comparison is exact text, so other spellings of a loopback address are refused.
    for (const std::string_view host : allowed) {
        if (address == host)
            return true;
    }
    return false;
}

} // namespace

std::string answer(NodeState &state, const RequestParams &params, std::string_view remoteAddress)
{
    // The host check comes first, so a refused client gets code 7 even for an unknown requestType.
    if (!isAllowedHost(remoteAddress))
        return errorReply(7, "Not allowed").text();
    const std::string *requestType = params.find("requestType");
    // A missing requestType is treated like an unknown one and gets error 1.
    const auto handler = requestType ? handlers().find(*requestType) : handlers().end();
    if (handler == handlers().end())
        return errorReply(1, "Incorrect request").text();
    try {
        return handler->second(state, params).text();
    } catch (const ApiFailure &failure) {
        return failure.reply.text();
    } catch (const std::exception &) {
        // Whatever else goes wrong inside a handler, the node answers as for a bad request.
        return errorReply(1, "Incorrect request").text();
    }
}

} // namespace testnode::api
