#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

// The bare request the benchmarks compare with: a GET on a new easy handle (so a new connection),
// the body collected into a string; empty on any failure. Over https the peer is checked against
// the PEM file trustedFile (empty: the system's store). headers are "Name: value" lines sent as
// they are, so that the bare request can carry the same bytes as the one it is compared with.
inline std::string BareGet(const std::string &url, const std::string &trustedFile = std::string(),
                           const std::vector<std::string> &headers = {})
{
    const auto append = [](char *data, size_t size, size_t count, void *target) -> size_t {
        static_cast<std::string *>(target)->append(data, size * count);
        return size * count;
    };
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> lines(nullptr, &curl_slist_free_all);
    for (const std::string &line : headers)
        lines.reset(curl_slist_append(lines.release(), line.c_str()));
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, static_cast<size_t (*)(char *, size_t, size_t, void *)>(append));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    if (lines)
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, lines.get());
    if (!trustedFile.empty())
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, trustedFile.c_str());
    if (curl_easy_perform(curl.get()) != CURLE_OK)
        body.clear();
    return body;
}
