#include "app/textFileLines.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != u'\n' && ch != u'\r')
            continue;
        lines << text.mid(start, i - start);
        if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return u"a folder"_s;
    if (S_ISFIFO(mode))
        return u"a FIFO"_s;
    if (S_ISCHR(mode))
        return u"a character device"_s;
    if (S_ISBLK(mode))
        return u"a block device"_s;
    if (S_ISSOCK(mode))
        return u"a socket"_s;
    return u"no regular file"_s;
}

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

TextFileLines ReadTextFileLines(const QString &path)
{
    TextFileLines result;
    // Opened without waiting for a writer (a FIFO's open would wait), then judged by what was
    // opened rather than by the name, which may point elsewhere by then.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.failure = u"Cannot open the file \"%1\": %2"_s.arg(path, ErrnoText(errno));
        return result;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.failure = u"Cannot open the file \"%1\": %2"_s.arg(path, file.errorString());
        return result;
    }
    struct stat status{};
    if (::fstat(fd, &status) != 0) {
        result.failure = u"Cannot open the file \"%1\": %2"_s.arg(path, ErrnoText(errno));
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.failure =
            u"Cannot read \"%1\" as a text file: it is %2, not a regular file"_s.arg(path, KindOf(status.st_mode));
        return result;
    }
    const auto tooLarge = [&path](qint64 size) {
        return u"Cannot read \"%1\" as a text file: it is larger than %2 MiB (%3 bytes)"_s.arg(path)
            .arg(kMaxTextFileBytes / (1024 * 1024))
            .arg(size);
    };
    if (status.st_size > kMaxTextFileBytes) {
        result.failure = tooLarge(status.st_size);
        return result;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A file that grows while it is read is read no further than the limit.
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    char chunk[65536];
    for (qint64 got = 0; (got = file.read(chunk, qint64(sizeof chunk))) > 0;) {
        if (bytes.size() + got > kMaxTextFileBytes) {
            result.failure = tooLarge(bytes.size() + got);
            return result;
        }
        bytes.append(chunk, qsizetype(got));
    }
    // One decode of the whole text: stateless, so an incomplete sequence at the end is replaced too.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    result.lines = SplitLines(text);
    if (file.error() != QFileDevice::NoError) {
        result.failure = u"Cannot read the file \"%1\": %2"_s.arg(path, file.errorString());
        // Only whole lines were read before the failure.
        if (!result.lines.isEmpty() && !text.endsWith(u'\n') && !text.endsWith(u'\r'))
            result.lines.removeLast();
    }
    return result;
}
