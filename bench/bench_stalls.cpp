// The longest stalls of the windows while every command waits on a node that holds each reply
// back 300 ms: the asset list (1000 ids listed, a few rows looked up), an order book, the trades
// with their accounts, an account's transactions, a placement run, a cancel, network time read
// from one Date header and read to the millisecond. A stall is the longest time between two
// turns of the event loop that repaint: a small widget of the main window asks for its next paint
// each time it is painted, and the gaps between its paints are measured, whichever loop (the
// window's own, a request's wait, a message's) delivers them.
// Prints "NAME_max_stall_ms: N ms" for assetids, orderbook, trades, transactions, placement,
// cancel, gmt_reading and precise_reading, and for assetids_fast_node: 1000 rows looked up at
// once from a node that holds nothing back, where the rows' own work comes between the turns.
#include "app/dataNext.h"
#include "app/startup.h"
#include "capturingseams.h"
#include "demoids.h"
#include "dialogs/placeorder.h"
#include "testnodeprocess.h"
#include "views/Unit_1.h"
#include "widgets/stringgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAssets = 1000;
constexpr int kLookedUpAssets = 5;
constexpr int kOrders = 5;
constexpr int kHeldReplyMs = 300;

// Asks for its next paint while it is painted, as a widget does whose content keeps changing, so
// it is painted in every turn of any event loop that repaints; records the longest gap between
// two paints.
class RepaintBeat final : public QWidget
{
public:
    explicit RepaintBeat(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(4, 4);
        m_clock.start();
    }

    void restart()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    qint64 paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_paints;
        QPainter(this).fillRect(rect(), (m_paints % 2) != 0 ? Qt::black : Qt::white);
        update();
    }

private:
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_paints = 0;
};

