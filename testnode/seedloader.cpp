/*
 * Builds a NodeState by replaying a seed JSON document. Accounts become genesis payments and peers
 * are copied in. Then each block's requests are submitted, through the API or, for payments and
 * aliases, straight to the ledger, and the block is forged at a time fixed by its position. During
 * the replay the ledger's clock reads SeedRunner's m_time, so every timestamp and id depends only
 * on the seed; afterwards the clock is switched to the system clock. Requests refer to accounts
 * and earlier transactions as "@name", and any failure is reported as SeedError.
 */
#include "seedloader.h"

#include "apidispatcher.h"
#include "embeddedseeds.h"
#include "nxtclock.h"
#include "textcodec.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

namespace testnode {

namespace {

using Json = nlohmann::json;

struct SeedAccount
{
    std::string phrase;
    Id id = 0;
};

class SeedRunner
{
public:
    explicit SeedRunner(const Json &seed) : m_seed(seed) {}

    // genesisPayments must fill m_names before any request is resolved. The ledger reads the time
    // through the lambda capturing this until setClock below replaces it.
    std::unique_ptr<NodeState> run()
    {
        if (!m_seed.is_object())
            throw SeedError("a seed is a JSON object");
        // Defaults are appended after each request's own parameters, and since the first value
        // wins, a request can override a default.
        m_defaults = m_seed.value("defaults", Json::object());
        auto state = std::make_unique<NodeState>(NodeState{Ledger(genesisPayments(), keyPairFromPhrase(forgerPhrase),
                                                                  [this] { return m_time; }),
                                                           peers()});
        const std::int64_t start = m_seed.value("blockStart", std::int64_t(8337600));
        const std::int64_t spacing = m_seed.value("blockSpacing", std::int64_t(600));
        const Json blocks = m_seed.value("blocks", Json::array());
        for (std::size_t index = 0; index < blocks.size(); ++index) {
            // Blocks are evenly spaced: with the default start and spacing, block 1 is at 8337600,
            // block 2 at 8338200 and block 3 at 8338800.
            m_time = std::int32_t(start + std::int64_t(index) * spacing);
            if (!blocks[index].is_array())
                throw SeedError("block " + std::to_string(index + 1) + " is not a list of requests");
            for (const Json &request : blocks[index])
                submit(*state, request, index);
            // Every block is forged, even an empty list, so each entry adds exactly one block.
            state->ledger.forge(m_time);
        }
        // The runner is a temporary inside loadSeed, so the clock that reads its m_time must be
        // replaced before the state leaves.
        state->ledger.setClock(&epochSecondsNow);
        return state;
    }

private:
    std::vector<std::pair<Id, std::int32_t>> genesisPayments()
    {
        std::vector<std::pair<Id, std::int32_t>> payments;
        std::int64_t distributed = 0;
        for (const Json &account : m_seed.value("accounts", Json::array())) {
            const std::string name = account.at("name").get<std::string>();
            const std::string phrase = account.at("secretPhrase").get<std::string>();
            const std::int64_t balance = account.value("balance", std::int64_t(0));
            // Leaves at least 1 for the forger: with 999999990 already given out, the next balance
            // may be at most 9. Since no amount exceeds 1000000000, the int32 casts cannot
            // overflow.
            if (balance < 0 || balance > totalSupplyNxt - distributed - 1)
                throw SeedError("account " + name + ": balance out of range");
            const Id id = accountIdFromPhrase(phrase);
            // Names must be unique, but the id comes from the phrase, so two names with the same
            // phrase pay the same account.
            if (!m_names.emplace(name, SeedAccount{phrase, id}).second)
                throw SeedError("account " + name + " is named twice");
            // A zero balance makes no payment, but the name still resolves.
            if (balance > 0)
                payments.emplace_back(id, std::int32_t(balance));
            distributed += balance;
        }
        // The forger receives the remainder, which the check above keeps at 1 or more.
        payments.emplace_back(accountIdFromPhrase(forgerPhrase), std::int32_t(totalSupplyNxt - distributed));
        return payments;
    }

    std::vector<Peer> peers() const
    {
        auto optionalText = [](const Json &peer, const char *key) -> std::optional<std::string> {
            // A missing key and an explicit null both mean the field is absent.
            if (!peer.contains(key) || peer.at(key).is_null())
                return std::nullopt;
            return peer.at(key).get<std::string>();
        };
        std::vector<Peer> list;
        for (const Json &entry : m_seed.value("peers", Json::array())) {
            Peer peer;
            // Only address is required; at() throws, and loadSeed turns that into SeedError.
            peer.address = entry.at("address").get<std::string>();
            peer.state = entry.value("state", 0);
            peer.announcedAddress = optionalText(entry, "announcedAddress");
            peer.shareAddress = entry.value("shareAddress", true);
            peer.hallmark = optionalText(entry, "hallmark");
            peer.weight = entry.value("weight", std::int64_t(0));
            peer.downloadedVolume = entry.value("downloadedVolume", std::int64_t(0));
            peer.uploadedVolume = entry.value("uploadedVolume", std::int64_t(0));
            peer.application = optionalText(entry, "application");
            peer.version = optionalText(entry, "version");
            peer.platform = optionalText(entry, "platform");
            peer.blacklisted = entry.value("blacklisted", false);
            list.push_back(std::move(peer));
        }
        return list;
    }

