#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/resource.h>

// Write faults made by the kernel, not by the code under test.

// While it lives, this process writes no file beyond `bytes`: a write that would pass the limit
// writes what fits, the next fails with EFBIG ("File too large"). SIGXFSZ is ignored meanwhile,
// so the process is not ended by it.
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
    bool m_set = false;
};

// A tmpfs of a few pages, mounted on a folder of its own in a mount namespace that only this
// process's main thread sees, so the mount goes with it however the test ends. Needs root; a
// disk that fills up for real, with ENOSPC ("No space left on device") and short writes; or a
// read-only one, where even root creates nothing (EROFS).
class TinyFilesystem final
{
public:
    enum class Access { ReadWrite, ReadOnly };
    explicit TinyFilesystem(qint64 bytes, Access access = Access::ReadWrite);
    ~TinyFilesystem();
    TinyFilesystem(const TinyFilesystem &) = delete;
    TinyFilesystem &operator=(const TinyFilesystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString errorString() const { return m_error; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};
