#include "app/logwriter.h"

#include "node/error.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The system's own words for an errno value ("No space left on device").
QString systemReason(int error)
{
    return qt_error_string(error);
}

} // namespace

LogWriter::LogWriter(const QString &path) : m_path(path)
{
    // Never O_TRUNC: a file that another running program holds must stay as it is, so it is
    // emptied only once the lock is ours.
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (m_fd < 0)
        throw EFileError(u"Cannot create the log file \"%1\": %2"_s.arg(path, systemReason(errno)));
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(m_fd);
        if (error == EWOULDBLOCK)
            throw EFileError(u"The log file \"%1\" is in use by another running copy of this program: nothing "
                             u"is written to it and no order is placed. Choose another log number (a node "
                             u"profile in the settings) and try again."_s.arg(path));
        throw EFileError(u"Cannot lock the log file \"%1\": %2"_s.arg(path, systemReason(error)));
    }
    struct stat status {};
    if (::fstat(m_fd, &status) != 0)
        fail(u"open"_s, errno);
    // A device (such as /dev/full) is written as it is: neither its mode nor its length is the log's.
    if (S_ISREG(status.st_mode)) {
        if ((status.st_mode & 07777) != 0600 && ::fchmod(m_fd, 0600) != 0)
            fail(u"set the mode of"_s, errno);
        if (::ftruncate(m_fd, 0) != 0)
            fail(u"empty"_s, errno);
    }
    try {
        writeWhole(QByteArrayLiteral("\xEF\xBB\xBF"));
    } catch (...) {
        ::close(m_fd);
        throw;
    }
}

LogWriter::~LogWriter()
{
    ::close(m_fd);
}

void LogWriter::fail(const QString &doing, int error)
{
    ::close(m_fd);
    throw EFileError(u"Cannot %1 the log file \"%2\": %3"_s.arg(doing, m_path, systemReason(error)));
}

void LogWriter::WriteLine(const QString &msg)
{
    QByteArray bytes = msg.toUtf8() + "\r\n";
    if (m_partLeft)
        bytes.prepend("\r\n");
    writeWhole(bytes);
}

void LogWriter::writeWhole(const QByteArray &bytes)
{
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written > 0) {
            done += written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            error = written < 0 ? errno : ENOSPC;
            break;
        }
    }
    if (done == bytes.size()) {
        m_lineStart += off_t(done);
        m_partLeft = false;
        return;
    }
    if (done > 0) {
        // Cut the part off; where that fails, the next line begins by ending it.
        m_partLeft = ::ftruncate(m_fd, m_lineStart) != 0 || ::lseek(m_fd, m_lineStart, SEEK_SET) != m_lineStart;
        if (m_partLeft)
            m_lineStart += off_t(done);
    }
    throw EFileError(u"Cannot write to the log file \"%1\": %2"_s.arg(m_path, systemReason(error)));
}
