#pragma once

#include "widgets/stringgrid.h"

#include <QFontMetricsF>
#include <QStyle>

// Whether a grid cell of the given column width shows text whole: the view draws it in the column
// less the cell line, less the style's text margin on both sides, and elides what is wider.
inline bool ShownWhole(const TStringGrid &grid, const QString &text, int columnWidth)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int room = columnWidth - 1 - 2 * margin;
    return QFontMetricsF(grid.font()).elidedText(text, Qt::ElideRight, room) == text;
}
