// The longest stall of the window's event loop: the gap between two turns of the loop, seen by
// a 1 ms timer, while "Get Assetids" lists and looks up 1000 assets, and while a placement run
// places 100 orders through the node client object, handing control to the loop before each.
// Prints "assetids_max_stall_ms: N ms" and "placement_max_stall_ms: N ms".
#include "app/dataNext.h"
#include "app/placementrun.h"
#include "app/startup.h"
#include "app/timeservices.h"
#include "capturingseams.h"
#include "testnodeprocess.h"
#include "node/nxtthread.h"
#include "views/Unit_1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAssets = 1000;
constexpr int kOrders = 100;

// Runs work from inside the event loop and returns the longest time between two of its turns.
double longestStallMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    bool done = false;
    QTimer::singleShot(20, [&] {
        work();
        done = true;
    });
    clock.start();
    beat.start();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QTest::qWait(20); // the turn after the work ends the last gap
    return double(longest) / 1e6;
}

class LoopHost final : public PlacementRunHost
{
public:
    void HandOver() override { QCoreApplication::processEvents(); } // as the place-order dialog does
    bool AskChecked() override { return false; }
    void AddJournalLine(const QString &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    options.record = false;
    TestNodeProcess node(options);
    if (!node.start()) {
        std::fprintf(stderr, "bench_stalls: the node did not start: %s\n", qPrintable(node.errorString()));
        return 1;
    }
    node.admin(u"/admin/bulk?assets=%1"_s.arg(kAssets));

    CapturingSeams seams;
    QTemporaryDir logDir;
    TProgram program(seams.messages(), seams.errors(), logDir.path());
    program.Show();
    if (!QTest::qWaitForWindowExposed(&program.Form1()))
        return 1;
    TDataNxt &data = program.DataNxt();
    data.NxtNode = node.baseUrl();
    data.myHttp = data.NxtNode + u"/nxt?"_s;
    data.SecretPhrase = u"zentravo demo alice"_s;
    SetSecretPhraseSource([&data] { return data.SecretPhrase; });
    program.Form1().findChild<QTabWidget *>(u"PageControl2"_s)->setCurrentIndex(0);

    auto *button = program.Form1().findChild<QPushButton *>(u"btnAssetIds"_s);
    const double assetIds = longestStallMs([&] { button->click(); });
    if (program.Form1().AssetCount() < kAssets || !seams.shown().isEmpty()) {
        std::fprintf(stderr, "bench_stalls: Get Assetids did not list every asset\n");
        return 1;
    }

    PlacementRunner runner(data, NxtThreadRoutines(), &LocalNow);
    LoopHost host;
    std::optional<PlacementCounts> counts;
    const double placement = longestStallMs([&] {
        counts = runner.Run({u"1"_s, u"1"_s, u"5"_s, u"1440"_s, QString::number(kOrders)}, u"8902089645724853452"_s,
                            host);
    });
    if (!counts || counts->succeeded != kOrders) {
        std::fprintf(stderr, "bench_stalls: the placement run did not place every order\n");
        return 1;
    }
    std::printf("assetids_max_stall_ms: %.0f ms\n", assetIds);
    std::printf("placement_max_stall_ms: %.1f ms\n", placement);
    return 0;
}
