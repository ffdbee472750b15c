// The string grid the views write into: cell addressing with the header as row 0, the current
// row, editing and its focus signals, whole texts with their tooltips, and Tab.
#include "node/error.h"
#include "widgets/stringgrid.h"
#include "wholetext.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A grid between two edits, shown, made in that order so Tab goes from one to the next.
struct GridBetweenEdits
{
    explicit GridBetweenEdits(bool editable)
        : before(new QLineEdit(&window)), grid(new TStringGrid(3, 10, {60, 60, 60}, editable, &window)),
          after(new QLineEdit(&window))
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *control : std::initializer_list<QWidget *>{before, grid, after})
            layout->addWidget(control);
        window.show();
    }

    QWidget window;
    QLineEdit *before;
    TStringGrid *grid;
    QLineEdit *after;
};

} // namespace

class TestStringGrid : public QObject
{
    Q_OBJECT

private slots:
    void cellsAndHeader();
    void outsideTheGrid_data();
    void outsideTheGrid();
    void currentRow();
    void growingKeepsTheCells();
    void clearingRowsKeepsTheHeaderAndTheOthers();
    void typingIntoACell_data();
    void typingIntoACell();
    void focusSignals_data();
    void focusSignals();
    void textsAreShownWhole_data();
    void textsAreShownWhole();
    void tooltipsShowTheWholeText();
    void tabLeavesTheGrid_data();
    void tabLeavesTheGrid();
    void designedSizeMakesRoomForItsColumns();
};

void TestStringGrid::cellsAndHeader()
{
    TStringGrid grid(3, 10, {40, 50, 60}, true);
    QCOMPARE(grid.ColCount(), 3);
    QCOMPARE(grid.RowCount(), 10);

    grid.SetCells(1, 0, u"Name"_s);
    grid.SetCells(2, 9, u"last"_s);
    grid.SetCells(0, 1, u"first"_s);
    QCOMPARE(grid.Cells(1, 0), u"Name"_s);
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), u"Name"_s);
    QCOMPARE(grid.Cells(2, 9), u"last"_s);
    QCOMPARE(grid.model()->index(8, 2).data().toString(), u"last"_s);
    QCOMPARE(grid.model()->index(0, 0).data().toString(), u"first"_s);
    QCOMPARE(grid.Cells(1, 1), QString());
    QCOMPARE(grid.Cells(0, 9), QString());

    grid.SetCells(0, 1, QString());
    QCOMPARE(grid.Cells(0, 1), QString());
    QCOMPARE(grid.columnWidth(2), 60);
}

// A list longer than the grid makes it grow; nothing ever makes it shrink.
void TestStringGrid::growingKeepsTheCells()
{
    TStringGrid grid(2, 3, {40, 50}, false);
    grid.SetCells(1, 2, u"kept"_s);
    grid.EnsureRowCount(6);
    QCOMPARE(grid.RowCount(), 6);
    QCOMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(grid.Cells(1, 2), u"kept"_s);
    QCOMPARE(grid.Cells(0, 5), QString());
    grid.SetCells(0, 5, u"new"_s);
    QCOMPARE(grid.model()->index(4, 0).data().toString(), u"new"_s);
    grid.EnsureRowCount(2);
    QCOMPARE(grid.RowCount(), 6);
}

// What a list that arrives empties: whole rows, never the header, nothing outside the grid.
void TestStringGrid::clearingRowsKeepsTheHeaderAndTheOthers()
{
    TStringGrid grid(2, 6, {40, 50}, true);
    const auto fill = [&grid] {
        for (int row = 0; row < grid.RowCount(); ++row) {
            for (int col = 0; col < grid.ColCount(); ++col)
                grid.SetCells(col, row, u"%1.%2"_s.arg(row).arg(col));
        }
    };
    const auto column = [&grid](int col) {
        QStringList texts;
        for (int row = 0; row < grid.RowCount(); ++row)
            texts << grid.Cells(col, row);
        return texts;
    };
    fill();
    grid.ClearRows(2, 3);
    QCOMPARE(column(0), (QStringList{u"0.0"_s, u"1.0"_s, {}, {}, u"4.0"_s, u"5.0"_s}));
    QCOMPARE(column(1), (QStringList{u"0.1"_s, u"1.1"_s, {}, {}, u"4.1"_s, u"5.1"_s}));
    QCOMPARE(grid.model()->index(1, 1).data(), QVariant()); // the view shows the emptied cell
    grid.ClearRows(5, 3); // first after last: nothing
    QCOMPARE(grid.Cells(0, 4), u"4.0"_s);
    grid.ClearRows(-1, 99);
    QCOMPARE(column(1), (QStringList{u"0.1"_s, {}, {}, {}, {}, {}}));
    grid.SetCells(1, 3, u"again"_s);
    QCOMPARE(column(1), (QStringList{u"0.1"_s, {}, {}, u"again"_s, {}, {}}));
}

