// "Get Assetids" over 1000 assets, the main window shown offscreen with the asset grid's page in
// front so rows are painted as they arrive, beside a bare libcurl loop making the same 1001
// requests, each on a new connection. The two take turns over a few rounds in one run.
// Prints "get_assetids: N ms", "bare_libcurl: N ms", "ratio: X", "peak_rss_mb: Y".
#include "bareget.h"
#include "app/dataNext.h"
#include "app/startup.h"
#include "capturingseams.h"
#include "testnodeprocess.h"
#include "views/Unit_1.h"
#include "widgets/stringgrid.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAssets = 1000;
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

// The list, then each asset: what the command sends, without anything done with the replies.
int bareRun(const std::string &myHttp, const std::vector<std::string> &ids)
{
    int good = BareGet(myHttp + "requestType=getAssetIds").empty() ? 0 : 1;
    for (const std::string &id : ids)
        good += BareGet(myHttp + "requestType=getAsset&asset=" + id).empty() ? 0 : 1;
    return good;
}

// One click on a fresh program; false when a row is missing or a message was shown.
bool programRun(const QString &myHttp, Clock::duration &elapsed)
{
    CapturingSeams seams;
    QTemporaryDir logDir;
    TProgram program(seams.messages(), seams.errors(), logDir.path());
    program.Show();
    if (!QTest::qWaitForWindowExposed(&program.Form1()))
        return false;
    program.DataNxt().myHttp = myHttp;
    program.Form1().findChild<QTabWidget *>(u"PageControl2"_s)->setCurrentIndex(0);
    QCoreApplication::processEvents();
    auto *button = program.Form1().findChild<QPushButton *>(u"btnAssetIds"_s);
    const auto start = Clock::now();
    button->click();
    elapsed += Clock::now() - start;
    const auto *grid = program.Form1().findChild<TStringGrid *>(u"sGrid"_s);
    return seams.shown().isEmpty() && program.Form1().AssetCount() == kAssets && !grid->Cells(1, kAssets).isEmpty();
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_ALL);

    TestNodeProcess::Options options;
    options.record = false; // both sides would pay for a line written per request
    TestNodeProcess node(options);
    if (!node.start()) {
        std::fprintf(stderr, "bench_assetlist: the node did not start: %s\n", qPrintable(node.errorString()));
        return 1;
    }
    node.admin(u"/admin/bulk?assets=%1"_s.arg(kAssets));
    const auto list = nlohmann::json::parse(node.api(u"requestType=getAssetIds"_s).toStdString(), nullptr, false);
    if (!list.is_object() || !list.contains("assetIds") || list["assetIds"].size() != size_t(kAssets)) {
        std::fprintf(stderr, "bench_assetlist: the node does not list %d assets\n", kAssets);
        return 1;
    }
    const std::vector<std::string> ids = list["assetIds"].get<std::vector<std::string>>();
    const QString myHttp = node.baseUrl() + u"/nxt?"_s;

    Clock::duration programTime{};
    Clock::duration bareTime{};
    for (int round = 0; round < kRounds; ++round) {
        // Each side goes first in turn, so neither inherits the other's leftovers more often.
        const auto runBare = [&] {
            const auto start = Clock::now();
            const int good = bareRun(myHttp.toStdString(), ids);
            bareTime += Clock::now() - start;
            return good == kAssets + 1;
        };
        const bool ok = round % 2 == 0 ? programRun(myHttp, programTime) && runBare()
                                       : runBare() && programRun(myHttp, programTime);
        if (!ok) {
            std::fprintf(stderr, "bench_assetlist: a run did not load every asset\n");
            return 1;
        }
    }
    node.stop();

    using std::chrono::duration;
    const double programMs = duration<double, std::milli>(programTime).count() / kRounds;
    const double bareMs = duration<double, std::milli>(bareTime).count() / kRounds;
    std::printf("get_assetids: %.0f ms\n", programMs);
    std::printf("bare_libcurl: %.0f ms\n", bareMs);
    std::printf("ratio: %.3f\n", programMs / bareMs);
    std::printf("peak_rss_mb: %.1f\n", peakRssMb());
    return 0;
}
