#include "widgets/stringgrid.h"

#include "node/error.h"
#include "widgets/focusmove.h"
#include "widgets/stringgridmodel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int RowHeight = 24;
// The fewest data rows a grid shows however small its window.
constexpr int FewestRows = 3;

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
    setTabKeyNavigation(false);
    for (int col = 0; col < colWidths.size() && col < colCount; ++col)
        setColumnWidth(col, colWidths[col]);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TStringGrid::FitColumns);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &TStringGrid::FitHeaders);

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

void TStringGrid::SetDesignedSize(const QSize &size)
{
    m_designedSize = size;
    updateGeometry();
}

QSize TStringGrid::sizeHint() const
{
    if (!m_designedSize.isValid())
        return QTableView::sizeHint();
    const int columns = horizontalHeader()->length() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    return {std::max(m_designedSize.width(), columns), m_designedSize.height()};
}

QSize TStringGrid::minimumSizeHint() const
{
    if (!m_designedSize.isValid())
        return QTableView::minimumSizeHint();
    const int fewestRows = horizontalHeader()->height() + FewestRows * RowHeight + 2 * frameWidth()
        + horizontalScrollBar()->sizeHint().height();
    return {m_designedSize.width(), std::min(m_designedSize.height(), fewestRows)};
}

// The texts of the changed cells are measured as the view lays them out: the font's width rounded
// up to a whole pixel, the style's margin on both sides and the cell line.
void TStringGrid::FitColumns(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const QFontMetricsF metrics(font());
    const int room = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + (showGrid() ? 1 : 0);
    for (int col = topLeft.column(); col <= bottomRight.column(); ++col) {
        qreal widest = 0;
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            const QString text = m_model->text(col, row);
            if (!text.isEmpty())
                widest = std::max(widest, TextWidth(metrics, text));
        }
        if (widest > 0)
            WidenColumn(col, int(std::ceil(widest)) + room);
    }
}

// Ids and whole numbers, most of what a grid holds, are digits only. In a font with tabular digits
// (the forms' fonts have them) their width is their count times one advance, which spares the
// text shaping that would otherwise take most of the time of writing a long id list.
qreal TStringGrid::TextWidth(const QFontMetricsF &metrics, const QString &text) const
{
    if (!m_digitAdvance) {
        const qreal advance = metrics.horizontalAdvance(u'0');
        bool tabular = true;
        const QString digits = u"0123456789"_s;
        for (const QChar first : digits) {
            for (const QChar second : digits)
                tabular = tabular && metrics.horizontalAdvance(QString(first) + second) == 2 * advance;
        }
        m_digitAdvance = tabular ? advance : 0;
    }
    const bool digitsOnly =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digitsOnly && *m_digitAdvance > 0 ? qreal(text.size()) * *m_digitAdvance : metrics.horizontalAdvance(text);
}

void TStringGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_digitAdvance.reset();
    QTableView::changeEvent(event);
}

void TStringGrid::FitHeaders(Qt::Orientation orientation, int first, int last)
{
    if (orientation != Qt::Horizontal)
        return;
    for (int col = first; col <= last; ++col)
        WidenColumn(col, horizontalHeader()->sectionSizeHint(col));
}

void TStringGrid::WidenColumn(int col, int width)
{
    if (width <= columnWidth(col))
        return;
    setColumnWidth(col, width);
    if (m_designedSize.isValid())
        updateGeometry(); // a grid designed narrower may now take the width of its columns
}

// A cell's editor closed by Tab leaves the grid as Tab does outside an editor, instead of opening
// the next cell's editor.
void TStringGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    if (tabKeyNavigation() || (!next && !previous)) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    focusNextPrevChild(next);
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
