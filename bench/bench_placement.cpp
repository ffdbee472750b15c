// PlaceAskOrder against the simulated node (a fresh client object, HTTP client and connection per
// order) beside a bare libcurl loop sending the same request with a fresh handle and connection each
// time. Prints "place_ask_order: N ms", "bare_libcurl: N ms", "ratio: X".
#include "node/common.h"
#include "node/nxtthread.h"

#include "alternating.h"
#include "bareget.h"
#include "demoids.h"
#include "testnodeprocess.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRequests = 1000;
constexpr int kBlocks = 10;

bool accepted(const std::string &reply)
{
    return reply.rfind("{\"transaction\":\"", 0) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    InitTlsLibraries();

    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    options.record = false; // both loops would pay for a line written per request
    TestNodeProcess node(options);
    if (!node.start()) {
        std::fprintf(stderr, "bench_placement: the node did not start: %s\n", qPrintable(node.errorString()));
        return 1;
    }
    const QString phrase = QString::fromLatin1(demo::alicePhrase);
    SetSecretPhraseSource([phrase] { return phrase; });
    SetNodeURL(node.baseUrl());
    const QString account = QString::fromLatin1(demo::alice);
    const QString asset = QString::fromLatin1(demo::zgold);
    // The very request PlaceAskOrder sends: an ask far above every bid, so nothing trades.
    const std::string bareUrl =
        QString(node.baseUrl() + u"/nxt?requestType=placeAskOrder&secretPhrase="_s +
                QString::fromLatin1(EncodeQueryValue(phrase)) + u"&asset="_s + asset +
                u"&quantity=1&price=900&fee=1&deadline=1440"_s)
            .toStdString();

    int good = 0;
    int bareGood = 0;
    const auto [placeTime, bareTime] = TimeAlternating(
        kBlocks,
        [&] {
            for (int i = 0; i < kRequests / kBlocks; ++i)
                good += accepted(PlaceAskOrder(nullptr, account, asset, 1, 900, 1, 1440).toStdString()) ? 1 : 0;
        },
        [&] {
            for (int i = 0; i < kRequests / kBlocks; ++i)
                bareGood += accepted(BareGet(bareUrl)) ? 1 : 0;
        });
    node.stop();

    if (good != kRequests || bareGood != kRequests) {
        std::fprintf(stderr, "bench_placement: %d of %d placements and %d of %d bare requests succeeded (%s)\n", good,
                     kRequests, bareGood, kRequests, qPrintable(NodeLastError()));
        return 1;
    }
    using std::chrono::duration;
    const double placeMs = duration<double, std::milli>(placeTime).count();
    const double bareMs = duration<double, std::milli>(bareTime).count();
    std::printf("place_ask_order: %.0f ms\n", placeMs);
    std::printf("bare_libcurl: %.0f ms\n", bareMs);
    std::printf("ratio: %.3f\n", placeMs / bareMs);
    return 0;
}
