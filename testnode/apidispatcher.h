#pragma once

#include "jsontext.h"
#include "nodestate.h"
#include "requestparams.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace testnode::api {

using Handler = JsonObject (*)(NodeState &state, const RequestParams &params);
using HandlerTable = std::unordered_map<std::string, Handler>;

// Each group of requests adds its handlers, keyed by requestType.
void addChainRequests(HandlerTable &table);
void addAccountRequests(HandlerTable &table);
void addAssetRequests(HandlerTable &table);
void addCreateRequests(HandlerTable &table);

// The reply text of one API request; never throws for anything a client sends.
std::string answer(NodeState &state, const RequestParams &params, std::string_view remoteAddress);

} // namespace testnode::api
