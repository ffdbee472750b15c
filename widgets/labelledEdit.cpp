/*
 * Creates a caption and its edit as children of form, links them as buddy and accessible name, and
 * puts both on the given row of the form's grid.
 */
#include "widgets/labelledEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

QLineEdit *AddLabelledEdit(QWidget &form, int row, const QString &labelName, const QString &caption,
                           const QString &editName, const QString &text)
{
    auto *label = new QLabel(caption, &form);
    label->setObjectName(labelName);
    auto *edit = new QLineEdit(text, &form);
    edit->setObjectName(editName);
    edit->setAccessibleName(caption);
    label->setBuddy(edit);
    // The cast does not check the type, so the layout must already be a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(form.layout());
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}
