#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

// Where the user sees that work goes on. The program's is the main window's status line with the
// busy cursor over the windows; tests capture what it is told.
class ProgressDisplay
{
public:
    virtual ~ProgressDisplay() = default;
    virtual void ShowBusy(bool busy) = 0;             // a command works
    virtual void ShowStatus(const QString &text) = 0; // what it does now, or the last outcome
};

// What the requests of a step wait for, as the status line names it.
enum class Awaited { Node, TimeServer };

// The progress seam the commands call: what they do now, step by step, and whether the user has
// asked them to stop. Stop acts between requests: a loop asks before each request (or each row,
// so that no row is left half written) and ends when asked; the request in flight completes or
// fails as usual.
class WorkProgress final
{
public:
    explicit WorkProgress(std::function<std::chrono::nanoseconds()> monotonic);
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // Displays are told the current state at once; one must be removed before it goes.
    void AddDisplay(ProgressDisplay &display);
    void RemoveDisplay(ProgressDisplay &display);

    // One command's work, for as long as the object lives. The outermost one's start clears an
    // earlier stop request and outcome and shows the windows busy; its end shows them idle again,
    // with the outcome the work left, or the idle text.
    class Work final
    {
    public:
        explicit Work(WorkProgress &progress);
        ~Work();
        Work(const Work &) = delete;
        Work &operator=(const Work &) = delete;

    private:
        WorkProgress &m_progress;
    };
    bool Working() const { return m_depth > 0; }

    // A new step of the work (the same text again starts a new request of it): its requests'
    // waits are counted from here.
    void Step(const QString &text, Awaited awaited = Awaited::Node);
    // Called while a request waits (the while-waiting hook): once a step has waited a second,
    // the status line says for how long, in whole seconds.
    void Waiting();

    // Before row `row` of a loop over rows first to last: when a stop was asked for, leaves the
    // outcome that says where the loop stopped and returns false; else shows the row's step.
    bool NextRow(int row, int first, int last);

    // The Stop button. Nothing more happens here: the work sees it at its next check.
    void RequestStop();
    bool StopRequested() const { return m_stopRequested; }

    // A text the status line keeps once the work is over (at once when none runs), until the next
    // work starts.
    void ShowOutcome(const QString &text);

    QString StatusText() const { return m_status; }

private:
    void Begin();
    void End();
    void Show();
    void ShowBusy(bool busy);

    std::function<std::chrono::nanoseconds()> m_monotonic;
    std::vector<ProgressDisplay *> m_displays;
    int m_depth = 0;
    bool m_stopRequested = false;
    QString m_step;
    Awaited m_awaited = Awaited::Node;
    std::chrono::nanoseconds m_stepStart{0};
    qint64 m_waitedSeconds = 0; // as last shown; 0: not shown
    QString m_outcome;
    QString m_status;
};

// The texts of the status line.
QString IdleStatusText();                               // "Ready"
QString LookingUpRowText(int row, int last);            // "Looking up row 37 of 120"
QString PlacingOrderText(qint32 placeNo, qint32 times); // "Placing order 12 of 300"
QString ReadingNetTimeText(int request);                // "Reading network time (request 4)"; 0: no number
QString WaitingText(Awaited awaited, qint64 seconds);   // "Waiting for the node (12 s)"
// Where a loop over rows first to last stopped, before it looked up nextRow.
QString StoppedAtRowText(int nextRow, int first, int last);
