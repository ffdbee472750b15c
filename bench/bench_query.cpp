// QueryNxtObject against the simulated node beside a bare libcurl loop making the same requests,
// each on a new connection. Prints "query_nxt_object: N ms", "bare_libcurl: N ms", "ratio: X".
#include "node/httpclient.h"
#include "node/nxtlookups.h"

#include "testnodeprocess.h"

#include <QCoreApplication>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRequests = 1000;
constexpr int kBlocks = 10; // the two loops take turns, so drift on a shared machine hits both alike

using Clock = std::chrono::steady_clock;

size_t appendToString(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

std::string bareGet(const std::string &url)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &appendToString);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    if (curl_easy_perform(curl.get()) != CURLE_OK)
        body.clear();
    return body;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_ALL);

    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    options.record = false; // both loops would pay for a line written per request
    TestNodeProcess node(options);
    if (!node.start()) {
        std::fprintf(stderr, "bench_query: the node did not start: %s\n", qPrintable(node.errorString()));
        return 1;
    }
    const auto ids = nlohmann::json::parse(node.api(u"requestType=getAssetIds"_s).toStdString(), nullptr, false);
    if (!ids.is_object() || !ids.contains("assetIds") || ids["assetIds"].empty()) {
        std::fprintf(stderr, "bench_query: the node lists no asset\n");
        return 1;
    }
    const QString assetId = QString::fromStdString(ids["assetIds"][0].get<std::string>());
    const QString myHttp = node.baseUrl() + u"/nxt?"_s;
    const std::string bareUrl = QString(myHttp + u"requestType=getAsset&asset="_s + assetId).toStdString();

    HttpClient http;
    JsonReply js;
    int good = 0;
    int bareGood = 0;
    const auto countGood = [&good](const JsonReply &reply) { good += reply ? 1 : 0; };
    Clock::duration queryTime{};
    Clock::duration bareTime{};
    const auto runQueries = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kRequests / kBlocks; ++i)
            QueryNxtObject(http, myHttp, 1, assetId, js, countGood);
        queryTime += Clock::now() - start;
    };
    const auto runBare = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kRequests / kBlocks; ++i)
            bareGood += bareGet(bareUrl).empty() ? 0 : 1;
        bareTime += Clock::now() - start;
    };
    // Each loop goes first in half of the blocks, so neither inherits the other's leftovers
    // (sockets closing, caches) more often.
    for (int block = 0; block < kBlocks; ++block) {
        if (block % 2 == 0) {
            runQueries();
            runBare();
        } else {
            runBare();
            runQueries();
        }
    }
    node.stop();

    if (good != kRequests || bareGood != kRequests) {
        std::fprintf(stderr, "bench_query: %d of %d lookups and %d of %d bare requests succeeded\n", good, kRequests,
                     bareGood, kRequests);
        return 1;
    }
    using std::chrono::duration;
    const double queryMs = duration<double, std::milli>(queryTime).count();
    const double bareMs = duration<double, std::milli>(bareTime).count();
    std::printf("query_nxt_object: %.0f ms\n", queryMs);
    std::printf("bare_libcurl: %.0f ms\n", bareMs);
    std::printf("ratio: %.3f\n", queryMs / bareMs);
    return 0;
}
