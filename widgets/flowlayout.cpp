/*
 * Keeps the items it owns in m_items and places them through Arrange. setGeometry calls it to
 * place the items and heightForWidth to measure only, so the height Qt reserves for a width
 * matches the lines drawn. Arrange and sizeHint skip items that report isEmpty, such as hidden
 * widgets, so these take neither room nor a gap.
 */
#include "widgets/flowlayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent) : QLayout(parent)
{
}

FlowLayout::~FlowLayout()
{
    // takeAt returns nullptr once the list is empty, which ends the loop; each item taken is
    // deleted, as the layout owns it.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value gives nullptr for an index out of range.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return Arrange(QRect(0, 0, width, 0), false);
}

// Narrow enough for the widest item on a line of its own.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Everything on one line.
QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int FlowLayout::Arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A negative spacing() counts as no gap.
    const int gap = std::max(spacing(), 0);
    // Lines of items, each line as wide as fits.
    QList<QList<QLayoutItem *>> lines(1);
    int x = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const int width = item->sizeHint().width();
        // An item starts a new line only when the line already holds one, so an item wider than
        // the area still gets a line of its own. With width 100, gap 6 and items 60 and 50: 60 + 6
        // + 50 = 116 > 100, so the 50 starts line two.
        if (x > 0 && x + gap + width > area.width()) {
            lines.append(QList<QLayoutItem *>());
            x = 0;
        }
        x += (x > 0 ? gap : 0) + width;
        lines.last().append(item);
    }
    int y = area.top();
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QList<QLayoutItem *> &line = lines.at(index);
        int height = 0;
        for (const QLayoutItem *item : line)
            height = std::max(height, item->sizeHint().height());
        int left = area.left();
        for (QLayoutItem *item : line) {
            const QSize size = item->sizeHint();
            if (apply)
                item->setGeometry(QRect(QPoint(left, y + (height - size.height()) / 2), size));
            left += size.width() + gap;
        }
        // A gap follows every line but the last.
        y += height + (index + 1 < lines.size() ? gap : 0);
    }
    const QMargins margins = contentsMargins();
    // The height is that of the lines plus the top and bottom margins; with no items only the
    // margins remain, as the single line stays empty at height 0.
    return y - area.top() + margins.top() + margins.bottom();
}
