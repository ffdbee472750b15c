#include "app/logwriter.h"

#include "node/error.h"

using namespace Qt::StringLiterals;

LogWriter::LogWriter(const QString &path) : m_file(path)
{
    // Unbuffered: every line reaches the file in the call that writes it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw EFileError(u"Cannot create the log file \"%1\": %2"_s.arg(path, m_file.errorString()));
    write(QByteArrayLiteral("\xEF\xBB\xBF"), "create");
}

LogWriter::~LogWriter() = default;

void LogWriter::WriteLine(const QString &msg)
{
    write(msg.toUtf8() + "\r\n", "write to");
}

void LogWriter::write(const QByteArray &bytes, const char *what)
{
    if (m_file.write(bytes) != bytes.size())
        throw EFileError(u"Cannot %1 the log file \"%2\": %3"_s.arg(QString::fromLatin1(what), m_file.fileName(),
                                                                  m_file.errorString()));
}
