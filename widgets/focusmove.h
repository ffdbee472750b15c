#pragma once

#include <QFocusEvent>

// Whether a focus event moves the focus from one control of a window to another, as the
// forms' enter and exit events count it: a window being activated or deactivated, or a
// pop-up opening, is no such move.
inline bool MovesFocusBetweenControls(const QFocusEvent &event)
{
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}
