#pragma once

#include "requestparams.h"

#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testnode {

struct ReceivedRequest
{
    std::string method;
    std::string path;
    std::string query; // raw, still percent-encoded
    std::string body;  // raw
    std::vector<std::pair<std::string, std::string>> headers;
    const RequestParams *params = nullptr;
};

// Appends one compact JSON object a line for every request, flushed at once so that a test
// can read it as soon as it has the reply. Bytes that are not UTF-8 are replaced.
class RequestRecorder
{
public:
    explicit RequestRecorder(const std::string &path); // throws std::runtime_error
    void record(const ReceivedRequest &request);

private:
    std::mutex m_mutex;
    std::ofstream m_file;
};

} // namespace testnode
