#pragma once

#include "app/countdown.h"
#include "app/placementrun.h"
#include "widgets/modalform.h"

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The dialog for ask or bid orders placed a number of times, at once (OK) or at a GMT moment
// counted down against network time (cmdGMT). The count-down and the run are the core's
// OrderCountDown and PlacementRunner; the dialog shows what they say and hands them its fields.
// Its Stop button, shown while a count-down is armed or a run goes on, disarms the one and ends
// the other after the order in flight; when the dialog closes, the main window's status line
// shows the last run's summary.
class TPlaceOrderFrm final : public TModalForm, private CountDownHost, private PlacementRunHost
{
    Q_OBJECT

public:
    explicit TPlaceOrderFrm(const TFormServices &services, QWidget *parent = nullptr);
    ~TPlaceOrderFrm() override;

    // Simulated clocks and placement routines, for tests; the machine's and nxtthread's otherwise.
    // Replacing either starts the count-down or the run afresh; neither may change during a run.
    void UseClocks(TimeClocks clocks);
    void UseRoutines(PlacementRoutines routines);

    // The asset to trade and its description line, as the main window sets them before showing.
    void SetAsset(const QString &id, const QString &description);

    void FormCreate();
    void FormClose();
    void cmdGMTClick();
    void edtGMTExit();
    void Timer1Timer();
    // The placement run. From the OK button the dialog closes after it; from the timer it does not.
    void cmdOkClick();
    void btnStopClick();

    const OrderCountDown &CountDown() const { return *m_countDown; }
    const PlacementRunner &Runner() const { return *m_runner; }

    QString assetid;

public slots:
    // A close asked for during a run waits for the run to end.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    std::optional<PlacementCounts> RunOnce(RunKind kind);
    PlacementFieldTexts FieldTexts() const;
    void UpdateStop(); // shown while a count-down is armed or a run goes on

    // CountDownHost
    QString ReadNetTime() override;
    TDateTime HeaderToGmt(const QString &header) override;
    std::optional<PreciseNetTime> ReadPreciseNetTime() override;
    QString TypedTime() override;
    void SetCaption(const QString &caption) override;
    void AddJournalLine(const QString &line) override;
    void ShowNow(const QString &caption) override;
    void ShowSet(const QString &caption) override;
    void ShowSecond(const QString &text) override;
    void RevealSecond() override;
    void RunTimer(std::chrono::milliseconds interval) override;
    void StopTimer() override;
    void DisableOk() override;
    bool RunPlacements() override;
    QString TimesText() override;
    bool PrepareFiring(std::chrono::nanoseconds moment) override;
    bool CancelFiring() override;
    // PlacementRunHost
    void HandOver() override;
    bool AskChecked() override;
    void ShowStep(const QString &text) override;
    bool StopRequested() override;

    QLabel *lblAsset = nullptr;
    QLineEdit *edtQty = nullptr;
    QLineEdit *edtPrice = nullptr;
    QLineEdit *edtfee = nullptr;
    QLineEdit *edtDeadLine = nullptr;
    QCheckBox *chkOrder = nullptr;
    QLineEdit *edtTimes = nullptr;
    QLineEdit *edtGMT = nullptr;
    QPushButton *cmdGMT = nullptr;
    QCheckBox *chkPreciseTime = nullptr; // network time to the millisecond for cmdGMT
    QCheckBox *chkAimArrival = nullptr;  // the timed run's first order leaves half a round trip early
    QLabel *lblGMT = nullptr;
    QLabel *lblRunGMT = nullptr;
    QLabel *lblSecond = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *btnStop = nullptr;
    QTimer *Timer1 = nullptr;

    TimeClocks m_clocks;
    PlacementRoutines m_routines;
    std::unique_ptr<OrderCountDown> m_countDown;
    std::unique_ptr<PlacementRunner> m_runner;
    std::optional<int> m_pendingResult; // a close asked for during a run
    bool m_disarming = false;           // Stop pressed on an armed count-down
    QString m_runSummary;               // of the last run since the dialog was shown
};
