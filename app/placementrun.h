#pragma once

#include "app/datetime.h"

#include <QString>

#include <functional>
#include <optional>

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
// (none, or empty text: the run knows no reason).
struct PlacementRoutines
{
    std::function<void(const QString &nodeUrl)> SetNodeURL;
    std::function<QString(OrderSide side, const OrderArgs &order)> Place;
    std::function<QString()> LastError;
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
    std::optional<PlacementCounts> Run(const PlacementFieldTexts &fields, const QString &assetid,
                                       PlacementRunHost &host);

    bool Running() const { return m_running; }
    qint32 nPlaceNo = 0; // the 1-based ordinal of the current run's current placement

private:
    // InsLog, and when it fails the journal's lines of it before the error goes on.
    void logLine(const QString &line, const PlacementCounts &counts, PlacementRunHost &host);

    TDataNxt &m_data;
    PlacementRoutines m_routines;
    std::function<TDateTime()> m_localNow;
    bool m_running = false;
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
