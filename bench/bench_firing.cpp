// Firing error of the timed placement. Each run reads network time from the simulated node, sets
// the moment 3 s (10 s when paused) after the reading, and counts down; a second before the
// moment the first order's connection is made, and a thread of its own sends the order at the
// moment. The error is the arrival of the order at the node minus (the arrival of the reading +
// the set distance). The drift-free count-down and one that advances by the nominal interval run
// side by side as two processes. Sets: idle, both cores kept busy by two spinning processes, and
// paused (SIGSTOP and SIGCONT both processes for 0.5 s three times during a 10 s count-down). A
// fourth set, resync, reads network time to the millisecond and sets the moment 62 s after that
// reading, so the count-down reads it again (a few seconds of timed requests) when 60 s or less
// remain; it runs the drift-free count-down alone, 5 runs. Then the drift-free count-down alone
// in three sets more: remote, its orders through a TCP relay that delays each direction by 40 ms
// (the order leaves at the moment, so it arrives about 40 ms after it); remote_aimed, the same
// aimed for arrival (it leaves half the round trip measured on its connection early); tls, over
// https. Orders reach the node through a relay that stamps their arrival on the steady clock the
// processes share: an https one for the tls set, with a throw-away certificate the count-down
// trusts.
#include "demoids.h"
#include "tcprelay.h"
#include "testcertificates.h"
#include "testnodeprocess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

// Forwards every request to the node; stamps the arrival of each placeAskOrder by its deadline.
// Over https with a certificate and key (PEM files).
class StampingRelay
{
public:
    explicit StampingRelay(int nodePort, const QString &certificate = {}, const QString &key = {})
        : m_nodePort(nodePort),
          m_server(certificate.isEmpty() ? std::make_unique<httplib::Server>()
                                         : std::make_unique<httplib::SSLServer>(qPrintable(certificate), qPrintable(key))),
          m_https(!certificate.isEmpty())
    {
        m_server->Get("/nxt", [this](const httplib::Request &request, httplib::Response &response) {
            const auto arrival = Clock::now();
            if (request.get_param_value("requestType") == "placeAskOrder") {
                const std::lock_guard lock(m_mutex);
                m_arrivals.emplace(std::stoi(request.get_param_value("deadline")), arrival);
            }
            httplib::Client node("127.0.0.1", m_nodePort);
            if (const auto reply = node.Get(request.target)) {
                response.status = reply->status;
                response.set_content(reply->body, reply->get_header_value("Content-Type"));
            } else {
                response.status = 502;
            }
        });
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
    }
    ~StampingRelay()
    {
        m_server->stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    QString baseUrl() const { return (m_https ? u"https://127.0.0.1:%1"_s : u"http://127.0.0.1:%1"_s).arg(m_port); }
    std::optional<Clock::time_point> arrival(int tag)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_arrivals.find(tag);
        return found == m_arrivals.end() ? std::nullopt : std::optional(found->second);
    }

private:
    int m_nodePort;
    int m_port = 0;
    std::unique_ptr<httplib::Server> m_server;
    bool m_https;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<int, Clock::time_point> m_arrivals;
};

// Where a set's orders go.
enum class Road { Local, Remote, Tls };

