#include "node/redaction.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString RedactSecrets(const QString &text)
{
    // Case-insensitive: a differently spelt key must not leak a phrase either.
    static const QRegularExpression secret(u"(secretPhrase=)[^&\\s]*"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    QString redacted = text;
    redacted.replace(secret, u"\\1***"_s);
    return redacted;
}
