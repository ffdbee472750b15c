// The core placement run alone, for tests that kill or starve it: the same data module, log
// writer, run and node client object the place-order dialog uses, without a window.
// Usage: zentravo-placement-driver LOGDIR NODEURL PHRASE ASSETID TIMES
// Exit code 0 after a run, 3 when it raised (its text on standard error).
#include "app/dataNext.h"
#include "app/timeservices.h"
#include "app/placementrun.h"
#include "node/error.h"
#include "node/nxtthread.h"

#include "daytimeclock.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

class ConsoleHost final : public PlacementRunHost
{
public:
    void HandOver() override {}
    bool AskChecked() override { return false; }
    void AddJournalLine(const QString &line) override { std::printf("%s\n", qPrintable(line)); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: zentravo-placement-driver LOGDIR NODEURL PHRASE ASSETID TIMES\n");
        return 2;
    }
    TDataNxt data(args[1]);
    data.NxtNode = args[2];
    data.SecretPhrase = args[3];
    SetSecretPhraseSource([&data] { return data.SecretPhrase; });
    PlacementRunner runner(data, NxtThreadRoutines(), &DaytimeLocalNow);
    ConsoleHost host;
    std::optional<PlacementCounts> counts;
    try {
        counts = runner.Run({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("1440"), args[5]},
                            args[4], host);
    } catch (const Exception &e) {
        // What the general error handler would show.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 3;
    }
    if (!counts)
        return 1;
    std::printf("succeeded %d failed %d\n", counts->succeeded, counts->failed);
    return 0;
}
