/*
 * Runs a modal open-file dialog and returns the path it yields, if any.
 */
#include "widgets/filechooser.h"

#include <QFileDialog>

std::optional<QString> RunOpenDialog(QWidget *parent, const QString &objectName, const QString &filter,
                                     bool existingOnly)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(existingOnly ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // A cancel, or an accept that lists no file, gives nullopt; otherwise the first path chosen is
    // returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
