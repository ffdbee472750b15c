// "Help" over four marked lines of 100 000 characters each (so 100 000 passes): the transform
// alone, and the whole command through the real main window's memo. Median of several runs.
// Prints "four_lines_100k: N ms" (the transform) and "four_lines_100k_command: N ms".
#include "app/startup.h"
#include "app/textShuffle.h"
#include "node/usermessages.h"
#include "views/Unit_1.h"
#include "widgets/memo.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int LineLength = 100000;
constexpr int Runs = 5;

using Clock = std::chrono::steady_clock;

class SilentSeams final : public UserMessages, public GeneralErrorHandler
{
public:
    void ShowMessage(const QString &) override {}
    void ShowException(const QString &text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
};

QString markedLine(QRandomGenerator &random)
{
    QString line = u"**"_s;
    line.reserve(LineLength);
    while (line.size() < LineLength)
        line += QChar(char16_t(u'!' + random.bounded(90)));
    return line;
}

template <typename Work>
double medianMs(Work work)
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QRandomGenerator random(20140301);
    const QStringList lines{markedLine(random), markedLine(random), markedLine(random), markedLine(random)};

    qsizetype length = 0;
    const double transformMs = medianMs([&] { length = HelpText(lines[0], lines[1], lines[2], lines[3]).size(); });

    SilentSeams seams;
    QTemporaryDir logDir;
    TProgram program(seams, seams, logDir.path());
    // A window that is not shown takes no commands: the click must reach a shown one, as a user's does.
    program.Show();
    auto *memo = program.Form1().findChild<TMemo *>(u"Memo1"_s);
    auto *help = program.Form1().findChild<QToolButton *>(u"ToolButton12"_s);
    const QString memoText = lines.join(u'\n');
    // Filling the memo is timed apart and taken off: the command's own share is what counts.
    const double fillMs = medianMs([&] { memo->setPlainText(memoText); });
    const double commandMs = medianMs([&] {
        memo->setPlainText(memoText);
        help->click();
    });

    // line3 line2 line1 rotated, then its two shifted copies.
    if (length != 3 * 3 * LineLength || memo->document()->blockCount() != 1
        || memo->document()->characterCount() != 3 * 3 * LineLength + 1) {
        std::fprintf(stderr, "bench_help: the transform did not give one line of the expected length\n");
        return 1;
    }
    std::printf("four_lines_100k: %.1f ms\n", transformMs);
    std::printf("four_lines_100k_command: %.1f ms\n", std::max(0.0, commandMs - fillMs));
    return 0;
}
