#include "node/redaction.h"

using namespace Qt::StringLiterals;

namespace {

bool endsValue(QChar c)
{
    return c == u'&' || c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

} // namespace

QString RedactSecrets(const QString &text)
{
    // A plain scan, not a regular expression: a pattern match gives up on text that is not
    // valid UTF-16 (a lone surrogate anywhere), and the phrase would then stay in full.
    // Case-insensitive: a differently spelt key must not leak a phrase either.
    static const QString key = u"secretPhrase="_s;
    QString redacted;
    qsizetype done = 0;
    for (qsizetype at = text.indexOf(key, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(key, done, Qt::CaseInsensitive)) {
        qsizetype end = at + key.size();
        while (end < text.size() && !endsValue(text.at(end)))
            ++end;
        redacted += QStringView(text).mid(done, at + key.size() - done) + u"***"_s;
        done = end;
    }
    return done == 0 ? text : redacted + QStringView(text).mid(done);
}
