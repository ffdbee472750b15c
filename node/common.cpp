#include "node/common.h"

#include <curl/curl.h>

#include <mutex>

void InitTlsLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { (void)curl_global_init(CURL_GLOBAL_ALL); });
}
