// Start-up cost: from process start to the main window on screen (median of several runs), and
// the peak memory of a program with every form created.
// The benchmark starts itself in child mode, which builds the whole program as main() does,
// shows it and says "shown" at the main window's first paint, then reports its peak RSS.
// In the same run and the same way it starts minimal_window, a Qt Widgets program that shows one
// empty main window: the ratio of the two medians is the program's own start-up work beside Qt's.
// The same window with one line of text is timed too: Qt's font start-up is in it, as in the program.
#include "firstpaint.h"

#include "widgets/qtseams.h"
#include "app/startup.h"
#include "node/common.h"
#include "views/Unit_1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Runs = 7;
constexpr int ChildTimeoutMs = 30000;
constexpr char ChildMode[] = "--child";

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

bool RunOnce(const QString &program, const QStringList &arguments, ChildRun &run)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(u"QT_QPA_PLATFORM"_s))
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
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

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int RunParent()
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString minimal = QStringLiteral(ZENTRAVO_MINIMAL_WINDOW_PATH);
    const struct
    {
        QString program;
        QStringList arguments;
    } children[] = {{self, {QString::fromLatin1(ChildMode)}}, {minimal, {}}, {minimal, {u"--text"_s}}};
    std::vector<double> times[std::size(children)];
    qint64 peakKb = 0;
    // Turn about, so a machine that grows busier or quieter during the run weighs on all alike.
    for (int i = 0; i < Runs; ++i) {
        for (size_t c = 0; c < std::size(children); ++c) {
            ChildRun run;
            if (!RunOnce(children[c].program, children[c].arguments, run)) {
                std::fprintf(stderr, "bench_startup: %s %s did not show its window in run %d\n",
                             qPrintable(children[c].program), qPrintable(children[c].arguments.join(u' ')), i + 1);
                return 1;
            }
            times[c].push_back(run.msToShown);
            if (c == 0)
                peakKb = std::max(peakKb, run.peakRssKb);
        }
    }
    const double program = Median(times[0]);
    const double minimalWindow = Median(times[1]);
    const double textWindow = Median(times[2]);
    std::printf("startup_to_window_shown_median: %.0f ms\n", program);
    std::printf("minimal_window_ms: %.0f ms\n", minimalWindow);
    std::printf("ratio: %.2f\n", program / minimalWindow);
    std::printf("text_window_ms: %.0f ms\n", textWindow);
    std::printf("ratio_to_text_window: %.2f\n", program / textWindow);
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
