#pragma once

#include <QList>
#include <QTableView>

#include <optional>

class StringGridModel;

// The string grid the forms are built with: one fixed header row (row 0, shown as the
// horizontal header), no fixed column, row height 24, cell lines, range selection.
// Cells are addressed (col, row) with row 0 the header; grid row r >= 1 is table row r - 1.
// A column is as wide as it was made, or as its widest text written since needs, so no text
// is ever shortened; every cell shows its whole text as its tooltip. Tab and Shift+Tab move to
// the window's next or previous control, also from a cell being edited.
class TStringGrid final : public QTableView
{
    Q_OBJECT

public:
    TStringGrid(int colCount, int rowCount, const QList<int> &colWidths, bool editable, QWidget *parent = nullptr);

    QString Cells(int col, int row) const; // empty text outside the grid
    // Raises Exception "Grid index out of range" outside the grid.
    void SetCells(int col, int row, const QString &text);

    int ColCount() const;
    int RowCount() const; // header row included
    int Row() const;      // the current row, 1 or more
    void SetRow(int row);
    // Grows the grid to rowCount rows (header included) when it has fewer; never shrinks it.
    void EnsureRowCount(int rowCount);
    // Empties every cell of rows first to last; rows outside the grid and the header are left alone.
    void ClearRows(int first, int last);
    void Repaint();       // paints the grid at once, also inside a handler that blocks the loop
    // Paints one row at once when it is on screen: the same picture as Repaint() after a change
    // to that row alone, at a fraction of the cost inside long loops.
    void RepaintRow(int row);

    // The size the grid was designed with; it is as wide as its columns need when they grow
    // beyond it, and lower in a window too small for it. None: the usual size of a table.
    void SetDesignedSize(const QSize &size);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The focus entered or left the grid from or to another control of its window.
    void Enter();
    void Exit();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void changeEvent(QEvent *event) override;

private:
    bool IsMoveBetweenControls(const QFocusEvent *event) const;
    void FitColumns(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void FitHeaders(Qt::Orientation orientation, int first, int last);
    void WidenColumn(int col, int width);
    qreal TextWidth(const QFontMetricsF &metrics, const QString &text) const;

    StringGridModel *m_model;
    QSize m_designedSize;
    // The one advance of every digit in the grid's font when its digits are tabular (no kerning
    // either), else 0; measured at the first need after the font is set.
    mutable std::optional<qreal> m_digitAdvance;
};
