#pragma once

#include <QString>
#include <QStringList>

// The lines of a text file, as far as it could be read.
struct TextFileLines
{
    QStringList lines;
    QString failure; // why the reading stopped early (the file cannot be opened or read), else empty
};

// The largest text file read: far above any text a user loads into a memo.
inline constexpr qint64 kMaxTextFileBytes = qint64(64) * 1024 * 1024;

// Reads a text file as UTF-8: bytes that are not UTF-8 become U+FFFD and never stop the read, a
// leading byte-order mark is dropped. Lines end at CR LF, LF or CR; a break at the very end
// makes no empty last line. Only a regular file of at most kMaxTextFileBytes is read: a FIFO would
// hold the window until something writes to it, a device such as /dev/zero never ends; anything
// else fails with its reason and no line, without waiting.
TextFileLines ReadTextFileLines(const QString &path);
