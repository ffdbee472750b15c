#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

// The bare request the benchmarks compare with: a GET on a new easy handle (so a new connection),
// the body collected into a string; empty on any failure. Over https the peer is checked against
// the PEM file trustedFile (empty: the system's store).
inline std::string BareGet(const std::string &url, const std::string &trustedFile = std::string())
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
    if (!trustedFile.empty())
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, trustedFile.c_str());
    if (curl_easy_perform(curl.get()) != CURLE_OK)
        body.clear();
    return body;
}