struct SetOfRuns
{
    const char *name;
    int seconds;
    bool busy;
    bool paused;
    bool precise = false; // the reading to the millisecond, which also resynchronises
    int runs = 0;         // 0: the bench's number of runs; else at most this many
    bool nominal = true;  // the nominal count-down beside the drift-free one
    Road road = Road::Local;
    bool aim = false;     // aimed for arrival
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print(const char *key, double value)
{
    std::printf("%s: %.2f ms\n", key, value);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("ZENTRAVO_FIRING_RUNS") > 0
                         ? qEnvironmentVariableIntValue("ZENTRAVO_FIRING_RUNS")
                         : 30;

    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    options.dateHeader = true;
    options.record = false;
    TestNodeProcess node(options);
    if (!node.start()) {
        std::fprintf(stderr, "bench_firing: the node did not start: %s\n", qPrintable(node.errorString()));
        return 1;
    }
    StampingRelay relay(node.port());
    TcpRelay remote(quint16(relay.port()), std::chrono::milliseconds(40));
    QTemporaryDir certificateDir;
    const QString certificatePath = certificateDir.filePath(u"relay.pem"_s);
    const QString keyPath = certificateDir.filePath(u"relay.key"_s);
    if (!remote.isListening() || !TestCertificate::Make({}).writeFiles(certificatePath, keyPath)) {
        std::fprintf(stderr, "bench_firing: no delaying relay or no certificate for the https relay\n");
        return 1;
    }
    StampingRelay tlsRelay(node.port(), certificatePath, keyPath);
    const auto orderUrl = [&](Road road) {
        return road == Road::Remote ? remote.baseUrl() : road == Road::Tls ? tlsRelay.baseUrl() : relay.baseUrl();
    };
    const auto arrival = [&](Road road, int tag) { return road == Road::Tls ? tlsRelay.arrival(tag) : relay.arrival(tag); };

    const std::vector<SetOfRuns> sets{{"idle", 3, false, false},
                                      {"busy", 3, true, false},
                                      {"paused", 10, false, true},
                                      {"resync", 62, false, false, true, 5, false},
                                      {"remote", 3, false, false, false, 0, false, Road::Remote},
                                      {"remote_aimed", 3, false, false, false, 0, false, Road::Remote, true},
                                      {"tls", 3, false, false, false, 0, false, Road::Tls}};
    // ZENTRAVO_FIRING_SETS=name,... runs those sets alone.
    const QStringList only = qEnvironmentVariable("ZENTRAVO_FIRING_SETS").split(u',', Qt::SkipEmptyParts);
    const auto chosen = [&only](const SetOfRuns &set) { return only.isEmpty() || only.contains(QLatin1StringView(set.name)); };
    std::map<std::string, std::vector<double>> errors; // "idle", "idle_nominal", ...
    int tag = 100;
    for (const SetOfRuns &set : sets) {
        if (!chosen(set))
            continue;
        std::vector<std::unique_ptr<QProcess>> spinners;
        if (set.busy) {
            for (int i = 0; i < 2; ++i) {
                spinners.push_back(std::make_unique<QProcess>());
                spinners.back()->start(u"/bin/sh"_s, {u"-c"_s, u"while :; do :; done"_s});
                spinners.back()->waitForStarted();
            }
        }
        const int setRuns = set.runs > 0 ? std::min(set.runs, runs) : runs;
        const int kinds = set.nominal ? 2 : 1; // the drift-free count-down, then the nominal one
        for (int run = 0; run < setRuns; ++run) {
            const int tags[2] = {tag++, tag++};
            std::unique_ptr<QProcess> children[2];
            for (int k = 0; k < kinds; ++k) {
                QStringList arguments{u"--time-url"_s, node.baseUrl(), u"--node"_s, orderUrl(set.road),
                                      u"--seconds"_s, QString::number(set.seconds), u"--asset"_s,
                                      QString::fromLatin1(demo::zgold), u"--phrase"_s,
                                      QString::fromLatin1(demo::alicePhrase), u"--tag"_s, QString::number(tags[k])};
                if (k == 1)
                    arguments << u"--nominal"_s;
                if (set.precise)
                    arguments << u"--precise"_s;
                if (set.aim)
                    arguments << u"--aim"_s;
                if (set.road == Road::Tls)
                    arguments << u"--trusted"_s << certificatePath;
                children[k] = std::make_unique<QProcess>();
                children[k]->start(QStringLiteral(ZENTRAVO_FIRING_COUNTDOWN_PATH), arguments);
                children[k]->waitForStarted();
            }
            if (set.paused) {
                const auto start = Clock::now();
                for (const auto at : {std::chrono::milliseconds(2000), std::chrono::milliseconds(4500),
                                      std::chrono::milliseconds(7000)}) {
                    std::this_thread::sleep_until(start + at);
                    for (int k = 0; k < kinds; ++k)
                        ::kill(pid_t(children[k]->processId()), SIGSTOP);
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    for (int k = 0; k < kinds; ++k)
                        ::kill(pid_t(children[k]->processId()), SIGCONT);
                }
            }
            bool retry = false;
            for (int k = 0; k < kinds; ++k) {
                QProcess &child = *children[k];
                if (!child.waitForFinished((set.seconds + 30) * 1000)) {
                    child.kill();
                    child.waitForFinished();
                }
                if (child.exitCode() == 3) {
                    retry = true;
                    continue;
                }
                const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
                qint64 momentNs = -1;
                qint64 runNs = -1;
                for (const QByteArray &line : lines) {
                    if (line.startsWith("moment_ns: "))
                        momentNs = line.mid(11).toLongLong();
                    else if (line.startsWith("run_ns: "))
                        runNs = line.mid(8).toLongLong();
                }
                const auto arrived = arrival(set.road, tags[k]);
                if (momentNs < 0 || !arrived) {
                    std::fprintf(stderr, "bench_firing: %s run %d %s gave no placement: %s\n", set.name, run,
                                 k ? "nominal" : "drift-free", child.readAllStandardError().constData());
                    continue;
                }
                // The arrival of the first reading + the set distance.
                const auto ideal = Clock::time_point(std::chrono::nanoseconds(momentNs));
                const double errorMs = std::chrono::duration<double, std::milli>(*arrived - ideal).count();
                errors[std::string(set.name) + (k ? "_nominal" : "")].push_back(errorMs);
                if (runNs >= 0) // from the order leaving (or the run's start) to its arrival
                    errors[std::string(set.name) + (k ? "_nominal" : "") + "_latency"].push_back(
                        std::chrono::duration<double, std::milli>(*arrived - Clock::time_point(std::chrono::nanoseconds(runNs))).count());
            }
            if (retry)
                --run; // the moment fell on the next day: the run is made again
        }
        for (auto &spinner : spinners) {
            spinner->kill();
            spinner->waitForFinished();
        }
    }

    std::printf("runs_per_set: %d\n", runs);
    std::printf("resync_runs: %d\n", std::min(runs, sets[3].runs));
    for (const SetOfRuns &set : sets) {
        if (!chosen(set))
            continue;
        const char *name = set.name;
        for (const char *kind : {"", "_nominal"}) {
            if (!set.nominal && *kind)
                continue;
            const std::vector<double> &set = errors[std::string(name) + kind];
            const std::string prefix = std::string(name) + kind;
            print((prefix + "_median_ms").c_str(), median(set));
            print((prefix + "_p90_ms").c_str(), percentile(set, 0.90));
            print((prefix + "_p99_ms").c_str(), percentile(set, 0.99));
            print((prefix + "_max_ms").c_str(), percentile(set, 1.0));
            print((prefix + "_placement_latency_median_ms").c_str(), median(errors[prefix + "_latency"]));
        }
    }
    std::vector<double> first = errors["idle"];
    first.insert(first.end(), errors["busy"].begin(), errors["busy"].end());
    std::vector<double> firstNominal = errors["idle_nominal"];
    firstNominal.insert(firstNominal.end(), errors["busy_nominal"].begin(), errors["busy_nominal"].end());
    print("median_ms", median(first));
    print("p90_ms", percentile(first, 0.90));
    print("p99_ms", percentile(first, 0.99));
    print("nominal_median_ms", median(firstNominal));
    print("nominal_p99_ms", percentile(firstNominal, 0.99));
    print("paused_median_ms", median(errors["paused"]));
    print("nominal_paused_median_ms", median(errors["paused_nominal"]));
    return 0;
}
