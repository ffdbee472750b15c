// The string grid the views write into: cell addressing with the header as row 0, the current
// row, editing and its focus signals.
#include "node/error.h"
#include "widgets/stringgrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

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

QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
