#pragma once

#include "app/usermessages.h"

#include <QList>
#include <QString>
#include <QStringList>

// Both seams of a test program: records what a user would have seen, in order, and never
// shows a box.
class CapturingSeams final : public UserMessages, public GeneralErrorHandler
{
public:
    enum class Kind { Message, Error };
    struct Shown
    {
        Kind kind;
        QString text;
        bool operator==(const Shown &other) const { return kind == other.kind && text == other.text; }
    };

    void ShowMessage(const QString &text) override { m_shown.append({Kind::Message, text}); }
    void ShowException(const QString &text) override { m_shown.append({Kind::Error, text}); }

    UserMessages &messages() { return *this; }
    GeneralErrorHandler &errors() { return *this; }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList messageTexts() const { return textsOf(Kind::Message); }
    QStringList errorTexts() const { return textsOf(Kind::Error); }
    void clear() { m_shown.clear(); }

private:
    QStringList textsOf(Kind kind) const
    {
        QStringList texts;
        for (const Shown &item : m_shown) {
            if (item.kind == kind)
                texts << item.text;
        }
        return texts;
    }

    QList<Shown> m_shown;
};
