#pragma once

#include "app/datetime.h"
#include "app/firingthread.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataNxt;

enum class OrderSide { Ask, Bid };

// One order as the node client places it.
struct OrderArgs
{
    QString account;
    QString assetId;
    qint32 quantity = 0;
    qint32 price = 0;
    qint32 fee = 0;
    qint32 deadline = 0;
};

// The node client's placement routines: where the orders go, and one order. Place returns the
// node's reply text when the order was accepted, empty text otherwise; LastError then says why
// (none, or empty text: the run knows no reason). PlaceAt sends one order at a moment from a
// thread of its own (none: no order goes out so; or it gives none when it sends nothing).
struct PlacementRoutines
{
    std::function<void(const QString &nodeUrl)> SetNodeURL;
    std::function<QString(OrderSide side, const OrderArgs &order)> Place;
    std::function<QString()> LastError;
    std::function<std::unique_ptr<TimedOrder>(OrderSide side, const OrderArgs &order, const FiringPlan &plan)> PlaceAt;
};

// The routines of the node client object (nxtthread).
PlacementRoutines NxtThreadRoutines();

// The order fields of the place-order dialog as typed, in the order a run reads them.
struct PlacementFieldTexts
{
    QString quantity;
    QString fee;
    QString price;
    QString deadline;
    QString times;
};

// What a run needs of its dialog.
class PlacementRunHost
{
public:
    virtual ~PlacementRunHost() = default;
    virtual void HandOver() = 0;         // lets the window handle what is pending
    virtual bool AskChecked() = 0;       // chkOrder as it is now
    virtual void AddJournalLine(const QString &line) = 0;
    virtual void ShowStep(const QString & /*text*/) {} // what the run does now
    virtual bool StopRequested() { return false; }     // the user pressed Stop
};

// A run placed at once (OK), or timed: its first order may be on its way already (PrepareTimed).
enum class RunKind { AtOnce, Timed };

struct PlacementCounts
{
    qint32 succeeded = 0;
    qint32 failed = 0;
    qint32 times = 0;     // the placements the run was asked for
    bool cutOff = false;  // ended at the daily cut-off, without a summary
    bool stopped = false; // ended by the user before its last placement
    qint32 firstFailedNo = 0;   // the first failed placement's number, 0 when none failed
    QString firstFailureReason; // ... and why, as its journal line says (may be empty)
};

// The placement run: the order placed `times` times, price rising from the typed one and wrapping
// from 10 to 1, each accepted order and the run's totals in the log file, each failed order with
// its reason in the journal, no placement after 18:30 local time of the day the run began.
// Control goes to the window before every placement; a stop asked for by then ends the run
// there, with the journal line StoppedAfterLine and the summary of what was placed. A logged reply
// is one line, the secret phrase masked, cut at kLoggedReplyLimit characters.
class PlacementRunner final
{
public:
    PlacementRunner(TDataNxt &dataNxt, PlacementRoutines routines, std::function<TDateTime()> localNow);

    // Runs the placements. A run asked for while another one is handing control to the window is
    // refused: a journal line and no placement, and the result is none. Raises EConvertError for
    // a field that is not a whole number, before any placement. The log file is claimed before
    // the first placement; when it cannot be opened or a line cannot be written, the journal
    // gets the line that was not logged and StoppedRunLine, no further order is placed and the
    // EFileError is raised.
    //
    // A timed run whose first order was prepared takes that order, with the fields and the kind
    // read when it was prepared, and its reply once it is in; its firing's journal lines come
    // before the order's own. A run at once calls a prepared order back, and is refused when the
    // order has gone out already.
    std::optional<PlacementCounts> Run(const PlacementFieldTexts &fields, const QString &assetid,
                                       PlacementRunHost &host, RunKind kind = RunKind::AtOnce);

    // Sends the first order of the timed run to come at plan's moment from a thread of its own
    // (PlaceAt), its connection made now: the fields and the order kind are read now, the log file
    // claimed, the node set. True when it is on its way, or one was already. False, nothing done,
    // when the run would place no order now (a field that is not a whole number, times below 1, a
    // log that cannot be claimed, no phrase) or a run is under way: the run at the moment then
    // goes as it would have, and says why.
    bool PrepareTimed(const PlacementFieldTexts &fields, const QString &assetid, PlacementRunHost &host,
                      const FiringPlan &plan);
    // Calls a prepared first order back: true when none is left, false when it has gone out and
    // its run must follow.
    bool GiveUpTimed();
    // How the last timed run's first order went out, when a thread fired it.
    const std::optional<FiringReport> &LastFiring() const { return m_lastFiring; }

    bool Running() const { return m_running; }
    qint32 nPlaceNo = 0; // the 1-based ordinal of the current run's current placement

private:
    struct TimedRun
    {
        OrderArgs order;
        qint32 times = 0;
        std::unique_ptr<TimedOrder> first;
    };

    OrderArgs ReadOrder(const PlacementFieldTexts &fields, const QString &assetid, qint32 &times) const;
    // InsLog, and when it fails the journal's lines of it before the error goes on.
    void logLine(const QString &line, const PlacementCounts &counts, PlacementRunHost &host);

    TDataNxt &m_data;
    PlacementRoutines m_routines;
    std::function<TDateTime()> m_localNow;
    bool m_running = false;
    std::optional<TimedRun> m_timed; // a timed run's first order, prepared
    // Orders called back whose threads have not ended yet: kept until they have, so that calling
    // one back never waits for its thread.
    std::vector<std::unique_ptr<TimedOrder>> m_calledBack;
    std::optional<FiringReport> m_lastFiring;
};

// How long a logged reply may grow before it is cut.
inline constexpr qsizetype kLoggedReplyLimit = 4096;

// The journal line of a refused run.
QString RefusedRunLine();
// The log line of accepted order number placeNo: "N reply", the reply on one line, phrase masked.
QString AcceptedOrderLine(qint32 placeNo, const QString &reply, const QString &phrase);
// Why an order failed, as its journal line gives it: the node's "errorDescription" when it gave
// one, else the whole failure text, on one short line, phrase masked.
QString FailureReason(const QString &failure, const QString &phrase);
// The journal line of failed order number placeNo: "N failed: reason" (FailureReason).
QString FailedOrderLine(qint32 placeNo, const QString &failure, const QString &phrase);
// The journal line of a run the user stopped after `placed` of `times` placements.
QString StoppedAfterLine(qint32 placed, qint32 times);
// A run's outcome for the status line: "12 succeed trans 3 failed", then how it ended when it did
// not place every order, and the first failure's reason.
QString RunSummaryText(const PlacementCounts &counts);
// The journal line of a run that stopped because it could not log, with its counts so far.
QString StoppedRunLine(const QString &reason, const PlacementCounts &counts);
// The journal line of a line that could not be logged.
QString NotLoggedLine(const QString &line);

// Text without leading and trailing blanks and control characters.
QString TrimControls(const QString &text);
