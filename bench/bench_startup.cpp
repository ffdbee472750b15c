// Start-up cost: from process start to the main window on screen (median of several runs), and
// the peak memory of a program with every form created.
// The benchmark starts itself in child mode, which builds the whole program as main() does,
// shows it and says "shown" at the main window's first paint, then reports its peak RSS.
#include "app/qtseams.h"
#include "app/startup.h"
#include "node/common.h"
#include "views/Unit_1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Runs = 5;
constexpr int ChildTimeoutMs = 30000;
constexpr char ChildMode[] = "--child";
constexpr char ShownLine[] = "shown\n";

// VmHWM of this process, in kB; 0 when /proc does not tell.
qint64 PeakRssKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // /proc files report size 0, so read them whole rather than up to a known end.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Tells the parent about the main window's first paint, then ends the child.
class FirstPaintReporter final : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            std::fputs(ShownLine, stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] {
                std::printf("rss %lld\n", static_cast<long long>(PeakRssKb()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_reported = false;
};

int RunChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InitTlsLibraries();
    QtUserMessages messages;
    QtGeneralErrorHandler errors;
    QTemporaryDir logDir;
    TProgram program(messages, errors, logDir.path());
    FirstPaintReporter reporter;
    program.Form1().installEventFilter(&reporter);
    program.Show();
    return QApplication::exec();
}

struct ChildRun
{
    double msToShown = 0;
    qint64 peakRssKb = 0;
};

bool RunOnce(const QString &self, ChildRun &run)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(u"QT_QPA_PLATFORM"_s))
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    QElapsedTimer clock;
    clock.start();
    child.start(self, {QString::fromLatin1(ChildMode)});
    QByteArray output;
    while (!output.contains(ShownLine) && child.waitForReadyRead(ChildTimeoutMs))
        output += child.readAllStandardOutput();
    if (!output.contains(ShownLine)) {
        child.kill();
        child.waitForFinished(ChildTimeoutMs);
        return false;
    }
    run.msToShown = double(clock.nsecsElapsed()) / 1e6;

    if (!child.waitForFinished(ChildTimeoutMs)) {
        child.kill();
        child.waitForFinished(ChildTimeoutMs);
        return false;
    }
    output += child.readAllStandardOutput();
    const qsizetype at = output.indexOf("rss ");
    run.peakRssKb = at < 0 ? 0 : output.mid(at + 4).split('\n').value(0).toLongLong();
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

int RunParent()
{
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> times;
    qint64 peakKb = 0;
    for (int i = 0; i < Runs; ++i) {
        ChildRun run;
        if (!RunOnce(self, run)) {
            std::fprintf(stderr, "bench_startup: run %d did not show the main window\n", i + 1);
            return 1;
        }
        times.push_back(run.msToShown);
        peakKb = std::max(peakKb, run.peakRssKb);
    }
    std::sort(times.begin(), times.end());
    std::printf("startup_to_window_shown_median: %.0f ms\n", times[times.size() / 2]);
    std::printf("peak_rss_all_forms: %.1f MB\n", double(peakKb) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], ChildMode) == 0)
        return RunChild(argc, argv);
    QCoreApplication app(argc, argv);
    return RunParent();
}
