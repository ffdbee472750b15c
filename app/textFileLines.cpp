#include "app/textFileLines.h"

#include <QFile>
#include <QStringDecoder>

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

} // namespace

TextFileLines ReadTextFileLines(const QString &path)
{
    TextFileLines result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = u"Cannot open the file \"%1\": %2"_s.arg(path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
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
