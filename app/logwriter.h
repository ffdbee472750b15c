#pragma once

#include <QString>

#include <sys/types.h>

// The open log file: UTF-8 with a byte-order mark, each line ending in CR LF and handed to the
// file at once. The file is the program's alone while it is open: readable by its owner only,
// and held by an advisory lock, so a second running program that names the same file neither
// empties nor writes it.
class LogWriter final
{
public:
    // Opens the file (created with mode 0600, or made 0600), locks it, then empties it and writes
    // the byte-order mark. Raises EFileError with the system's reason, or saying that another
    // running program holds the file; a file held by another is left as it is.
    explicit LogWriter(const QString &path);
    ~LogWriter(); // closes the file, which releases the lock
    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    // Appends msg and CR LF, whole or not at all: when the file takes only a part (a full disk),
    // the part is cut off again, so the next line starts on a line of its own. Raises EFileError
    // with the system's reason.
    void WriteLine(const QString &msg);

    QString path() const { return m_path; }

private:
    void writeWhole(const QByteArray &bytes);
    [[noreturn]] void fail(const QString &doing, int error);

    QString m_path;
    int m_fd = -1;
    off_t m_lineStart = 0;    // where the next line begins
    bool m_partLeft = false;  // a failed line's part could not be cut off: the next line ends it first
};
