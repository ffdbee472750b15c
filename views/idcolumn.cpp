/*
 * Grows the grid first, then writes the ids and the emptied cell past them, then clears the
 * previous list's leftover rows.
 */
#include "views/idcolumn.h"

#include "node/viewrules.h"
#include "widgets/stringgrid.h"

void WriteIdColumn(TStringGrid &grid, const QStringList &ids, int previousCount)
{
    grid.EnsureRowCount(RowsForIdList(ids.size()));
    for (qsizetype i = 0; i <= ids.size(); ++i)
        grid.SetCells(0, int(i + 1), ids.value(i));
    grid.ClearRows(int(ids.size()) + 1, previousCount);
}
