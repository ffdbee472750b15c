#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

// The bare request the benchmarks compare with: a GET on a new easy handle (so a new connection),
// the body collected into a string; empty on any failure.
inline std::string BareGet(const std::string &url)
{
    const auto append = [](char *data, size_t size, size_t count, void *target) -> size_t {
        static_cast<std::string *>(target)->append(data, size * count);
        return size * count;
    };
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, static_cast<size_t (*)(char *, size_t, size_t, void *)>(append));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    if (curl_easy_perform(curl.get()) != CURLE_OK)
        body.clear();
    return body;
}