// Runs work from inside the event loop and returns the longest gap between repainting turns,
// from just before it starts until the first repaint after it ends.
double longestStall(RepaintBeat &beat, const std::function<void()> &work)
{
    bool done = false;
    QTimer::singleShot(0, [&] {
        beat.restart();
        work();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 paintsAtEnd = beat.paints();
    QElapsedTimer waited; // until the paint that ends the last gap
    waited.start();
    while (beat.paints() == paintsAtEnd && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return beat.longestMs();
}

int fail(const char *what)
{
    std::fprintf(stderr, "bench_stalls: %s\n", what);
    return 1;
}

// The first row of grid whose column 0 holds id, or 0.
int rowOf(const TStringGrid &grid, const QString &id)
{
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.Cells(0, row) == id)
            return row;
    }
    return 0;
}

struct Bench
{
    TestNodeProcess &node;
    CapturingSeams &seams;
    TProgram &program;
    RepaintBeat &beat;

    template <typename Widget = QWidget>
    Widget *find(QWidget &window, const QString &name) const
    {
        for (Widget *widget : window.findChildren<Widget *>(name)) {
            if (widget->window() == &window)
                return widget;
        }
        return nullptr;
    }

    void showPageOf(QWidget *widget) const
    {
        auto *pages = find<QTabWidget>(program.Form1(), u"PageControl2"_s);
        for (int page = 0; page < pages->count(); ++page) {
            if (pages->widget(page)->isAncestorOf(widget))
                pages->setCurrentIndex(page);
        }
    }

    // A click on a command of the main window.
    double click(const QString &name) const
    {
        auto *button = find<QAbstractButton>(program.Form1(), name);
        showPageOf(button);
        QCoreApplication::processEvents();
        return longestStall(beat, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    }

    void select(const QString &gridName, int row) const
    {
        auto *grid = find<TStringGrid>(program.Form1(), gridName);
        showPageOf(grid);
        const QModelIndex index = grid->model()->index(row - 1, 0);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }

    // A click on a button of the place-order dialog, shown beside the main window.
    double clickInDialog(const QString &name) const
    {
        TPlaceOrderFrm &dialog = program.PlaceOrderFrm();
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return -1;
        auto *button = find<QPushButton>(dialog, name);
        const double stall = longestStall(beat, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        dialog.reject(); // stops the count-down a reading armed
        return stall;
    }

    void type(const QString &edit, const QString &text) const
    {
        find<QLineEdit>(program.PlaceOrderFrm(), edit)->setText(text);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestNodeProcess::Options options;
    options.seed = u"demo"_s;
    options.record = false;
    options.dateHeader = true; // the node is also the time source
    TestNodeProcess node(options);
    if (!node.start()) {
        std::fprintf(stderr, "bench_stalls: the node did not start: %s\n", qPrintable(node.errorString()));
        return 1;
    }
    node.admin(u"/admin/bulk?assets=%1"_s.arg(kAssets));

    CapturingSeams seams;
    QTemporaryDir logDir;
    TProgram program(seams.messages(), seams.errors(), logDir.path());
    auto *beat = new RepaintBeat(&program.Form1());
    beat->move(0, 0);
    beat->show();
    program.Show();
    if (!QTest::qWaitForWindowExposed(&program.Form1()))
        return 1;
    TDataNxt &data = program.DataNxt();
    data.NxtNode = node.baseUrl();
    data.myHttp = data.NxtNode + u"/nxt?"_s;
    data.TimeSourceURL = data.NxtNode + u"/nxt"_s; // held back like every other reply
    data.SecretPhrase = u"zentravo demo alice"_s;
    data.Account = QString::fromLatin1(demo::alice);
    data.nMax = kLookedUpAssets;
    const Bench bench{node, seams, program, *beat};


    const QString heldBack = u"/admin/fault?mode=delay&ms=%1"_s.arg(kHeldReplyMs);
    node.admin(heldBack);
    const double assetIds = bench.click(u"btnAssetIds"_s);
    if (program.Form1().AssetCount() < kAssets || !seams.shown().isEmpty())
        return fail("Get Assetids did not list every asset");

    // The list is there: a second click only looks the rows up.
    node.admin(u"/admin/fault?mode=none"_s);
    data.nMax = kAssets;
    const double assetIdsFastNode = bench.click(u"btnAssetIds"_s);
    auto *assets = bench.find<TStringGrid>(program.Form1(), u"sGrid"_s);
    if (assets->Cells(1, kAssets).isEmpty() || !seams.shown().isEmpty())
        return fail("Get Assetids did not look every row up");
    node.admin(heldBack);

    // The demo's first asset with orders and trades: ZGOLD, selected by its row.
    const int zgoldRow = rowOf(*assets, QString::fromLatin1(demo::zgold));
    if (zgoldRow == 0)
        return fail("ZGOLD is not listed");
    bench.select(u"sGrid"_s, zgoldRow);

    const double orderBook = bench.click(u"btnGetAsk"_s);
    if (program.Form1().AskCount() != 2 || !seams.shown().isEmpty())
        return fail("Refresh Ask did not list ZGOLD's asks");

    bench.find<QCheckBox>(program.Form1(), u"chkTradeAccount"_s)->setChecked(true);
    const double trades = bench.click(u"cmdTrade"_s);
    if (program.Form1().LoadedTrades().size() != 3 || !seams.shown().isEmpty())
        return fail("Trade by Asset did not list ZGOLD's trades");

    const double transactions = bench.click(u"cmdTrans"_s);
    if (program.Form1().TransCount() == 0 || !seams.shown().isEmpty())
        return fail("the transactions were not listed");

    // Alice's ask of the book listed above.
    auto *asks = bench.find<TStringGrid>(program.Form1(), u"sGridAsk"_s);
    const int askRow = rowOf(*asks, QString::fromLatin1(demo::zgoldAliceAsk));
    if (askRow == 0)
        return fail("alice's ask is not listed");
    bench.select(u"sGridAsk"_s, askRow);
    const double cancel = bench.click(u"cmdCancelAskOrder"_s);
    if (seams.messageTexts() != QStringList{u"cancel succeed !"_s})
        return fail("the cancel did not succeed");
    seams.clear();

    program.PlaceOrderFrm().SetAsset(QString::fromLatin1(demo::zgold), QString());
    bench.type(u"edtQty"_s, u"1"_s);
    bench.type(u"edtPrice"_s, u"5"_s);
    bench.type(u"edtfee"_s, u"1"_s);
    bench.type(u"edtTimes"_s, QString::number(kOrders));
    const double placement = bench.clickInDialog(u"cmdOk"_s);
    if (!seams.shown().isEmpty())
        return fail("the placement run showed a message");

    auto *precise = bench.find<QCheckBox>(program.PlaceOrderFrm(), u"chkPreciseTime"_s);
    precise->setChecked(false);
    const double gmtReading = bench.clickInDialog(u"cmdGMT"_s);
    precise->setChecked(true);
    const double preciseReading = bench.clickInDialog(u"cmdGMT"_s);
    if (!seams.shown().isEmpty())
        return fail("a network-time reading failed");
    node.admin(u"/admin/fault?mode=none"_s);

    std::printf("assetids_max_stall_ms: %.1f ms\n", assetIds);
    std::printf("orderbook_max_stall_ms: %.1f ms\n", orderBook);
    std::printf("trades_max_stall_ms: %.1f ms\n", trades);
    std::printf("transactions_max_stall_ms: %.1f ms\n", transactions);
    std::printf("placement_max_stall_ms: %.1f ms\n", placement);
    std::printf("cancel_max_stall_ms: %.1f ms\n", cancel);
    std::printf("gmt_reading_max_stall_ms: %.1f ms\n", gmtReading);
    std::printf("precise_reading_max_stall_ms: %.1f ms\n", preciseReading);
    std::printf("assetids_fast_node_max_stall_ms: %.1f ms\n", assetIdsFastNode);
    return 0;
}
