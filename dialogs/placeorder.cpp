/*
 * Builds the place-order dialog and serves as host to both OrderCountDown and PlacementRunner. The
 * count-down calls back for network time, the typed moment, display text, Timer1 starts and stops,
 * and the firing. The runner calls back for the ask flag, step text, stop requests and for handing
 * control to the event loop. OK runs the placements at once through RunOnce. cmdGMT starts the
 * count-down, which Timer1's ticks then drive. m_pendingResult, m_disarming and m_runSummary tie
 * Stop, done and RunOnce together, so a close during a run waits and the summary reaches the main
 * window.
 */
#include "dialogs/placeorder.h"

#include "app/dataNext.h"
#include "app/workprogress.h"
#include "widgets/focusmove.h"
#include "widgets/qtseams.h"
#include "node/usermessages.h"
#include "widgets/tahoma.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Takes the font by value and gives it a pixel size, which replaces the size it came with.
QFont pixelFont(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// Clocks and routines start as the machine's and nxtthread's, until UseClocks or UseRoutines
// replaces them.
TPlaceOrderFrm::TPlaceOrderFrm(const TFormServices &services, QWidget *parent)
    : TModalForm(services, u"PlaceOrderFrm"_s, u"Place an ask order or a  bid order"_s, QSize(551, 369), parent),
      m_clocks(SystemClocks()), m_routines(NxtThreadRoutines())
{
    // The controls come first: the count-down calls back into them, and FormCreate writes edtGMT.
    CreateControls();
    // The cast selects the CountDownHost base, one of this class's two host bases.
    m_countDown = std::make_unique<OrderCountDown>(static_cast<CountDownHost &>(*this), m_clocks);
    // The runner reads local time through m_clocks.local, which is why a clock change rebuilds it.
    m_runner = std::make_unique<PlacementRunner>(m_services.DataNxt, m_routines, m_clocks.local);
    RunHandler(m_services.Errors, [this] { FormCreate(); });
}

TPlaceOrderFrm::~TPlaceOrderFrm() = default;

void TPlaceOrderFrm::CreateControls()
{
    // Returns the same pointer with its type kept, so creating and naming a widget fit in one
    // expression.
    const auto named = [this](auto *widget, const QString &name) {
        widget->setObjectName(name);
        return widget;
    };
    const auto edit = [&](const QString &name, const QString &text) {
        auto *line = named(new QLineEdit(text, this), name);
        return line;
    };
    lblAsset = named(new QLabel(u"Asset:"_s, this), u"lblAsset"_s);
    edtQty = edit(u"edtQty"_s, u"0"_s);
    edtPrice = edit(u"edtPrice"_s, u"0"_s);
    edtfee = edit(u"edtfee"_s, u"0"_s);
    edtDeadLine = edit(u"edtDeadLine"_s, u"1440"_s);
    chkOrder = named(new QCheckBox(u"place an ask order"_s, this), u"chkOrder"_s);
    edtTimes = edit(u"edtTimes"_s, u"1"_s);
    edtTimes->setFont(pixelFont(TahomaFont(12), 16));
    // Six digits as hh:mm:ss, the separators kept, "_" for an empty position.
    edtGMT = edit(u"edtGMT"_s, QString());
    edtGMT->setInputMask(u"99:99:99;_"_s);
    // Eight characters are six digits plus the two colons of the mask.
    edtGMT->setMaxLength(8);
    edtGMT->setText(u"00:00:00"_s);
    edtGMT->setFont(pixelFont(TahomaFont(12), 16));
    // Lets eventFilter catch edtGMT's focus-out and run edtGMTExit.
    edtGMT->installEventFilter(this);
    cmdGMT = named(new QPushButton(u"cmdGMT"_s, this), u"cmdGMT"_s);
    chkPreciseTime = named(new QCheckBox(u"Precise network time"_s, this), u"chkPreciseTime"_s);
    chkPreciseTime->setChecked(true);
    chkAimArrival = named(new QCheckBox(u"Aim for arrival at the node"_s, this), u"chkAimArrival"_s);
    chkAimArrival->setToolTip(
        u"A timed run's first order is sent early by half the round trip to the node, measured on its "
        u"connection while it waits for the moment (with requests that ask the node nothing), so that it "
        u"arrives at the moment rather than half a round trip after it. The order then leaves before the "
        u"moment."_s);
    lblGMT = named(new QLabel(u"now(GMT)"_s, this), u"lblGMT"_s);
    lblRunGMT = named(new QLabel(u"Set(GMT)"_s, this), u"lblRunGMT"_s);
    lblSecond = named(new QLabel(u"00.000"_s, this), u"lblSecond"_s);
    lblSecond->setFont(pixelFont(QFont(u"Times New Roman"_s), 19));
    // Stays hidden until the count-down calls RevealSecond.
    lblSecond->hide();
    Memo1 = named(new QPlainTextEdit(this), u"Memo1"_s);
    Memo1->setPlainText(u"Memo1"_s);
    Memo1->setTabChangesFocus(true);
    cmdOk = named(new QPushButton(u"OK"_s, this), u"cmdOk"_s);
    cmdCancel = named(new QPushButton(u"Cancel"_s, this), u"cmdCancel"_s);
    btnStop = NewStopButton(this, [this] { btnStopClick(); });
    Timer1 = named(new QTimer(this), u"Timer1"_s);
    // The count-down rests on this timer: a coarse timer may fire up to 5 % of its interval late.
    Timer1->setTimerType(Qt::PreciseTimer);
    // A starting interval only: RunTimer restarts the timer with whatever interval the count-down
    // asks for.
    Timer1->setInterval(10);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblAsset, 0, 0, 1, 4);
    const QList<std::pair<QString, QLineEdit *>> fields{{u"Quantity"_s, edtQty},
                                                       {u"Price"_s, edtPrice},
                                                       {u"fee"_s, edtfee},
                                                       {u"DeadLine(minutes)"_s, edtDeadLine}};
    const QStringList labelNames{u"Label1"_s, u"Label2"_s, u"Label4"_s, u"Label5"_s};
    int row = 1;
    // i indexes both fields and labelNames, pairing Label1, Label2, Label4 and Label5 with
    // Quantity, Price, fee and DeadLine on rows 1 to 4. The buddy lets a label's shortcut focus
    // its edit.
    for (qsizetype i = 0; i < fields.size(); ++i, ++row) {
        auto *label = named(new QLabel(fields[i].first, this), labelNames[i]);
        label->setBuddy(fields[i].second);
        grid->addWidget(label, row, 0);
        grid->addWidget(fields[i].second, row, 1);
    }
    // row is 5 here, so chkOrder takes row 5 and the place-times pair row 6. That leaves row at 7,
    // and the buttons go on row 8.
    grid->addWidget(chkOrder, row++, 0, 1, 2);
    auto *label3 = named(new QLabel(u"place times"_s, this), u"Label3"_s);
    label3->setBuddy(edtTimes);
    grid->addWidget(label3, row, 0);
    grid->addWidget(edtTimes, row++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(btnStop);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, row + 1, 0, 1, 2);

    auto *timing = new QVBoxLayout;
    auto *label6 = named(new QLabel(u"GMT date time"_s, this), u"Label6"_s);
    label6->setBuddy(edtGMT);
    timing->addWidget(label6);
    timing->addWidget(edtGMT);
    auto *gmtRow = new QHBoxLayout;
    gmtRow->addWidget(cmdGMT);
    gmtRow->addWidget(chkPreciseTime);
    timing->addLayout(gmtRow);
    timing->addWidget(chkAimArrival);
    timing->addWidget(lblGMT);
    timing->addWidget(lblRunGMT);
    timing->addWidget(lblSecond);
    timing->addWidget(Memo1, 1);
    // The timing column starts at row 1 in columns 2 and 3 and spans 8 rows, down to the button
    // row.
    grid->addLayout(timing, 1, 2, row + 1, 2);
    // Row 7 is empty; stretching it keeps the buttons at the bottom.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    GeneralErrorHandler &errors = m_services.Errors;
    OnEvent(cmdGMT, &QPushButton::clicked, this, &TPlaceOrderFrm::cmdGMTClick, errors);
    OnEvent(Timer1, &QTimer::timeout, this, &TPlaceOrderFrm::Timer1Timer, errors);
    ConnectOkButton(cmdOk, [this] { cmdOkClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPlaceOrderFrm::UseClocks(TimeClocks clocks)
{
    // A new count-down replaces the old one and drops its state, so the count-down starts over.
    m_clocks = std::move(clocks);
    m_countDown = std::make_unique<OrderCountDown>(static_cast<CountDownHost &>(*this), m_clocks);
    // The runner captured the old clocks' local function, so it is rebuilt with the new one.
    UseRoutines(m_routines);
}

void TPlaceOrderFrm::UseRoutines(PlacementRoutines routines)
{
    m_routines = std::move(routines);
    m_runner = std::make_unique<PlacementRunner>(m_services.DataNxt, m_routines, m_clocks.local);
}

void TPlaceOrderFrm::SetAsset(const QString &id, const QString &description)
{
    // Later passed as the asset argument to Run and PrepareTimed.
    assetid = id;
    lblAsset->setText(description);
}

void TPlaceOrderFrm::FormCreate()
{
    // Prefills the moment with the current local time, in the same hh:mm:ss form as the mask.
    edtGMT->setText(TimeToText(m_clocks.local()));
}

void TPlaceOrderFrm::FormClose()
{
    Timer1->stop();
    // After the timer stops, Stop stays shown only if the runner still runs.
    UpdateStop();
}

void TPlaceOrderFrm::cmdGMTClick()
{
    m_countDown->cmdGMTClick();
}

void TPlaceOrderFrm::edtGMTExit()
{
    m_countDown->edtGMTExit();
}

void TPlaceOrderFrm::Timer1Timer()
{
    m_countDown->Timer1Timer();
}

void TPlaceOrderFrm::cmdOkClick()
{
    RunOnce(RunKind::AtOnce);
}

PlacementFieldTexts TPlaceOrderFrm::FieldTexts() const
{
    // The order is quantity, fee, price, deadline, times. The bench, for example, passes "5"
    // third, as the price.
    return {edtQty->text(), edtfee->text(), edtPrice->text(), edtDeadLine->text(), edtTimes->text()};
}

// Runs inside a wait on the node when pressed there: it only notes the stop. A run ends after
// the order in flight; a count-down, armed or reading network time, arms nothing more.
void TPlaceOrderFrm::btnStopClick()
{
    // Noted first, so a run waiting on the node sees it through StopRequested.
    m_services.Progress.RequestStop();
    // The timer is active only while the count-down is armed or reading network time.
    if (Timer1->isActive()) {
        // A first order already gone out has its run now: it is taken and logged, and no more follow.
        const QScopedValueRollback disarming(m_disarming, true);
        // Anything Disarm calls back into finds StopRequested true through m_disarming; the
        // rollback restores false when Disarm returns.
        m_countDown->Disarm();
    }
}

std::optional<PlacementCounts> TPlaceOrderFrm::RunOnce(RunKind kind)
{
    // A close asked for while the run handed control to the window takes effect now.
    const auto closeWhenDone = qScopeGuard([this] {
        // Declared first, so it runs last on every exit, throws included, after updateStop and the
        // progress work end. The exchange clears the pending result so it is replayed only once.
        if (m_pendingResult && !m_runner->Running())
            done(*std::exchange(m_pendingResult, std::nullopt));
    });
    const WorkProgress::Work work(m_services.Progress);
    // Stop shows for the whole run, and updateStop settles it when RunOnce returns.
    ShowStop(*btnStop, true);
    const auto updateStop = qScopeGuard([this] { UpdateStop(); });
    std::optional<PlacementCounts> counts = m_runner->Run(FieldTexts(), assetid, *this, kind);
    // Only a run that returned counts replaces the stored summary.
    if (counts) {
        // Kept for done, which shows it again on the main window when the dialog closes.
        m_runSummary = RunSummaryText(*counts);
        m_services.Progress.ShowOutcome(m_runSummary);
    }
    return counts;
}

void TPlaceOrderFrm::UpdateStop()
{
    ShowStop(*btnStop, Timer1->isActive() || m_runner->Running());
}

void TPlaceOrderFrm::done(int result)
{
    // A timed run's first order that has gone out already keeps the dialog open for its run.
    if (m_runner->Running() || !m_runner->GiveUpTimed()) {
        m_pendingResult = result;
        return;
    }
    // Stops Timer1 before the dialog goes away, so no tick runs on a hidden dialog.
    FormClose();
    // Whatever the dialog did after its run, the main window shows how the run went.
    if (!m_runSummary.isEmpty())
        m_services.Progress.ShowOutcome(std::exchange(m_runSummary, QString()));
    TModalForm::done(result);
}

bool TPlaceOrderFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a focus-out that moves between controls counts as leaving the edit; the event still
    // goes on to the base filter.
    if (watched == edtGMT && event->type() == QEvent::FocusOut
        && MovesFocusBetweenControls(*static_cast<QFocusEvent *>(event)))
        RunHandler(m_services.Errors, [this] { edtGMTExit(); });
    return TModalForm::eventFilter(watched, event);
}

QString TPlaceOrderFrm::ReadNetTime()
{
    const WorkProgress::Work work(m_services.Progress);
    // Step 0 announces the single Date-header request before the blocking read.
    m_services.Progress.Step(ReadingNetTimeText(0), Awaited::TimeServer);
    return m_services.DataNxt.GetNetTime(m_services.DataNxt.TimeSourceURL);
}

// Blocks while it reads, a few seconds: its requests must be timed to the server's second.
std::optional<PreciseNetTime> TPlaceOrderFrm::ReadPreciseNetTime()
{
    // An unchecked box gives the count-down no precise reading, so it falls back to the Date
    // header.
    if (!chkPreciseTime->isChecked())
        return std::nullopt;
    WorkProgress &progress = m_services.Progress;
    const WorkProgress::Work work(progress);
    // Reads with the trusted certificate and kPreciseNetTimeLimit; the callback updates the
    // progress step with each request's number.
    return ::ReadPreciseNetTime(m_services.DataNxt.TimeSourceURL, {}, m_services.DataNxt.TrustedCertificatePem,
                                kPreciseNetTimeLimit, [&progress](int request) {
                                    progress.Step(ReadingNetTimeText(request), Awaited::TimeServer);
                                });
}

TDateTime TPlaceOrderFrm::HeaderToGmt(const QString &header)
{
    // The header is turned into a date-time by the data module's GMT2BjDateTime.
    return m_services.DataNxt.GMT2BjDateTime(header);
}

QString TPlaceOrderFrm::TypedTime()
{
    // The masked text as typed, for example "12:05:30", with "_" where a digit is missing.
    return edtGMT->text();
}

void TPlaceOrderFrm::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TPlaceOrderFrm::AddJournalLine(const QString &line)
{
    Memo1->appendPlainText(line);
}

void TPlaceOrderFrm::ShowNow(const QString &caption)
{
    lblGMT->setText(caption);
}

void TPlaceOrderFrm::ShowSet(const QString &caption)
{
    lblRunGMT->setText(caption);
}

void TPlaceOrderFrm::ShowSecond(const QString &text)
{
    lblSecond->setText(text);
}

void TPlaceOrderFrm::RevealSecond()
{
    // Shows the label hidden at creation.
    lblSecond->show();
}

void TPlaceOrderFrm::RunTimer(std::chrono::milliseconds interval)
{
    // Stop is updated after every timer start or stop, since an active timer counts as an armed
    // count-down.
    Timer1->start(interval);
    UpdateStop();
}

void TPlaceOrderFrm::StopTimer()
{
    Timer1->stop();
    UpdateStop();
}

void TPlaceOrderFrm::DisableOk()
{
    cmdOk->setEnabled(false);
}

bool TPlaceOrderFrm::RunPlacements()
{
    // True only when the run returned counts.
    return RunOnce(RunKind::Timed).has_value();
}

bool TPlaceOrderFrm::PrepareFiring(std::chrono::nanoseconds moment)
{
    // The aim box is read when the firing is prepared, not when the count-down starts.
    return m_runner->PrepareTimed(FieldTexts(), assetid, *this, {moment, chkAimArrival->isChecked(), m_clocks});
}

bool TPlaceOrderFrm::CancelFiring()
{
    // The same cancel done uses, so both report whether an armed firing could still be stopped.
    return m_runner->GiveUpTimed();
}

QString TPlaceOrderFrm::TimesText()
{
    return edtTimes->text();
}

void TPlaceOrderFrm::HandOver()
{
    // Runs pending events, so Stop clicks and close requests arrive during a run; this is how done
    // can be called while the runner runs.
    QCoreApplication::processEvents();
}

bool TPlaceOrderFrm::AskChecked()
{
    // A checked box means an ask order.
    return chkOrder->isChecked();
}

void TPlaceOrderFrm::ShowStep(const QString &text)
{
    m_services.Progress.Step(text);
}

bool TPlaceOrderFrm::StopRequested()
{
    // True while Disarm runs, or once Stop has been noted by the progress seam.
    return m_disarming || m_services.Progress.StopRequested();
}
