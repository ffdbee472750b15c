#pragma once

#include "app/workprogress.h"
#include "node/usermessages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

    void ShowMessage(const QString &text) override { show({Kind::Message, text}); }
    void ShowException(const QString &text) override { show({Kind::Error, text}); }

    // Runs as each box would be shown, inside the command that shows it: a test acts there as a
    // user would while the box is open (for instance stops the node in the middle of a loop).
    std::function<void(const Shown &)> onShown;

    UserMessages &messages() { return *this; }
    GeneralErrorHandler &errors() { return *this; }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList messageTexts() const { return textsOf(Kind::Message); }
    QStringList errorTexts() const { return textsOf(Kind::Error); }
    void clear() { m_shown.clear(); }

private:
    void show(const Shown &item)
    {
        m_shown.append(item);
        if (onShown)
            onShown(item);
    }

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

// A display of the progress seam: records each status text and each change between busy and
// idle, in order, as the status line and the busy cursor would show them.
class CapturingProgress final : public ProgressDisplay
{
public:
    explicit CapturingProgress(WorkProgress &progress) : m_progress(progress) { m_progress.AddDisplay(*this); }
    ~CapturingProgress() override { m_progress.RemoveDisplay(*this); }
    CapturingProgress(const CapturingProgress &) = delete;
    CapturingProgress &operator=(const CapturingProgress &) = delete;

    void ShowBusy(bool busy) override { busyChanges << busy; }
    void ShowStatus(const QString &text) override
    {
        statuses << text;
        if (onStatus)
            onStatus(text);
    }

    // Runs as each status is shown, inside the command that shows it.
    std::function<void(const QString &)> onStatus;

    // The statuses but those that only count a wait, which a slow machine may add anywhere.
    QStringList steps() const
    {
        QStringList shown;
        for (const QString &status : statuses) {
            if (!status.contains(QStringLiteral(" – Waiting for ")))
                shown << status;
        }
        return shown;
    }

    QStringList statuses;
    QList<bool> busyChanges;

private:
    WorkProgress &m_progress;
};
