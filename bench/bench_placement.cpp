// PlaceAskOrder against the simulated node (a fresh client object, HTTP client and connection per
// order) beside a bare libcurl loop sending the same request (the same bytes: request line and
// header lines) with a fresh handle and connection each time. Prints "place_ask_order: N ms", "bare_libcurl: N ms", "ratio: X", then the instructions
// each loop's process spends per request, counted by callgrind over a shorter run of the same
// loops (the node's work is not counted): "place_instructions_per_request: N",
// "bare_instructions_per_request: N", "instructions_ratio: X". Times vary with the machine's load,
// instructions do not. Without valgrind the counts are left out.
#include "node/common.h"
#include "node/nxtthread.h"

#include "alternating.h"
#include "bareget.h"
#include "demoids.h"
#include "testnodeprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRequests = 1000;
constexpr int kBlocks = 10;
constexpr int kCountedRequests = 200; // per loop under callgrind, after a few not counted

bool accepted(const std::string &reply)
{
    return reply.rfind("{\"transaction\":\"", 0) == 0;
}

bool accepted(const QString &reply)
{
    return reply.startsWith(u"{\"transaction\":\""_s);
}

// Both loops' requests to the node at baseUrl: an ask far above every bid, so nothing trades.
struct Loops
{
    QString account = QString::fromLatin1(demo::alice);
    QString asset = QString::fromLatin1(demo::zgold);
    std::string bareUrl;
    // The header lines the client object sends with every request, as it sends them.
    std::vector<std::string> headers{
        "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/32.0.1700.76 Safari/537.36",
        "Accept: text/html, */*", "Content-Type: text/xml; charset=utf-8", "Content-Encoding: utf-8"};

    explicit Loops(const QString &baseUrl)
    {
        const QString phrase = QString::fromLatin1(demo::alicePhrase);
        SetSecretPhraseSource([phrase] { return phrase; });
        SetNodeURL(baseUrl);
        // The very request PlaceAskOrder sends.
        bareUrl = QString(baseUrl + u"/nxt?requestType=placeAskOrder&secretPhrase="_s
                          + QString::fromLatin1(EncodeQueryValue(phrase)) + u"&asset="_s + asset
                          + u"&quantity=1&price=900&fee=1&deadline=1440"_s)
                      .toStdString();
    }
    int place(int count) const
    {
        int good = 0;
        for (int i = 0; i < count; ++i)
            good += accepted(PlaceAskOrder(nullptr, account, asset, 1, 900, 1, 1440)) ? 1 : 0;
        return good;
    }
    int bare(int count) const
    {
        int good = 0;
        for (int i = 0; i < count; ++i)
            good += accepted(BareGet(bareUrl, {}, headers)) ? 1 : 0;
        return good;
    }
};

// Under callgrind: a few requests of each loop uncounted (first-use costs of both libraries),
// then each loop counted into a dump of its own, "place" first, then "bare".
int countInstructions(const QString &baseUrl, int count)
{
    const Loops loops(baseUrl);
    if (loops.place(3) != 3 || loops.bare(3) != 3)
        return 1;
    CALLGRIND_ZERO_STATS;
    const int placed = loops.place(count);
    CALLGRIND_DUMP_STATS_AT("place");
    const int bare = loops.bare(count);
    CALLGRIND_DUMP_STATS_AT("bare");
    return placed == count && bare == count ? 0 : 1;
}

// The instructions of one callgrind dump (its "summary:" or "totals:" line).
std::optional<double> dumpInstructions(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("summary:") || line.startsWith("totals:"))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
    }
    return std::nullopt;
}

// Runs this program under callgrind against the node; the two loops' instructions per request.
std::optional<std::pair<double, double>> instructionsPerRequest(const QString &baseUrl)
{
    const QString valgrind = QStandardPaths::findExecutable(u"valgrind"_s);
    QTemporaryDir dir;
    if (valgrind.isEmpty() || !dir.isValid())
        return std::nullopt;
    const QString out = dir.filePath(u"callgrind.out"_s);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(valgrind, {u"-q"_s, u"--tool=callgrind"_s, u"--callgrind-out-file="_s + out,
                           QCoreApplication::applicationFilePath(), u"--count-instructions"_s, baseUrl,
                           QString::number(kCountedRequests)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    const auto place = dumpInstructions(out + u".1"_s);
    const auto bare = dumpInstructions(out + u".2"_s);
    if (!place || !bare)
        return std::nullopt;
    return std::pair(*place / kCountedRequests, *bare / kCountedRequests);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    InitTlsLibraries();
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == u"--count-instructions"_s)
        return countInstructions(arguments[2], arguments[3].toInt());

    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    options.record = false; // both loops would pay for a line written per request
    TestNodeProcess node(options);
    if (!node.start()) {
        std::fprintf(stderr, "bench_placement: the node did not start: %s\n", qPrintable(node.errorString()));
        return 1;
    }
    const Loops loops(node.baseUrl());
    int good = 0;
    int bareGood = 0;
    const auto [placeTime, bareTime] = TimeAlternating(
        kBlocks, [&] { good += loops.place(kRequests / kBlocks); }, [&] { bareGood += loops.bare(kRequests / kBlocks); });
    if (good != kRequests || bareGood != kRequests) {
        std::fprintf(stderr, "bench_placement: %d of %d placements and %d of %d bare requests succeeded (%s)\n", good,
                     kRequests, bareGood, kRequests, qPrintable(NodeLastError()));
        return 1;
    }
    const auto instructions = instructionsPerRequest(node.baseUrl());
    node.stop();

    using std::chrono::duration;
    const double placeMs = duration<double, std::milli>(placeTime).count();
    const double bareMs = duration<double, std::milli>(bareTime).count();
    std::printf("place_ask_order: %.0f ms\n", placeMs);
    std::printf("bare_libcurl: %.0f ms\n", bareMs);
    std::printf("ratio: %.3f\n", placeMs / bareMs);
    if (instructions) {
        std::printf("place_instructions_per_request: %.0f\n", instructions->first);
        std::printf("bare_instructions_per_request: %.0f\n", instructions->second);
        std::printf("instructions_ratio: %.3f\n", instructions->first / instructions->second);
    } else {
        std::fprintf(stderr, "bench_placement: no instruction counts (valgrind missing or its run failed)\n");
    }
    return 0;
}
