// QueryNxtObject against the simulated node beside a bare libcurl loop making the same requests,
// each on a new connection. Prints "query_nxt_object: N ms", "bare_libcurl: N ms", "ratio: X".
#include "node/httpclient.h"
#include "node/nxtlookups.h"

#include "alternating.h"
#include "bareget.h"
#include "testnodeprocess.h"

#include <QCoreApplication>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRequests = 1000;
constexpr int kBlocks = 10;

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
    const auto [queryTime, bareTime] = TimeAlternating(
        kBlocks,
        [&] {
            for (int i = 0; i < kRequests / kBlocks; ++i)
                QueryNxtObject(http, myHttp, 1, assetId, js, countGood);
        },
        [&] {
            for (int i = 0; i < kRequests / kBlocks; ++i)
                bareGood += BareGet(bareUrl).empty() ? 0 : 1;
        });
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
