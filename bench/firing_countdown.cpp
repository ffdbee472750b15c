// One timed placement, as the place-order dialog makes it, for bench_firing: reads network time
// from --time-url (to the millisecond with --precise, else one Date header), sets the moment
// --seconds after the reading (the next whole second from there), counts down with the
// place-order timer, which reads network time again when 60 s or less remain, and places one ask
// order at --node: a second before the moment the order's connection is made and a thread of its
// own sends it at the moment (--aim: half the round trip measured on that connection earlier).
// --trusted names the PEM certificate an https node must present. Prints "moment_ns: N" (the
// steady clock when the first reading arrived plus the distance from that reading to the moment),
// "run_ns: N" (when the order left, or the run began when no thread sent it) and, after the run,
// "placed: 1". Exit code 3: the moment would fall on the next day (the bench tries again).
#include "app/countdown.h"
#include "app/dataNext.h"
#include "app/placementrun.h"
#include "app/precisenettime.h"
#include "app/timeservices.h"
#include "node/nxtthread.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class BenchHost final : public CountDownHost, public PlacementRunHost
{
public:
    BenchHost(TDataNxt &data, QString timeUrl, int seconds, bool precise, bool aim, QString deadline)
        : m_timeUrl(std::move(timeUrl)), m_seconds(seconds), m_precise(precise), m_aim(aim),
          m_deadline(std::move(deadline)), m_runner(data, NxtThreadRoutines(), &LocalNow)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            try {
                countDown->Timer1Timer();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "firing_countdown: %s\n", e.what());
                QCoreApplication::exit(1);
            }
        });
    }

    QString ReadNetTime() override
    {
        const QString header = GetNetTime(m_timeUrl);
        m_readingAt = std::chrono::steady_clock::now().time_since_epoch();
        return header;
    }
    TDateTime HeaderToGmt(const QString &header) override
    {
        m_reading = GmtHeaderToDateTime(header);
        return m_reading;
    }
    std::optional<PreciseNetTime> ReadPreciseNetTime() override
    {
        if (!m_precise)
            return std::nullopt;
        const PreciseNetTime reading = ::ReadPreciseNetTime(m_timeUrl);
        m_readingAt = std::chrono::steady_clock::now().time_since_epoch();
        // The reading's whole milliseconds stand for a moment up to a millisecond before it arrived.
        const std::chrono::microseconds belowMs((reading.serverUtcUs % 1000 + 1000) % 1000);
        m_readingAt -= belowMs;
        m_reading = MillisecondsToDateTime(DateTimeToMilliseconds(kUnixEpochDay)
                                           + (reading.serverUtcUs - belowMs.count()) / 1000);
        return reading;
    }
    // Asked once, right after the first reading.
    QString TypedTime() override
    {
        const qint64 readingMs = DateTimeToMilliseconds(m_reading);
        const qint64 momentMs = (readingMs + qint64(m_seconds) * 1000 + 999) / 1000 * 1000;
        const TDateTime moment = MillisecondsToDateTime(momentMs);
        if (DecodeDateTime(moment).day != DecodeDateTime(m_reading).day)
            std::exit(3);
        const auto momentAt = m_readingAt + std::chrono::milliseconds(momentMs - readingMs);
        std::printf("moment_ns: %lld\n", static_cast<long long>(momentAt.count()));
        std::fflush(stdout);
        const DateTimeParts p = DecodeDateTime(moment);
        return u"%1:%2:%3"_s.arg(p.hour, 2, 10, QChar(u'0')).arg(p.minute, 2, 10, QChar(u'0')).arg(p.second, 2, 10, QChar(u'0'));
    }
    void SetCaption(const QString &) override {}
    void AddJournalLine(const QString &) override {}
    void ShowNow(const QString &) override {}
    void ShowSet(const QString &) override {}
    void ShowSecond(const QString &) override {}
    void RevealSecond() override {}
    void RunTimer(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void StopTimer() override { m_timer.stop(); }
    void DisableOk() override {}
    bool RunPlacements() override
    {
        auto left = std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch());
        const auto counts = m_runner.Run(fields(), m_asset, *this, RunKind::Timed);
        if (const auto &firing = m_runner.LastFiring(); firing && firing->sent) {
            // On the steady clock, which the bench reads, rather than the program's monotonic one.
            const auto steadyNow = std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch());
            left = firing->sentAt + (steadyNow - MonotonicNow());
        }
        std::printf("run_ns: %lld\n", static_cast<long long>(left.count()));
        std::printf("placed: %d\n", counts ? counts->succeeded : 0);
        std::fflush(stdout);
        QCoreApplication::quit();
        return true;
    }
    bool PrepareFiring(std::chrono::nanoseconds moment) override
    {
        return m_runner.PrepareTimed(fields(), m_asset, *this, {moment, m_aim, SystemClocks()});
    }
    bool CancelFiring() override { return m_runner.GiveUpTimed(); }
    QString TimesText() override { return u"1"_s; }
    void HandOver() override { QCoreApplication::processEvents(); }
    bool AskChecked() override { return true; }

    OrderCountDown *countDown = nullptr;
    QString m_asset;

