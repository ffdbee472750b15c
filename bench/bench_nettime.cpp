// Network time against the simulated node, whose clock runs a known offset ahead of the
// machine's: the error of the precise reading and, in the same run, of the single Date reading
// that the count-down starts from without it.
#include "app/datetime.h"
#include "app/precisenettime.h"
#include "app/timeservices.h"
#include "testnodeprocess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 30;

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

qint64 LocalUtcMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> subSecond(-999, 999);
    std::vector<double> preciseErrors;
    std::vector<double> plainErrors;
    std::vector<double> uncertainties;
    std::vector<double> requests;

    for (int run = 0; run < kRuns; ++run) {
        const int offsetMs = subSecond(random);
        TestNodeProcess::Options options;
        options.dateHeader = true;
        options.record = false;
        options.extraArguments = {u"--clock-offset-ms"_s, QString::number(offsetMs)};
        TestNodeProcess node(options);
        if (!node.start()) {
            std::fprintf(stderr, "node: %s\n", qPrintable(node.errorString()));
            return 1;
        }
        const QString url = node.baseUrl() + u"/"_s;

        const PreciseNetTime reading = ReadPreciseNetTime(url);
        preciseErrors.push_back(double(qAbs(reading.offsetMs - offsetMs)));
        uncertainties.push_back(double(reading.uncertaintyMs));
        requests.push_back(reading.requests);

        // The single reading, at a moment unrelated to the server's second (the precise reading
        // ends just after a boundary): the header's whole second taken as the time on arrival.
        QThread::msleep(std::uniform_int_distribution<int>(0, 999)(random));
        const QString header = GetNetTime(url);
        const qint64 arrivedUtcMs = LocalUtcMs();
        const qint64 plainServerMs = DateTimeToMilliseconds(GmtHeaderToDateTime(header))
            - DateTimeToMilliseconds(kUnixEpochDay);
        plainErrors.push_back(double(qAbs(plainServerMs - (arrivedUtcMs + offsetMs))));
    }

    std::printf("runs: %d\n", kRuns);
    std::printf("p50_ms: %.1f ms\n", Percentile(preciseErrors, 0.5));
    std::printf("p99_ms: %.1f ms\n", Percentile(preciseErrors, 0.99));
    std::printf("max_ms: %.1f ms\n", Percentile(preciseErrors, 1.0));
    std::printf("uncertainty_p50_ms: %.1f ms\n", Percentile(uncertainties, 0.5));
    std::printf("requests_p50: %.0f requests\n", Percentile(requests, 0.5));
    std::printf("plain_p50_ms: %.1f ms\n", Percentile(plainErrors, 0.5));
    std::printf("plain_p99_ms: %.1f ms\n", Percentile(plainErrors, 0.99));
    return 0;
}
