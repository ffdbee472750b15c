#pragma once

#include <QStringList>

class TStringGrid;

// Writes an id list into column 0 of grid: id i into row i + 1, then one cell past the list, so
// column 0 of row count + 1 is emptied. Rows 1 to previousCount held the previous list: those
// past the new one are emptied in every column, so no detail of a record that has gone stays
// beside an empty id. Rows below both keep what they had. The grid grows first when the list
// and that cell would not fit, so no id is dropped.
void WriteIdColumn(TStringGrid &grid, const QStringList &ids, int previousCount);
