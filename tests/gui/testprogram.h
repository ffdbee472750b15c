#pragma once

#include "app/startup.h"
#include "capturingseams.h"
#include "views/Unit_1.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The whole program as start-up builds it, with capturing seams and the log file in a
// temporary folder, its main window shown offscreen.
class TestProgram final
{
public:
    TestProgram() : program(seams.messages(), seams.errors(), logDir.path()) { program.Show(); }

    // A control of the main window, by object name.
    template <typename Widget = QWidget>
    Widget *find(const QString &name) const
    {
        return findIn<Widget>(program.Form1(), name);
    }

    // A control of the given window, not of the dialogs it owns (they reuse names).
    template <typename Widget = QWidget>
    static Widget *findIn(QWidget &window, const QString &name)
    {
        for (Widget *widget : window.findChildren<Widget *>(name)) {
            if (widget->window() == &window)
                return widget;
        }
        return nullptr;
    }

    CapturingSeams seams;
    QTemporaryDir logDir;
    TProgram program;
};

// Runs open, which shows a modal dialog within its call or just after it has returned; as soon
// as the dialog's loop runs, whileOpen works in it and must close it. True when the dialog was
// visible then. Should open show nothing, whileOpen still runs once, after open's events, against
// the hidden dialog.
inline bool OpenIntoModal(const std::function<void()> &open, QWidget &dialog, const std::function<void()> &whileOpen)
{
    bool opened = false;
    QTimer watch; // fires whenever the loop is idle, the dialog's own loop included
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &dialog, [&] {
        if (opened || !dialog.isVisible())
            return;
        opened = true;
        watch.stop();
        whileOpen();
    });
    watch.start();
    open();
    QCoreApplication::processEvents();
    watch.stop();
    if (!opened)
        whileOpen();
    return opened;
}

// OpenIntoModal with a mouse click on opener.
inline bool ClickIntoModal(QAbstractButton *opener, QWidget &dialog, const std::function<void()> &whileOpen)
{
    return OpenIntoModal([opener] { QTest::mouseClick(opener, Qt::LeftButton); }, dialog, whileOpen);
}

// Types text key by key over the whole text of the dialog's edit.
inline void TypeInto(QWidget &dialog, const QString &edit, const QString &text)
{
    auto *line = TestProgram::findIn<QLineEdit>(dialog, edit);
    line->selectAll();
    line->del();
    QTest::keyClicks(line, text);
}

// Clicks the dialog's push button.
inline void Press(QWidget &dialog, const QString &button)
{
    QTest::mouseClick(TestProgram::findIn<QPushButton>(dialog, button), Qt::LeftButton);
}

// ClickIntoModal for a transaction dialog; one that stays open after act (a refusal) is closed
// with its "cmdCancel", as a user would.
inline bool ClickIntoDialog(QAbstractButton *opener, QWidget &dialog, const std::function<void()> &act)
{
    return ClickIntoModal(opener, dialog, [&] {
        act();
        if (dialog.isVisible())
            Press(dialog, QStringLiteral("cmdCancel"));
    });
}
