#pragma once

#include "app/workprogress.h"

#include <QStatusBar>

class QLabel;
class QPushButton;

// The main window's status line: what the work going on does now, or the outcome of the last
// work; the Stop button while the main window's long work runs; and over all the windows, the
// busy cursor while a command works.
class TStatusLine final : public QStatusBar, private ProgressDisplay
{
    Q_OBJECT

public:
    TStatusLine(WorkProgress &progress, QWidget *parent);
    ~TStatusLine() override;

    QPushButton &StopButton() const { return *m_stop; }

private:
    void ShowBusy(bool busy) override;
    void ShowStatus(const QString &text) override;

    WorkProgress &m_progress;
    QLabel *m_text = nullptr;
    QPushButton *m_stop = nullptr;
    bool m_busy = false;
};
