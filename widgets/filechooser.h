#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The answer of an open-file dialog: the path chosen, or none when cancelled. The windows show
// the dialog below unless a test has put its own chooser in its place.
using FileChooser = std::function<std::optional<QString>(const QString &filter)>;

// Shows a modal open-file dialog named objectName over parent, listing files that match filter
// ("Text Files (*.txt)"). With existingOnly the user can choose only a file that exists;
// otherwise any name can be typed, as the platform's default dialog allows.
std::optional<QString> RunOpenDialog(QWidget *parent, const QString &objectName, const QString &filter,
                                     bool existingOnly);
