// What the main window shows and how the keyboard reaches it, filled from the widest values a
// node gives (seeds/widest.json): every id and number whole in its grid cell with its whole text as
// tooltip, the window usable at 800x600 and 1400x900 with no caption cut short, every tool bar
// command by a shortcut from wherever the focus is, and Tab out of every grid and memo.
#include "app/setting.h"
#include "charttexts.h"
#include "app/textShuffle.h"
#include "dialogs/issueAsset.h"
#include "dialogs/placeorder.h"
#include "dialogs/transfer.h"
#include "wholetext.h"
#include "widestviews.h"
#include "widgets/memo.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QStringList kGrids{u"sGrid"_s, u"sGridAsk"_s, u"sGridBid"_s, u"sgridTrade"_s, u"sgridTransaction"_s};

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyCellShowsItsWholeText();
    void windowFitsEachScreen_data();
    void windowFitsEachScreen();
    void toolBarCommandsByKeyboard_data();
    void toolBarCommandsByKeyboard();
    void exitByKeyboard();
    void tabLeavesGridsAndMemos_data();
    void tabLeavesGridsAndMemos();

private:
    TForm1 &form() const { return m_app->program.Form1(); }

    std::unique_ptr<TestNodeProcess> m_node;
    std::unique_ptr<TestProgram> m_app;
};

void TestScreens::initTestCase()
{
    m_node = std::make_unique<TestNodeProcess>(widest::NodeOptions());
    QVERIFY2(m_node->start(), qPrintable(m_node->errorString()));
}

void TestScreens::init()
{
    m_app = std::make_unique<TestProgram>();
    QVERIFY(widest::FillEveryView(*m_app, *m_node));
}

void TestScreens::cleanup()
{
    m_app.reset();
}

// Every filled cell and header of the five grids shows its whole text, and so does its tooltip;
// the widest ids and numbers are among them.
void TestScreens::everyCellShowsItsWholeText()
{
    QStringList seen;
    for (const QString &name : kGrids) {
        const TStringGrid *grid = m_app->find<TStringGrid>(name);
        for (int row = 0; row <= 10; ++row) {
            for (int col = 0; col < grid->ColCount(); ++col) {
                const QString text = grid->Cells(col, row);
                if (text.isEmpty())
                    continue;
                const QString where = u"%1 (%2, %3): %4"_s.arg(name).arg(col).arg(row).arg(text);
                if (row == 0) {
                    QVERIFY2(grid->horizontalHeader()->sectionSizeHint(col) <= grid->columnWidth(col), qPrintable(where));
                    continue;
                }
                QVERIFY2(ShownWhole(*grid, text, grid->columnWidth(col)), qPrintable(where));
                QCOMPARE(grid->model()->index(row - 1, col).data(Qt::ToolTipRole).toString(), text);
                seen.append(text);
            }
        }
    }
    QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [](const QString &text) { return text.size() == 20; }));
    for (const QString &widest : {u"100000000000"_s, u"1000000000"_s, u"999990000"_s})
        QVERIFY2(seen.contains(widest), qPrintable(widest));

    // The order id of the cancellation stands in the transactions' narrow quantity column; a
    // hover there shows it whole.
    TStringGrid *transactions = m_app->find<TStringGrid>(u"sgridTransaction"_s);
    widest::ShowPageOf(*m_app, transactions);
    QCoreApplication::processEvents();
    const QModelIndex cancellation = transactions->model()->index(6, 7);
    const QString orderId = cancellation.data().toString();
    QCOMPARE(orderId.size() >= 19, true);
    transactions->scrollTo(cancellation);
    const QPoint at = transactions->visualRect(cancellation).center();
    QHelpEvent hover(QEvent::ToolTip, at, transactions->viewport()->mapToGlobal(at));
    QApplication::sendEvent(transactions->viewport(), &hover);
    QTRY_COMPARE(QToolTip::text(), orderId);
    QToolTip::hideText();
}

void TestScreens::windowFitsEachScreen_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1400x900") << QSize(1400, 900);
}

// The window takes the size of the screen; on every page each control of the command row shows
// its whole caption inside the window, the order books show all their columns, and no text of
// the chart (axis titles, their labels, the times) is cut short.
void TestScreens::windowFitsEachScreen()
{
    QFETCH(QSize, size);
    form().resize(size);
    QCoreApplication::processEvents();
    QCOMPARE(form().size(), size);
    QVERIFY(m_app->find<QLabel>(u"lbl1"_s)->text().contains(u"bidcost"_s));

    auto *pages = m_app->find<QTabWidget>(u"PageControl2"_s);
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const QString &name : {u"btnAssetIds"_s, u"cmdTrade"_s, u"cmdTrans"_s, u"lbl1"_s, u"cmdOpenfile"_s,
                                    u"Button1"_s, u"chkTradeAccount"_s, u"Label1"_s, u"Label2"_s}) {
            const QWidget *control = m_app->find(name);
            const QRect onForm(control->mapTo(&form(), QPoint(0, 0)), control->size());
            QVERIFY2(control->isVisible() && form().rect().contains(onForm), qPrintable(name));
            QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(name));
        }
        QVERIFY(pages->geometry().bottom() < form().height());
    }

    pages->setCurrentIndex(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const QString &name : {u"sGridAsk"_s, u"sGridBid"_s}) {
        const TStringGrid *book = m_app->find<TStringGrid>(name);
        QVERIFY2(book->parentWidget()->rect().contains(book->geometry()), qPrintable(name));
        QVERIFY2(!book->horizontalScrollBar()->isVisible(), qPrintable(name));
        QVERIFY(book->height() >= 24 * 4);
    }

    pages->setCurrentWidget(m_app->find(u"TabChart"_s));
    QCoreApplication::processEvents();
    const TTradeChart *chart = m_app->find<TTradeChart>(u"chartTrades"_s);
    QVERIFY(chart->TradeCount() > 0);
    const QStringList texts = TextsOf(ShownTexts(*chart));
    for (const QString &text : texts)
        QVERIFY2(!text.contains(u"..."_s) && !text.contains(u'…'), qPrintable(texts.join(u" | "_s)));
    for (const QString &title : {u"price (NXT cents)"_s, u"quantity (units)"_s})
        QVERIFY2(texts.contains(title), qPrintable(texts.join(u" | "_s)));
}

