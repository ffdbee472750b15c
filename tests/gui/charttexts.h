#pragma once

#include "views/tradeChart.h"

#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QList>
#include <QStringList>
#include <QtCharts/QChartView>

// What a trades chart shows in words, for checks that none of it is cut short.

// The text items of the chart's axes and titles that a user sees (not those drawn transparent).
inline QList<QGraphicsTextItem *> ShownTexts(const TTradeChart &chart)
{
    QList<QGraphicsTextItem *> texts;
    for (const QChartView *view : chart.findChildren<QChartView *>()) {
        if (!view->isVisible())
            continue;
        for (QGraphicsItem *item : view->scene()->items()) {
            auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            if (text && text->isVisible() && text->defaultTextColor().alpha() > 0 && !text->toPlainText().isEmpty())
                texts.append(text);
        }
    }
    return texts;
}

inline QStringList TextsOf(const QList<QGraphicsTextItem *> &items)
{
    QStringList texts;
    for (const QGraphicsTextItem *item : items)
        texts.append(item->toPlainText());
    return texts;
}
