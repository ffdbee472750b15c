#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace testnode {

// The decoded parameters of one request, from its query and its form body.
// A name given twice keeps its first value, as the servlet's getParameter() does.
class RequestParams
{
public:
    RequestParams() = default;
    explicit RequestParams(std::vector<std::pair<std::string, std::string>> values);

    // Adds "name=value&name=value" pieces, form-encoded (a piece without "=" has an empty value).
    void addFormEncoded(std::string_view encoded);

    const std::string *find(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>> &all() const { return m_values; }

private:
    void add(std::string name, std::string value);

    std::vector<std::pair<std::string, std::string>> m_values; // first values, in order of arrival
    std::unordered_map<std::string, std::size_t> m_index;       // name -> position in m_values
};

} // namespace testnode