private:
    PlacementFieldTexts fields() const { return {u"1"_s, u"1"_s, u"5"_s, m_deadline, u"1"_s}; }

    QString m_timeUrl;
    int m_seconds;
    bool m_precise;
    bool m_aim;
    QString m_deadline;
    PlacementRunner m_runner;
    QTimer m_timer;
    TDateTime m_reading = 0;                 // the last reading
    std::chrono::nanoseconds m_readingAt{0}; // the steady clock when it arrived
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{u"time-url"_s, u"time source"_s, u"url"_s},
                       {u"node"_s, u"node base URL"_s, u"url"_s},
                       {u"seconds"_s, u"moment after the reading"_s, u"n"_s},
                       {u"nominal"_s, u"advance the estimate by the nominal interval"_s},
                       {u"precise"_s, u"read network time to the millisecond"_s},
                       {u"aim"_s, u"aim for arrival at the node"_s},
                       {u"trusted"_s, u"PEM certificate an https node must present"_s, u"file"_s},
                       {u"asset"_s, u"asset id"_s, u"id"_s},
                       {u"phrase"_s, u"secret phrase"_s, u"text"_s},
                       {u"tag"_s, u"deadline that tags the order"_s, u"n"_s}});
    parser.process(app);

    // A log folder of its own: the two processes of a run would each hold the other's log file.
    QTemporaryDir logDir;
    TDataNxt data(logDir.path());
    data.NxtNode = parser.value(u"node"_s);
    data.SecretPhrase = parser.value(u"phrase"_s);
    SetSecretPhraseSource([&data] { return data.SecretPhrase; });
    if (parser.isSet(u"trusted"_s)) {
        QFile trusted(parser.value(u"trusted"_s));
        if (!trusted.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "firing_countdown: cannot read %s\n", qPrintable(trusted.fileName()));
            return 1;
        }
        data.TrustedCertificatePem = trusted.readAll();
    }
    SetTrustedCertificatesSource([&data] { return data.TrustedCertificatePem; });
    BenchHost host(data, parser.value(u"time-url"_s), parser.value(u"seconds"_s).toInt(), parser.isSet(u"precise"_s),
                   parser.isSet(u"aim"_s), parser.value(u"tag"_s));
    host.m_asset = parser.value(u"asset"_s);
    OrderCountDown countDown(host, SystemClocks(),
                             parser.isSet(u"nominal"_s) ? EstimateStep::Nominal : EstimateStep::Elapsed);
    host.countDown = &countDown;
    QTimer::singleShot(0, [&countDown] {
        try {
            countDown.cmdGMTClick();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "firing_countdown: %s\n", e.what());
            QCoreApplication::exit(1);
        }
    });
    return app.exec();
}
