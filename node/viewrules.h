#pragma once

#include <QString>

// Row rules the market views share: which grid rows a command looks up, and how many rows a
// list needs in its grid.

// The first row of the detail lookups: the selected row when it holds an id (column 0) whose
// details were never fetched (column 1 empty), so an interrupted run resumes there; else nMin.
int LookupStartRow(int selectedRow, const QString &selectedId, const QString &selectedDetail, int nMin);

// The last row of the detail lookups: the smaller of the listed count and nMax.
int LookupLastRow(int listedCount, int nMax);

// Grid rows, header included, that an id list of length count needs: its ids in rows 1 to count
// and the emptied cell after them in row count + 1.
int RowsForIdList(qsizetype count);

// The rows an order-book refresh looks up again without fetching the list: count while the last
// listed row's quantity is still empty (the previous refresh stopped early), else 0, which makes
// the refresh fetch the list anew. For count 0 the cell is the header, so the answer is 0.
int OrderBookRowsToRepeat(int count, const QString &lastListedQuantity);
