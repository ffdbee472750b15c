#pragma once

#include "app/startup.h"
#include "capturingseams.h"
#include "views/Unit_1.h"

#include <QAbstractButton>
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

// Clicks opener, which shows a modal dialog; as soon as the dialog's loop runs, whileOpen works
// in it and must close it. True when the dialog was visible then. Should the click open
// nothing, whileOpen still runs once, right after the click, against the hidden dialog.
inline bool ClickIntoModal(QAbstractButton *opener, QWidget &dialog, const std::function<void()> &whileOpen)
{
    auto opened = std::make_shared<bool>(false);
    QTimer::singleShot(0, &dialog, [opened, &dialog, whileOpen] {
        *opened = dialog.isVisible();
        whileOpen();
    });
    QTest::mouseClick(opener, Qt::LeftButton);
    QCoreApplication::processEvents();
    return *opened;
}
