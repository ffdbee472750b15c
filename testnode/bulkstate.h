#pragma once

#include "jsontext.h"
#include "ledger.h"

#include <optional>

namespace testnode {

// A large state made in a few blocks, for tests and benchmarks of big listings.
struct BulkRequest
{
    int assets = 0;       // confirmed assets, issued by the bulk maker
    int orders = 0;       // open ask orders of one new asset of the maker
    int transactions = 0; // confirmed payments to one account
    std::optional<Id> account; // that account; the maker when absent
    int batch = 0;        // how many bulk requests came before, to keep ids apart
};

// The phrase of the account that issues the bulk assets and places the bulk orders.
constexpr std::string_view bulkMakerPhrase = "zentravo bulk maker";

// Makes the state and tells which ids it used.
JsonObject makeBulkState(Ledger &ledger, const BulkRequest &request);

} // namespace testnode
