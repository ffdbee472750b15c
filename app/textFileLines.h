#pragma once

#include <QString>
#include <QStringList>

// The lines of a text file, as far as it could be read.
struct TextFileLines
{
    QStringList lines;
    QString failure; // why the reading stopped early (the file cannot be opened or read), else empty
};

// Reads a text file as UTF-8: bytes that are not UTF-8 become U+FFFD and never stop the read, a
// leading byte-order mark is dropped. Lines end at CR LF, LF or CR; a break at the very end
// makes no empty last line.
TextFileLines ReadTextFileLines(const QString &path);
