#include "app/textShuffle.h"

namespace {

// The piece of s that starts at position p (from 1) and is c characters long. A start below 1
// counts from 1 without shortening the piece; past the end, or with a negative count, it is empty.
// 64-bit positions: the steps of Shuffle may run far below 1 or past 2^31.
QString Sub(const QString &s, qint64 p, qint64 c)
{
    if (c < 0)
        return {};
    if (p < 1)
        p = 1;
    if (p > s.size())
        return {};
    return s.mid(qsizetype(p - 1), qsizetype(std::min<qint64>(c, s.size() - p + 1)));
}

} // namespace

QString Shuffle(const QString &s1, const QString &s2, qint32 nSep)
{
    const qint64 sep = nSep;
    QString src = s1;
    qint64 length = src.size();
    QString out;
    qint64 pos = 1;
    bool take = true;
    for (const QChar ch : s2) {
        if (pos + sep - 1 > length) {
            // The run would pass the end: what is built so far plus the rest becomes the text
            // and the count goes on from its beginning.
            const QString tail = Sub(src, pos, length - pos + 1);
            src = out + tail;
            pos = pos + sep - length;
            out = Sub(src, 1, pos - 1);
            length = src.size();
            take = false;
        }
        if (take) {
            out += Sub(src, pos, sep);
            pos += sep;
        } else {
            take = true;
        }
        out += ch;
    }
    if (pos <= length)
        out += Sub(src, pos, length - pos + 1);
    return out;
}

QString StringAddNum(const QString &s1, qint32 nAdd, qint32 nLoop)
{
    QString result;
    if (nLoop <= 0 || s1.isEmpty())
        return result;
    result.resize(s1.size() * qsizetype(nLoop));
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    for (qint32 k = 1; k <= nLoop; ++k) {
        // Modulo 65536 is what the 16-bit code unit keeps of the sum.
        const quint16 shift = quint16(quint32(nAdd) + quint32(k));
        for (const QChar ch : s1)
            *out++ = char16_t(ch.unicode() + shift);
    }
    return result;
}

bool IsMarkedLine(const QString &line)
{
    return line.startsWith(QLatin1StringView("**"));
}

QString MarkedLine(qsizetype lineCount, const std::function<QString(qsizetype)> &lineAt, int n)
{
    int count = 0;
    for (qsizetype i = 0; i < lineCount; ++i) {
        QString line = lineAt(i);
        if (IsMarkedLine(line) && ++count == n)
            return line;
    }
    return {};
}

QString HelpText(const QString &line1, const QString &line2, const QString &line3, const QString &line4)
{
    QString joined = line1 + line2;
    if (!line4.isEmpty()) {
        // Every pass uses the same first character of line4.
        const qint32 nSep = qint32(line4.front().unicode()) - 47;
        if (nSep <= 0) {
            // Shuffle with nSep of 0 or less puts its second text in front of its first, so pass 1
            // gives line3 line2 line1 and each later pass moves the last floor(n/2) characters in
            // front of the rest: a left rotation by ceil(n/2). The passes after the first add up
            // to one rotation, computed once instead of copying the text per pass.
            const QString text = line3 + line2 + line1;
            const qint64 n = text.size();
            const qint64 rotation = n == 0 ? 0 : (qint64(line4.size() - 1) * ((n + 1) / 2)) % n;
            joined = text.mid(qsizetype(rotation)) + text.left(qsizetype(rotation));
        } else {
            // Only reached for an unmarked fourth line; the passes as they are written.
            QString first = line1;
            QString second = line2;
            for (qsizetype pass = 1; pass <= line4.size(); ++pass) {
                first = Shuffle(first, second, nSep);
                if (pass == 1)
                    first = Shuffle(first, line3, nSep);
                const qsizetype half = first.size() / 2;
                second = first.right(half);
                first.chop(half);
            }
            joined = first + second;
        }
    }
    return joined + StringAddNum(joined, 120, 2);
}
