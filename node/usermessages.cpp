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
    return text.left(shownChars) + QStringLiteral("… (%1 more characters not shown)").arg(text.size() - shownChars);
}
