/*
 * Collects the parameters of a request in order of arrival, with a name index for lookup. The
 * constructor and addFormEncoded both feed add, which keeps only the first value of each name.
 */
#include "requestparams.h"

#include "textcodec.h"

namespace testnode {

RequestParams::RequestParams(std::vector<std::pair<std::string, std::string>> values)
{
    for (auto &[name, value] : values)
        add(std::move(name), std::move(value));
}

void RequestParams::addFormEncoded(std::string_view encoded)
{
    while (!encoded.empty()) {
        const std::size_t end = encoded.find('&');
        const std::string_view piece = encoded.substr(0, end);
        // With no '&' left, the rest is the last piece and the loop ends after it.
        encoded = end == std::string_view::npos ? std::string_view() : encoded.substr(end + 1);
        // Skips the empty pieces left by "a=1&&b=2" or by a trailing '&'.
        if (piece.empty())
            continue;
        const std::size_t equals = piece.find('=');
        std::string name = text::formDecode(piece.substr(0, equals));
        // Only the first '=' splits, so "a=b=c" gives a the value "b=c".
        std::string value = equals == std::string_view::npos ? std::string() : text::formDecode(piece.substr(equals + 1));
        add(std::move(name), std::move(value));
    }
}

void RequestParams::add(std::string name, std::string value)
{
    // Later duplicates are dropped, so "a=1&a=2" keeps a=1.
    if (m_index.count(name) != 0)
        return;
    m_index.emplace(name, m_values.size());
    m_values.emplace_back(std::move(name), std::move(value));
}

const std::string *RequestParams::find(std::string_view name) const
{
    const auto found = m_index.find(std::string(name));
    return found == m_index.end() ? nullptr : &m_values[found->second].second;
}

} // namespace testnode
