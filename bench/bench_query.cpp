// QueryNxtObject against the simulated node beside a bare libcurl loop making the same requests,
// each on a new connection: over http, then over https against the node's TLS endpoint (a
// throw-away certificate that both trust). Prints "query_nxt_object: N ms", "bare_libcurl: N ms",
// "ratio: X", then "query_nxt_object_https: N ms", "bare_libcurl_https: N ms", "https_ratio: X".
#include "node/httpclient.h"
#include "node/nxtlookups.h"

#include "alternating.h"
#include "bareget.h"
#include "testcertificates.h"
#include "testnodeprocess.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRequests = 1000;
constexpr int kBlocks = 10;

struct Timings
{
    double queryMs = 0;
    double bareMs = 0;
};

// Both loops against node, kRequests lookups each; none when a request failed.
std::optional<Timings> timeLookups(const TestNodeProcess &node, const QByteArray &trustedPem,
                                   const std::string &trustedFile)
{
    // The reply is parsed with exceptions off, so a malformed reply becomes a discarded value that
    // fails is_object and is reported as no asset, the same as an empty id list.
    const auto ids = nlohmann::json::parse(node.api(u"requestType=getAssetIds"_s).toStdString(), nullptr, false);
    if (!ids.is_object() || !ids.contains("assetIds") || ids["assetIds"].empty()) {
        std::fprintf(stderr, "bench_query: the node lists no asset\n");
        return std::nullopt;
    }
    const QString assetId = QString::fromStdString(ids["assetIds"][0].get<std::string>());
    const QString myHttp = node.baseUrl() + u"/nxt?"_s;
    // The bare loop asks for the same asset's getAsset from the same prefix, with the URL built by
    // hand once so that none of its per-request cost is URL building.
    const std::string bareUrl = QString(myHttp + u"requestType=getAsset&asset="_s + assetId).toStdString();

    HttpClient http;
    // For the plain node trustedPem is empty; for the TLS node it is the throw-away certificate,
    // so the client accepts that endpoint.
    http.TrustedCertificates = trustedPem;
    JsonReply js;
    int good = 0;
    int bareGood = 0;
    // Counts each reply that converts to true; after the run the count must equal kRequests, so
    // one failed lookup voids the timings.
    const auto countGood = [&good](const JsonReply &reply) { good += reply ? 1 : 0; };
    const auto [queryTime, bareTime] = TimeAlternating(
        kBlocks,
        [&] {
            // Each block runs kRequests / kBlocks lookups (1000 / 10 = 100); the totals only reach
            // kRequests when the division is exact.
            for (int i = 0; i < kRequests / kBlocks; ++i)
                QueryNxtObject(http, myHttp, 1, assetId, js, countGood);
        },
        [&] {
            for (int i = 0; i < kRequests / kBlocks; ++i)
                bareGood += BareGet(bareUrl, trustedFile).empty() ? 0 : 1;
        });
    if (good != kRequests || bareGood != kRequests) {
        std::fprintf(stderr, "bench_query: %d of %d lookups and %d of %d bare requests succeeded at %s\n", good,
                     kRequests, bareGood, kRequests, qPrintable(node.baseUrl()));
        return std::nullopt;
    }
    using std::chrono::duration;
    return Timings{duration<double, std::milli>(queryTime).count(), duration<double, std::milli>(bareTime).count()};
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

    // The certificate and key files live in this directory, which is removed when it goes out of
    // scope; it is declared before tlsNode, so tlsNode is destroyed first.
    QTemporaryDir dir;
    const QString certificateFile = dir.filePath(u"node.pem"_s);
    const TestCertificate certificate = TestCertificate::Make({});
    // A copy of the plain options, so both nodes share the demo seed and the unrecorded requests
    // and differ only in the TLS files.
    TestNodeProcess::Options tlsOptions = options;
    tlsOptions.tlsCertificate = certificateFile;
    tlsOptions.tlsKey = dir.filePath(u"node.key"_s);
    TestNodeProcess tlsNode(tlsOptions);
    // The files are written before tlsNode starts because the node reads them at start. The ||
    // short-circuits, so no node starts if writing fails.
    if (!certificate.writeFiles(certificateFile, tlsOptions.tlsKey) || !node.start() || !tlsNode.start()) {
        std::fprintf(stderr, "bench_query: the nodes did not start: %s%s\n", qPrintable(node.errorString()),
                     qPrintable(tlsNode.errorString()));
        return 1;
    }

    // Empty PEM bytes and an empty file name: neither loop adds a trusted certificate over plain
    // http.
    const std::optional<Timings> plain = timeLookups(node, {}, {});
    const std::optional<Timings> tls =
        timeLookups(tlsNode, certificate.certificatePem(), certificateFile.toStdString());
    if (!plain || !tls)
        return 1;
    std::printf("query_nxt_object: %.0f ms\n", plain->queryMs);
    std::printf("bare_libcurl: %.0f ms\n", plain->bareMs);
    // Above 1 means QueryNxtObject is slower than bare libcurl; for example, 1200 ms over 1000 ms
    // prints 1.200.
    std::printf("ratio: %.3f\n", plain->queryMs / plain->bareMs);
    std::printf("query_nxt_object_https: %.0f ms\n", tls->queryMs);
    std::printf("bare_libcurl_https: %.0f ms\n", tls->bareMs);
    std::printf("https_ratio: %.3f\n", tls->queryMs / tls->bareMs);
    return 0;
}
