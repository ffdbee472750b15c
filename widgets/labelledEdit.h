#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// One row of a form laid out on a grid: a caption in column 0 and its single-line edit in
// column 1, the caption a buddy of the edit and the edit named for assistive tools by it.
// The form's layout must be a QGridLayout.
QLineEdit *AddLabelledEdit(QWidget &form, int row, const QString &labelName, const QString &caption,
                           const QString &editName, const QString &text = QString());
