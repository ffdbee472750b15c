/*
 * Keeps the status text and busy state of every attached display while commands run. Work is a
 * scoped guard whose constructor calls Begin and destructor End; a depth counter lets nested Work
 * act as one, so only the outermost resets state and switches busy. Step records the current step
 * and its start on the injected monotonic clock, Waiting adds elapsed seconds, and NextRow honours
 * a stop from RequestStop. Show builds one status from this state and sends it only when it
 * changed.
 */
#include "app/workprogress.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString IdleStatusText()
{
    return u"Ready"_s;
}

QString LookingUpRowText(int row, int last)
{
    return u"Looking up row %1 of %2"_s.arg(row).arg(last);
}

QString PlacingOrderText(qint32 placeNo, qint32 times)
{
    return u"Placing order %1 of %2"_s.arg(placeNo).arg(times);
}

QString ReadingNetTimeText(int request)
{
    const QString text = u"Reading network time"_s;
    return request > 0 ? text + u" (request %1)"_s.arg(request) : text;
}

QString WaitingText(Awaited awaited, qint64 seconds)
{
    const QString what = awaited == Awaited::Node ? u"the node"_s : u"the time server"_s;
    return u"Waiting for %1 (%2 s)"_s.arg(what).arg(seconds);
}

QString StoppedAtRowText(int nextRow, int first, int last)
{
    if (nextRow <= first)
        return u"Stopped before row %1 of %2"_s.arg(first).arg(last);
    return u"Stopped after row %1 of %2"_s.arg(nextRow - 1).arg(last);
}

WorkProgress::WorkProgress(std::function<std::chrono::nanoseconds()> monotonic)
    : m_monotonic(std::move(monotonic)), m_status(IdleStatusText())
{
}

void WorkProgress::AddDisplay(ProgressDisplay &display)
{
    m_displays.push_back(&display);
    // A display added mid-run is brought up to date at once, since Show sends only changes.
    display.ShowBusy(Working());
    display.ShowStatus(m_status);
}

void WorkProgress::RemoveDisplay(ProgressDisplay &display)
{
    m_displays.erase(std::remove(m_displays.begin(), m_displays.end(), &display), m_displays.end());
}

WorkProgress::Work::Work(WorkProgress &progress) : m_progress(progress)
{
    m_progress.Begin();
}

WorkProgress::Work::~Work()
{
    m_progress.End();
}

void WorkProgress::Begin()
{
    if (m_depth++ > 0)
        return;
    m_stopRequested = false;
    m_outcome.clear();
    m_step.clear();
    m_waitedSeconds = 0;
    // Busy goes on before the first status of the work; End turns it off after the last.
    ShowBusy(true);
    Show();
}

void WorkProgress::End()
{
    if (--m_depth > 0)
        return;
    m_stopRequested = false; // a press that came too late to stop anything
    m_step.clear();
    m_waitedSeconds = 0;
    Show();
    ShowBusy(false);
}

void WorkProgress::Step(const QString &text, Awaited awaited)
{
    m_step = text;
    m_awaited = awaited;
    m_stepStart = m_monotonic();
    m_waitedSeconds = 0;
    Show();
}

void WorkProgress::Waiting()
{
    if (m_step.isEmpty())
        return;
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(m_monotonic() - m_stepStart).count();
    // Only whole-second changes reach the displays: a step 2.7 s old shows 2 s, and further calls
    // within that second do nothing.
    if (seconds < 1 || seconds == m_waitedSeconds)
        return;
    m_waitedSeconds = seconds;
    Show();
}

bool WorkProgress::NextRow(int row, int first, int last)
{
    // A stop is honoured only between rows: with first 3, a stop at row 3 reads "Stopped before
    // row 3", at row 7 "Stopped after row 6".
    if (m_stopRequested) {
        ShowOutcome(StoppedAtRowText(row, first, last));
        return false;
    }
    Step(LookingUpRowText(row, last));
    return true;
}

void WorkProgress::RequestStop()
{
    // A second press, or a press while idle, changes nothing.
    if (m_stopRequested || !Working())
        return;
    m_stopRequested = true;
    Show();
}

void WorkProgress::ShowOutcome(const QString &text)
{
    m_outcome = text;
    m_step.clear(); // the outcome ends the step it tells of
    Show();
}

// While work runs: its step, how long the step has waited, and a stop on its way; the outcome
// once the work has told one. Idle: the outcome, or the idle text.
void WorkProgress::Show()
{
    QString status;
    if (Working() && !m_step.isEmpty()) {
        status = m_step;
        if (m_waitedSeconds > 0)
            status += u" – "_s + WaitingText(m_awaited, m_waitedSeconds);
        if (m_stopRequested)
            status += u" – stopping after this request"_s;
    } else if (!m_outcome.isEmpty()) {
        status = m_outcome;
    } else if (!Working()) {
        status = IdleStatusText();
    } else {
        status = m_stopRequested ? u"Stopping"_s : u"Working"_s;
    }
    // Displays hear of a status only when its text differs from the last one sent.
    if (status == m_status)
        return;
    m_status = status;
    for (ProgressDisplay *display : m_displays)
        display->ShowStatus(m_status);
}

void WorkProgress::ShowBusy(bool busy)
{
    for (ProgressDisplay *display : m_displays)
        display->ShowBusy(busy);
}
