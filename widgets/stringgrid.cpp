#include "widgets/stringgrid.h"

#include "node/error.h"
#include "widgets/focusmove.h"
#include "widgets/stringgridmodel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int RowHeight = 24;

} // namespace

TStringGrid::TStringGrid(int colCount, int rowCount, const QList<int> &colWidths, bool editable, QWidget *parent)
    : QTableView(parent), m_model(new StringGridModel(colCount, rowCount - 1, editable, this))
{
    // The headers are set up before the model arrives: a 10000-row grid would otherwise measure
    // row labels it never shows and resize every row once more, a good part of start-up.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    horizontalHeader()->setFixedHeight(RowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setModel(m_model);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    for (int col = 0; col < colWidths.size() && col < colCount; ++col)
        setColumnWidth(col, colWidths[col]);

    // Like a fresh grid, the current cell is the first one under the header, not yet selected.
    if (rowCount > 1 && colCount > 0)
        selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
}

QString TStringGrid::Cells(int col, int row) const
{
    if (row == 0)
        return m_model->headerText(col);
    return m_model->text(col, row - 1);
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        throw Exception(u"Grid index out of range"_s);
    if (row == 0)
        m_model->setHeaderText(col, text);
    else
        m_model->setText(col, row - 1, text);
}

int TStringGrid::ColCount() const
{
    return m_model->columnCount();
}

int TStringGrid::RowCount() const
{
    return m_model->rowCount() + 1;
}

int TStringGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 1;
}

void TStringGrid::SetRow(int row)
{
    if (row < 1 || row >= RowCount())
        throw Exception(u"Grid index out of range"_s);
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    selectionModel()->setCurrentIndex(m_model->index(row - 1, col), QItemSelectionModel::ClearAndSelect);
}

void TStringGrid::EnsureRowCount(int rowCount)
{
    if (rowCount > RowCount())
        m_model->growTo(rowCount - 1);
}

void TStringGrid::ClearRows(int first, int last)
{
    m_model->clearRows(std::max(first, 1) - 1, last - 1);
}

void TStringGrid::Repaint()
{
    viewport()->repaint();
}

void TStringGrid::RepaintRow(int row)
{
    if (row == 0) {
        horizontalHeader()->viewport()->repaint();
        return;
    }
    if (row < 1 || row >= RowCount())
        return;
    const int top = rowViewportPosition(row - 1);
    const QRect rowRect(0, top, viewport()->width(), rowHeight(row - 1));
    if (rowRect.intersects(viewport()->rect()))
        viewport()->repaint(rowRect);
}

void TStringGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (IsMoveBetweenControls(event))
        emit Enter();
}

void TStringGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    if (IsMoveBetweenControls(event))
        emit Exit();
}

// Moving into or out of the grid's own cell editor is no move between controls either.
bool TStringGrid::IsMoveBetweenControls(const QFocusEvent *event) const
{
    if (!MovesFocusBetweenControls(*event))
        return false;
    const QWidget *other = QApplication::focusWidget();
    return other == nullptr || other == this || !isAncestorOf(other);
}
