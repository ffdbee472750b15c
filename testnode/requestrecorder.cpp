/*
 * Appends each received request as one JSON line to a file opened in append mode. A mutex keeps
 * lines from concurrent callers from interleaving.
 */
#include "requestrecorder.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace testnode {

RequestRecorder::RequestRecorder(const std::string &path) : m_file(path, std::ios::app | std::ios::binary)
{
    if (!m_file)
        throw std::runtime_error("cannot open the record file " + path);
}

void RequestRecorder::record(const ReceivedRequest &request)
{
    nlohmann::ordered_json headers = nlohmann::ordered_json::object();
    for (const auto &[name, value] : request.headers) {
        // Only the first value of a repeated header is kept, the same rule that RequestParams
        // uses.
        if (!headers.contains(name))
            headers[name] = value;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    if (request.params) {
        for (const auto &[name, value] : request.params->all())
            params[name] = value;
    }
    nlohmann::ordered_json line = {{"method", request.method}, {"path", request.path}, {"query", request.query},
                                   {"body", request.body},     {"headers", headers},   {"params", params}};
    // The text is built before the lock, so only the write and the flush are serialised; the
    // replace handler turns invalid UTF-8 into replacement characters instead of throwing.
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    const std::lock_guard lock(m_mutex);
    m_file << text << '\n';
    m_file.flush();
}

} // namespace testnode
