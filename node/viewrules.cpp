#include "node/viewrules.h"

#include <algorithm>
#include <limits>

int LookupStartRow(int selectedRow, const QString &selectedId, const QString &selectedDetail, int nMin)
{
    return !selectedId.isEmpty() && selectedDetail.isEmpty() ? selectedRow : nMin;
}

int LookupLastRow(int listedCount, int nMax)
{
    return std::min(listedCount, nMax);
}

int RowsForIdList(qsizetype count)
{
    // A list too long for an int cannot come from a reply that fits in memory; clamp anyway.
    const qsizetype rows = count + 2;
    return rows > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(rows);
}

int OrderBookRowsToRepeat(int count, const QString &lastListedQuantity)
{
    return lastListedQuantity.isEmpty() ? count : 0;
}