void TestScreens::toolBarCommandsByKeyboard_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focus"); // the control that has the focus when the keys are pressed

    QTest::newRow("Issue Asset from the asset grid") << u"btnTelReser"_s << u"Ctrl+I"_s << u"sGrid"_s;
    QTest::newRow("Place Order from the ask book") << u"ToolButton10"_s << u"Ctrl+P"_s << u"sGridAsk"_s;
    QTest::newRow("Answer-Transfer from the bid book") << u"ToolButton5"_s << u"Ctrl+T"_s << u"sGridBid"_s;
    QTest::newRow("Setting from Memo1") << u"btnArrange"_s << u"Ctrl+S"_s << u"Memo1"_s;
    QTest::newRow("Help from Memo1") << u"ToolButton12"_s << u"Ctrl+H"_s << u"Memo1"_s;
    QTest::newRow("Help from a command button") << u"ToolButton12"_s << u"Ctrl+H"_s << u"cmdTrade"_s;
    QTest::newRow("Setting from the transactions") << u"btnArrange"_s << u"Ctrl+S"_s << u"sgridTransaction"_s;
}

// Each tool button's command runs from its shortcut, which its tooltip and its accessible
// description name, wherever the focus is in the main window.
void TestScreens::toolBarCommandsByKeyboard()
{
    QFETCH(QString, button);
    QFETCH(QString, keys);
    QFETCH(QString, focus);

    auto *tool = m_app->find<QToolButton>(button);
    QVERIFY(tool->toolTip().endsWith(u" ("_s + keys + u')'));
    QCOMPARE(tool->accessibleDescription(), keys);

    QWidget *target = m_app->find(focus);
    widest::ShowPageOf(*m_app, target);
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const QKeySequence sequence(keys);
    const auto press = [&] { QTest::keySequence(QApplication::focusWidget(), sequence); };

    TProgram &program = m_app->program;
    QDialog *dialog = button == u"btnTelReser"_s    ? static_cast<QDialog *>(&program.IssueAssetFrm())
        : button == u"ToolButton10"_s ? static_cast<QDialog *>(&program.PlaceOrderFrm())
        : button == u"ToolButton5"_s  ? static_cast<QDialog *>(&program.transferFrm())
        : button == u"btnArrange"_s   ? static_cast<QDialog *>(&program.SettingFrm())
                                      : nullptr;
    if (dialog) {
        bool shown = false;
        QVERIFY(OpenIntoModal(press, *dialog, [&] {
            shown = dialog->isVisible();
            dialog->reject();
        }));
        QVERIFY(shown);
        return;
    }
    // Help transforms the marked lines of Memo1: none here, so it leaves the transform of none.
    auto *memo1 = m_app->find<TMemo>(u"Memo1"_s);
    memo1->setPlainText(u"no marked line"_s);
    press();
    QCoreApplication::processEvents();
    QCOMPARE(memo1->toPlainText(), HelpText({}, {}, {}, {}));
}

void TestScreens::exitByKeyboard()
{
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    m_app->find(u"sgridTrade"_s)->setFocus(Qt::TabFocusReason);
    QTimer::singleShot(0, &form(), [] { QTest::keySequence(QApplication::focusWidget(), QKeySequence(u"Ctrl+Q"_s)); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(m_app->seams.shown().isEmpty());
}

void TestScreens::tabLeavesGridsAndMemos_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("backwards");

    for (const QString &name : kGrids + QStringList{u"Memo1"_s, u"Memo2"_s}) {
        QTest::addRow("Tab from %s", qPrintable(name)) << name << false;
        QTest::addRow("Shift+Tab from %s", qPrintable(name)) << name << true;
    }
}

// Tab and Shift+Tab move the focus to another control of the window, as in the dialogs; a memo
// keeps its text.
void TestScreens::tabLeavesGridsAndMemos()
{
    QFETCH(QString, control);
    QFETCH(bool, backwards);

    form().resize(1400, 900); // Memo2 has room in the tool bar
    QWidget *target = m_app->find(control);
    widest::ShowPageOf(*m_app, target);
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const QString memoText = qobject_cast<TMemo *>(target) ? qobject_cast<TMemo *>(target)->toPlainText() : QString();

    // Shift+Tab comes from the platform as Backtab.
    QTest::keyClick(target, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QWidget *now = QApplication::focusWidget();
    QVERIFY2(now && now != target && !target->isAncestorOf(now),
             qPrintable(now ? now->objectName() + u" has the focus"_s : u"nothing has the focus"_s));
    QCOMPARE(now->window(), &form());
    if (auto *memo = qobject_cast<TMemo *>(target))
        QCOMPARE(memo->toPlainText(), memoText);
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
