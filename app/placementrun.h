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
// node's reply text when the order was accepted, empty text otherwise.
struct PlacementRoutines
{
    std::function<void(const QString &nodeUrl)> SetNodeURL;
    std::function<QString(OrderSide side, const OrderArgs &order)> Place;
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
};

struct PlacementCounts
{
    qint32 succeeded = 0;
    qint32 failed = 0;
    bool cutOff = false; // ended at the daily cut-off, without a summary
};

// The placement run: the order placed `times` times, price rising from the typed one and wrapping
// from 10 to 1, each accepted order and the run's totals in the log file, no placement after
// 18:30 local time of the day the run began. Control goes to the window before every placement.
class PlacementRunner final
{
public:
    PlacementRunner(TDataNxt &dataNxt, PlacementRoutines routines, std::function<TDateTime()> localNow);

    // Runs the placements. A run asked for while another one is handing control to the window is
    // refused: a journal line and no placement, and the result is none. Raises EConvertError for
    // a field that is not a whole number, before any placement.
    std::optional<PlacementCounts> Run(const PlacementFieldTexts &fields, const QString &assetid,
                                       PlacementRunHost &host);

    bool Running() const { return m_running; }
    qint32 nPlaceNo = 0; // the 1-based ordinal of the current run's current placement

private:
    TDataNxt &m_data;
    PlacementRoutines m_routines;
    std::function<TDateTime()> m_localNow;
    bool m_running = false;
};

// The journal line of a refused run.
QString RefusedRunLine();

// Text without leading and trailing blanks and control characters.
QString TrimControls(const QString &text);
