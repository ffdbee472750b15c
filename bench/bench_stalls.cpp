// The longest stalls of the window's event loop while "Get Assetids" lists and looks up 1000
// assets, while a placement run places 100 orders through the node client object (handing
// control to the loop before each), and while one reply of a lookup is held back for a second.
// Two gaps are measured for each: between turns that run timers (a 1 ms timer: timers and user
// input wait for a command to end) and between turns that deliver posted events, where the
// window takes its repaints (the only turns while a request waits).
// Prints "NAME_max_stall_ms: N ms" and "NAME_max_paint_stall_ms: N ms" for assetids, placement
// and slow_reply.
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
constexpr int kHeldReplyMs = 1000;

// The longest gap between two deliveries of a posted event that posts itself again.
class PostedBeat final : public QObject
{
public:
    explicit PostedBeat(const QElapsedTimer &clock) : m_clock(clock) { post(); }
    qint64 longest() const { return m_longest; }

protected:
    void customEvent(QEvent *) override
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        post();
    }

private:
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }

    const QElapsedTimer &m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Stalls
{
    double timersMs = 0;
    double paintsMs = 0;
};

// Runs work from inside the event loop and returns the longest times between two of its turns.
Stalls longestStalls(const std::function<void()> &work)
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
    PostedBeat posted(clock);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QTest::qWait(20); // the turn after the work ends the last gap
    return {double(longest) / 1e6, double(posted.longest()) / 1e6};
}

void print(const char *name, const Stalls &stalls)
{
    std::printf("%s_max_stall_ms: %.1f ms\n", name, stalls.timersMs);
    std::printf("%s_max_paint_stall_ms: %.1f ms\n", name, stalls.paintsMs);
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
    const Stalls assetIds = longestStalls([&] { button->click(); });
    if (program.Form1().AssetCount() < kAssets || !seams.shown().isEmpty()) {
        std::fprintf(stderr, "bench_stalls: Get Assetids did not list every asset\n");
        return 1;
    }

    PlacementRunner runner(data, NxtThreadRoutines(), &LocalNow);
    LoopHost host;
    std::optional<PlacementCounts> counts;
    const Stalls placement = longestStalls([&] {
        counts = runner.Run({u"1"_s, u"1"_s, u"5"_s, u"1440"_s, QString::number(kOrders)}, u"8902089645724853452"_s,
                            host);
    });
    if (!counts || counts->succeeded != kOrders) {
        std::fprintf(stderr, "bench_stalls: the placement run did not place every order\n");
        return 1;
    }

    // One lookup of a short list whose reply comes late, well inside the read time-out.
    data.nMax = 2;
    node.admin(u"/admin/fault?mode=delay&ms=%1&count=1"_s.arg(kHeldReplyMs));
    const Stalls slowReply = longestStalls([&] { button->click(); });
    if (!seams.shown().isEmpty()) {
        std::fprintf(stderr, "bench_stalls: the held reply ended in an error\n");
        return 1;
    }

    print("assetids", assetIds);
    print("placement", placement);
    print("slow_reply", slowReply);
    return 0;
}
