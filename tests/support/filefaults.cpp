/*
 * Makes the kernel itself fail writes. FileSizeLimit lowers this process's soft file size limit
 * and ignores SIGXFSZ, restoring both when destroyed; TinyFilesystem mounts a small tmpfs over its
 * own temporary folder inside a private mount namespace. Each destructor undoes only what its
 * constructor managed.
 */
#include "filefaults.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
        return;
    rlimit limit = m_saved;
    limit.rlim_cur = rlim_t(bytes);
    // Ignored before the limit is lowered, so a write over the limit returns EFBIG instead of
    // ending the process with SIGXFSZ.
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_set)
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
}

namespace {

// Once per process: a mount namespace of its own whose mounts reach no other namespace.
bool privateMounts(QString &error)
{
    // Runs once per process; later calls get the same saved errno, so a failed unshare is reported
    // again without a retry.
    static const int failure = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return errno;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return errno;
        return 0;
    }();
    if (failure != 0)
        error = QStringLiteral("no mount namespace of its own: %1").arg(QString::fromLocal8Bit(std::strerror(failure)));
    return failure == 0;
}

} // namespace

TinyFilesystem::TinyFilesystem(qint64 bytes, Access access)
{
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    if (!privateMounts(m_error))
        return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    const unsigned long flags = MS_NOSUID | MS_NODEV | (access == Access::ReadOnly ? MS_RDONLY : 0);
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", flags, options.constData()) != 0) {
        m_error = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

TinyFilesystem::~TinyFilesystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}
