/*
 * Builds the forms' font; Qt tries the listed families in order for missing fonts or glyphs.
 */
#include "widgets/tahoma.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QFont TahomaFont(int pointSize)
{
    QFont font(u"Tahoma"_s, pointSize);
    font.setFamilies({u"Tahoma"_s, u"DejaVu Sans Condensed"_s, u"Liberation Sans Narrow"_s, u"WenQuanYi Micro Hei"_s});
    return font;
}
