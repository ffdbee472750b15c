#pragma once

#include <QFile>
#include <QString>

// The open log file: UTF-8 with a byte-order mark, each line ending in CR LF and handed to
// the file at once. Creating one empties a file of the same name.
class LogWriter final
{
public:
    // Creates (or empties) the file and writes the byte-order mark; raises EFileError.
    explicit LogWriter(const QString &path);
    ~LogWriter();
    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    // Appends msg and CR LF; raises EFileError when the file takes fewer bytes.
    void WriteLine(const QString &msg);

    QString path() const { return m_file.fileName(); }

private:
    void write(const QByteArray &bytes, const char *what);

    QFile m_file;
};
