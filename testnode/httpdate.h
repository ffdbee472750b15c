#pragma once

#include <ctime>
#include <string>

namespace testnode {

// An HTTP date (RFC 7231 IMF-fixdate), e.g. "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDate(std::time_t time);

} // namespace testnode