    // "@name" stands for the id of a seed account or of a labelled transaction.
    std::string resolve(const std::string &key, const Json &value) const
    {
        // Integers are passed as decimal text, so 5 becomes "5"; fractional numbers, booleans and
        // other types are refused.
        if (value.is_number_integer())
            return std::to_string(value.get<std::int64_t>());
        if (!value.is_string())
            throw SeedError("parameter " + key + " is neither a string nor a whole number");
        const std::string text = value.get<std::string>();
        // Plain strings, including the empty string, pass unchanged; only a leading '@' makes a
        // reference.
        if (text.empty() || text[0] != '@')
            return text;
        const std::string name = text.substr(1);
        // Account names are looked up before labels, and submit refuses a label that equals an
        // account name.
        if (const auto account = m_names.find(name); account != m_names.end())
            return std::to_string(account->second.id);
        if (const auto label = m_labels.find(name); label != m_labels.end())
            return std::to_string(label->second);
        throw SeedError("unknown reference " + text);
    }

    RequestParams paramsOf(const Json &request) const
    {
        std::vector<std::pair<std::string, std::string>> values;
        // nlohmann::json keeps object keys sorted, so the parameters arrive in key order; "label"
        // is for the seed only and is not sent.
        for (const auto &[key, value] : request.items()) {
            if (key == "label")
                continue;
            // "as" names the sending seed account and is replaced by that account's secret phrase.
            if (key == "as") {
                const auto account = m_names.find(value.get<std::string>());
                if (account == m_names.end())
                    throw SeedError("unknown account " + value.dump());
                values.emplace_back("secretPhrase", account->second.phrase);
            } else {
                values.emplace_back(key, resolve(key, value));
            }
        }
        // Defaults come last, so a name given both by the request and by the defaults keeps the
        // request's value.
        for (const auto &[key, value] : m_defaults.items())
            values.emplace_back(key, resolve(key, value));
        return RequestParams(std::move(values));
    }

    void submit(NodeState &state, const Json &request, std::size_t blockIndex)
    {
        if (!request.is_object())
            throw SeedError("block " + std::to_string(blockIndex + 1) + ": a request is a JSON object");
        const RequestParams params = paramsOf(request);
        const std::string *type = params.find("requestType");
        // sendMoney and assignAlias go straight to the ledger; everything else goes through
        // api::answer as if it came from localhost.
        const std::string reply = type && *type == "sendMoney"     ? seedOnlyTransaction(state, params, false)
                                  : type && *type == "assignAlias" ? seedOnlyTransaction(state, params, true)
                                                                   : api::answer(state, params, "127.0.0.1");
        const Json answer = Json::parse(reply);
        // A reply without a transaction id counts as a refusal, and the error message quotes both
        // the request and the reply.
        if (!answer.contains("transaction"))
            throw SeedError("block " + std::to_string(blockIndex + 1) + ": " + request.dump() + " -> " + reply);
        if (request.contains("label")) {
            const std::string label = request.at("label").get<std::string>();
            // A label may not repeat an account name or an earlier label; its id is parsed from
            // the decimal string in the reply.
            if (m_names.count(label) != 0
                || !m_labels.emplace(label, std::stoull(answer.at("transaction").get<std::string>())).second)
                throw SeedError("label " + label + " is used twice");
        }
    }

    // Payments and aliases have no request of their own in this node; seeds still make them.
    static std::string seedOnlyTransaction(NodeState &state, const RequestParams &params, bool alias)
    {
        // Each parameter is required; stol and stoi throw on text that is not a number, and
        // loadSeed reports that as SeedError.
        auto value = [&](const char *name) {
            const std::string *found = params.find(name);
            if (!found)
                throw SeedError(std::string("missing ") + name);
            return *found;
        };
        TransactionDraft draft;
        draft.fee = std::int32_t(std::stol(value("fee")));
        draft.deadline = std::int16_t(std::stoi(value("deadline")));
        if (alias) {
            draft.type = txtype::messaging;
            draft.subtype = subtype::aliasAssignment;
            // An alias assignment is addressed to the genesis account and carries no amount.
            draft.recipient = genesisAccountId;
            draft.attachment = AliasAssignment{value("alias"), value("uri")};
        } else {
            draft.recipient = std::stoull(value("recipient"));
            draft.amount = std::int32_t(std::stol(value("amount")));
        }
        JsonObject reply;
        // The reply has the same "transaction" field as an API reply, so submit handles both paths
        // alike.
        reply.id("transaction", state.ledger.submit(keyPairFromPhrase(value("secretPhrase")), draft));
        return reply.text();
    }

    const Json &m_seed;
    Json m_defaults;
    std::map<std::string, SeedAccount> m_names;
    std::map<std::string, Id> m_labels;
    std::int32_t m_time = 0;
};

} // namespace

std::unique_ptr<NodeState> loadSeed(std::string_view seedJson)
{
    try {
        // seed outlives the SeedRunner, which holds only a reference to it.
        const Json seed = Json::parse(seedJson);
        std::unique_ptr<NodeState> state = SeedRunner(seed).run();
        return state;
    } catch (const SeedError &) {
        // SeedError passes through unchanged; other exceptions, such as JSON parse or type errors,
        // are wrapped with their message.
        throw;
    } catch (const std::exception &error) {
        throw SeedError(error.what());
    }
}

std::unique_ptr<NodeState> loadNamedSeed(const std::string &nameOrPath)
{
    // The names demo and empty take precedence over files with those names; anything else is read
    // as a path.
    if (nameOrPath == "demo")
        return loadSeed(demoSeedJson);
    if (nameOrPath == "empty")
        return loadSeed(emptySeedJson);
    std::ifstream file(nameOrPath, std::ios::binary);
    if (!file)
        throw SeedError("cannot read seed file " + nameOrPath);
    std::ostringstream content;
    // Reads the whole file as raw bytes and parses it as one document.
    content << file.rdbuf();
    return loadSeed(content.str());
}

} // namespace testnode