void TestStringGrid::outsideTheGrid_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");

    QTest::newRow("column before the first") << -1 << 1;
    QTest::newRow("column after the last") << 3 << 1;
    QTest::newRow("row before the header") << 0 << -1;
    QTest::newRow("row after the last") << 0 << 10;
}

// Reading outside gives empty text; writing there is an error the handler reports.
void TestStringGrid::outsideTheGrid()
{
    QFETCH(int, col);
    QFETCH(int, row);
    TStringGrid grid(3, 10, {}, true);
    QCOMPARE(grid.Cells(col, row), QString());
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetCells(col, row, u"x"_s));
}

void TestStringGrid::currentRow()
{
    TStringGrid grid(3, 10, {}, false);
    QCOMPARE(grid.Row(), 1);
    grid.SetRow(9);
    QCOMPARE(grid.Row(), 9);
    QCOMPARE(grid.currentIndex().row(), 8);
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetRow(0));
    QVERIFY_THROWS_EXCEPTION(Exception, grid.SetRow(10));
    QCOMPARE(grid.Row(), 9);
}

void TestStringGrid::typingIntoACell_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("editable") << true;
    QTest::newRow("read only") << false;
}

void TestStringGrid::typingIntoACell()
{
    QFETCH(bool, editable);
    TStringGrid grid(3, 10, {}, editable);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetRow(2);

    QTest::keyClicks(&grid, u"a"_s); // typing opens the editor of an editable cell
    if (auto *editor = grid.findChild<QLineEdit *>()) {
        QTest::keyClicks(editor, u"bc"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits in a queued call
    }
    QCOMPARE(grid.Cells(0, 2), editable ? u"abc"_s : QString());
}

void TestStringGrid::focusSignals_data()
{
    QTest::addColumn<QEvent::Type>("type");
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<int>("enters");
    QTest::addColumn<int>("exits");

    QTest::newRow("tab in") << QEvent::FocusIn << Qt::TabFocusReason << 1 << 0;
    QTest::newRow("click in") << QEvent::FocusIn << Qt::MouseFocusReason << 1 << 0;
    QTest::newRow("tab out") << QEvent::FocusOut << Qt::TabFocusReason << 0 << 1;
    QTest::newRow("window activated") << QEvent::FocusIn << Qt::ActiveWindowFocusReason << 0 << 0;
    QTest::newRow("window deactivated") << QEvent::FocusOut << Qt::ActiveWindowFocusReason << 0 << 0;
    QTest::newRow("pop-up opened") << QEvent::FocusOut << Qt::PopupFocusReason << 0 << 0;
}

void TestStringGrid::focusSignals()
{
    QFETCH(QEvent::Type, type);
    QFETCH(Qt::FocusReason, reason);
    QFETCH(int, enters);
    QFETCH(int, exits);

    TStringGrid grid(3, 10, {}, true);
    QSignalSpy entered(&grid, &TStringGrid::Enter);
    QSignalSpy left(&grid, &TStringGrid::Exit);
    QFocusEvent event(type, reason);
    QApplication::sendEvent(&grid, &event);
    QCOMPARE(entered.size(), enters);
    QCOMPARE(left.size(), exits);
}

void TestStringGrid::textsAreShownWhole_data()
{
    QTest::addColumn<int>("designed");
    QTest::addColumn<int>("row"); // 0: the header
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed"); // typed into the cell instead of written by the program

    QTest::newRow("a 20-digit id in the order books' asset column") << 108 << 1 << u"18446744073709551615"_s << false;
    QTest::newRow("a 19-digit id in a fee column") << 32 << 3 << u"8902089645724853452"_s << false;
    QTest::newRow("the widest price") << 60 << 1 << u"100000000000"_s << false;
    QTest::newRow("a quantity of 10^9") << 51 << 1 << u"1000000000"_s << false;
    QTest::newRow("a header") << 47 << 0 << u"confirmations"_s << false;
    QTest::newRow("a short text keeps the width") << 140 << 1 << u"ZGOLD"_s << false;
    QTest::newRow("typed by the user") << 51 << 2 << u"12717522707984400940"_s << true;
}

// A column is widened as far as its widest text needs, never less than designed.
void TestStringGrid::textsAreShownWhole()
{
    QFETCH(int, designed);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(bool, typed);

    TStringGrid grid(2, 10, {designed, 40}, true);
    grid.setFont(QFont(u"DejaVu Sans Condensed"_s, 8));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    if (typed) {
        grid.SetRow(row);
        QTest::keyClicks(&grid, text.left(1));
        QTest::keyClicks(grid.findChild<QLineEdit *>(), text.mid(1));
        QTest::keyClick(grid.findChild<QLineEdit *>(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(grid.Cells(0, row), text);
    } else {
        grid.SetCells(0, row, text);
    }

    const int width = grid.columnWidth(0);
    if (ShownWhole(grid, text, designed) && row > 0) {
        QCOMPARE(width, designed);
    } else {
        QVERIFY2(row > 0 ? ShownWhole(grid, text, width) : grid.horizontalHeader()->sectionSizeHint(0) <= width,
                 qPrintable(u"%1 pixels"_s.arg(width)));
        QVERIFY2(row > 0 ? !ShownWhole(grid, text, width - 1) : grid.horizontalHeader()->sectionSizeHint(0) == width,
                 qPrintable(u"%1 pixels is wider than needed"_s.arg(width)));
    }
    QCOMPARE(grid.columnWidth(1), 40);

    // An empty cell or a shorter text later never narrows it.
    grid.SetCells(0, row, u"1"_s);
    grid.ClearRows(1, 9);
    QCOMPARE(grid.columnWidth(0), width);
}

// Hovering a cell or a header shows its whole text; an empty cell shows no tooltip.
void TestStringGrid::tooltipsShowTheWholeText()
{
    TStringGrid grid(2, 10, {40, 40}, false);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QString id = u"12717522707984400940"_s;
    grid.SetCells(1, 2, id);
    grid.SetCells(0, 0, u"OrderId"_s);

    const auto hover = [](QWidget *viewport, QPoint at) {
        QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    };
    hover(grid.viewport(), grid.visualRect(grid.model()->index(1, 1)).center());
    QTRY_COMPARE(QToolTip::text(), id);
    QToolTip::hideText();
    hover(grid.horizontalHeader()->viewport(), QPoint(grid.columnViewportPosition(0) + 5, 5));
    QTRY_COMPARE(QToolTip::text(), u"OrderId"_s);
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    hover(grid.viewport(), grid.visualRect(grid.model()->index(3, 0)).center());
    QCoreApplication::processEvents();
    QVERIFY(!QToolTip::isVisible());
}

void TestStringGrid::tabLeavesTheGrid_data()
{
    QTest::addColumn<bool>("editing"); // the key goes to the cell's open editor
    QTest::addColumn<bool>("backwards");

    QTest::newRow("Tab") << false << false;
    QTest::newRow("Shift+Tab") << false << true;
    QTest::newRow("Tab while editing") << true << false;
    QTest::newRow("Shift+Tab while editing") << true << true;
}

// Tab goes on to the next control, as from any other control of a window; an edit in progress is
// kept.
void TestStringGrid::tabLeavesTheGrid()
{
    QFETCH(bool, editing);
    QFETCH(bool, backwards);

    GridBetweenEdits form(true);
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.grid->setFocus(Qt::TabFocusReason);
    form.grid->SetRow(2);
    QWidget *target = form.grid;
    if (editing) {
        QTest::keyClicks(form.grid, u"x"_s);
        target = form.grid->findChild<QLineEdit *>();
        QVERIFY(target && target->hasFocus());
    }
    // Shift+Tab comes from the platform as Backtab.
    QTest::keyClick(target, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::processEvents();

    QTRY_COMPARE(QApplication::focusWidget(), backwards ? form.before : form.after);
    QCOMPARE(form.grid->Cells(0, 2), editing ? u"x"_s : QString());
    QVERIFY(!form.grid->findChild<QLineEdit *>() || !form.grid->findChild<QLineEdit *>()->isVisible());
}

// A grid with a designed size asks for it, for the width of its columns once they grow past it,
// and for a few rows' height at least.
void TestStringGrid::designedSizeMakesRoomForItsColumns()
{
    TStringGrid grid(2, 100, {100, 100}, false);
    grid.SetDesignedSize(QSize(300, 200));
    QCOMPARE(grid.sizeHint(), QSize(300, 200));
    QCOMPARE(grid.minimumSizeHint().width(), 300);
    QVERIFY(grid.minimumSizeHint().height() < 200);
    QVERIFY(grid.minimumSizeHint().height() >= 24 * 4);

    grid.SetCells(1, 1, QString(60, u'8'));
    const int columns = grid.columnWidth(0) + grid.columnWidth(1);
    QVERIFY(columns > 300);
    QVERIFY(grid.sizeHint().width() > columns);
    QCOMPARE(grid.sizeHint().height(), 200);
}

QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
