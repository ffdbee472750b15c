/*
 * Gives event handlers one path for failures and shapes texts for display. RunHandler catches
 * whatever the handler throws, redacts secrets and passes the text to the general error handler,
 * falling back to the debug log. ShownText caps a text for a box, and OneLineText escapes and cuts
 * it for a log line.
 */
#include "node/usermessages.h"

#include "node/error.h"
#include "node/redaction.h"

#include <QtDebug>

#include <exception>

using namespace Qt::StringLiterals;

void RunHandler(GeneralErrorHandler &errors, const std::function<void()> &handler)
{
    QString text;
    try {
        handler();
        return;
    } catch (const Exception &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = u"The command ended with a failure of unknown kind."_s;
    }
    // Redaction comes before both outputs, so neither the box nor the warning sees a phrase.
    text = RedactSecrets(text);
    try {
        errors.ShowException(text);
    } catch (...) {
        // The handler of last resort failed itself; the event loop must still go on.
        qWarning().noquote() << text;
    }
}

QString ShownText(const QString &text)
{
    constexpr qsizetype shownChars = 65536; // no node reply comes near it
    if (text.size() <= shownChars)
        return text;
    // A text of 70 000 characters keeps its first 65 536 and notes "4464 more characters not
    // shown".
    return text.left(shownChars) + QStringLiteral("… (%1 more characters not shown)").arg(text.size() - shownChars);
}

QString OneLineText(const QString &text, qsizetype limit)
{
    QString line;
    line.reserve(qMin(text.size(), limit) + 16);
    qsizetype at = 0;
    // limit counts output characters and each escape is added whole, so the line can pass limit
    // slightly. With limit 5, "abcd\n" becomes "abcd\n" written as six characters.
    for (; at < text.size() && line.size() < limit; ++at) {
        const char16_t c = text[at].unicode();
        if (c == u'\r')
            line += u"\\r"_s;
        else if (c == u'\n')
            line += u"\\n"_s;
        else if ((c < 0x20 && c != u'\t') || c == 0x85 || c == 0x2028 || c == 0x2029)
            line += u"\\u%1"_s.arg(int(c), 4, 16, QChar(u'0'));
        else if (QChar::isHighSurrogate(c) && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1].unicode())
                 && line.size() + 2 > limit)
            break; // a pair stays whole
        else
            line += QChar(c);
    }
    // at counts input characters consumed, so the note gives the input left over, not the escaped
    // length.
    if (at < text.size())
        line += u"… (%1 more characters)"_s.arg(text.size() - at);
    return line;
}
