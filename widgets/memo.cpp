/*
 * Adds focus moves on Tab and a switchable word wrap to a plain text edit, and holds back Return
 * in keyPressEvent.
 */
#include "widgets/memo.h"

#include <QKeyEvent>

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void TMemo::SetWordWrap(bool wordWrap)
{
    setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && !m_wantReturns && !(event->modifiers() & Qt::ControlModifier)) {
        // An ignored key event goes on to the parent, so the window can act on Enter.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
