/*
 * Runs a placement: a count of orders placed one after another on the node, each at the next
 * price, counting accepted and failed ones. Accepted orders and the closing summary go to the log
 * file, while refusals, failures, stops and firing notes go to the host's journal. A timed run is
 * first set up by PrepareTimed, whose first order fires from its own thread, and Run later takes
 * that order's reply as order 1. GiveUpTimed calls such an order back, and Run refuses to start
 * while another run is in progress or while an at-once run meets a timed order already sent.
 */
#include "app/placementrun.h"

#include "app/dataNext.h"
#include "app/settingCommit.h"
#include "app/workprogress.h"
#include "node/error.h"
#include "node/jsonreply.h"
#include "node/redaction.h"
#include "node/usermessages.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kTopPrice = 10;

// 18:30 of the local day at which the run began.
TDateTime CutOffOf(TDateTime runStart)
{
    // Keeps the date of runStart: a run begun at 19:00 still places its first order, then ends on
    // the cut-off check.
    DateTimeParts parts = DecodeDateTime(runStart);
    parts.hour = 18;
    parts.minute = 30;
    parts.second = 0;
    parts.millisecond = 0;
    return EncodeDateTime(parts);
}

} // namespace

QString RefusedRunLine()
{
    return u"run refused: another run is in progress"_s;
}

// The reply is masked of the secret phrase before it reaches the log.
QString AcceptedOrderLine(qint32 placeNo, const QString &reply, const QString &phrase)
{
    return QString::number(placeNo) + u' ' + OneLineText(MaskSecret(reply, phrase), kLoggedReplyLimit);
}

QString FailureReason(const QString &failure, const QString &phrase)
{
    constexpr qsizetype kReasonLimit = 300; // a journal line, not a record of the reply
    // An empty description falls back to the failure text itself; an empty result gives no reason
    // at all.
    const QString description = ErrorDescriptionOf(failure);
    const QString reason = description.isEmpty() ? failure : description;
    return reason.isEmpty() ? QString() : OneLineText(MaskSecret(reason, phrase), kReasonLimit);
}

QString FailedOrderLine(qint32 placeNo, const QString &failure, const QString &phrase)
{
    const QString reason = FailureReason(failure, phrase);
    const QString line = QString::number(placeNo) + u" failed"_s;
    return reason.isEmpty() ? line : line + u": "_s + reason;
}

QString StoppedAfterLine(qint32 placed, qint32 times)
{
    return u"stopped after %1 of %2"_s.arg(placed).arg(times);
}

// For example, 3 succeeded and 1 failed, stopped out of 10, reads "3 succeed trans 1 failed,
// stopped after 4 of 10".
QString RunSummaryText(const PlacementCounts &counts)
{
    const qint32 placed = counts.succeeded + counts.failed;
    QString text = QString::number(counts.succeeded) + u" succeed trans "_s + QString::number(counts.failed)
                   + u" failed"_s;
    if (counts.stopped)
        text += u", "_s + StoppedAfterLine(placed, counts.times);
    else if (counts.cutOff)
        text += u", ended at 18:30 after %1 of %2"_s.arg(placed).arg(counts.times);
    if (counts.firstFailedNo > 0) {
        text += u"; first failure, order %1: "_s.arg(counts.firstFailedNo);
        text += counts.firstFailureReason.isEmpty() ? u"no reason given"_s : counts.firstFailureReason;
    }
    return text;
}

QString StoppedRunLine(const QString &reason, const PlacementCounts &counts)
{
    return u"run stopped: "_s + reason + u" ("_s + QString::number(counts.succeeded) + u" succeed, "_s
           + QString::number(counts.failed) + u" failed)"_s;
}

QString NotLoggedLine(const QString &line)
{
    return u"not logged: "_s + line;
}

QString TrimControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Characters up to and including the blank are stripped at both ends, so a reply of only
    // "\r\n" trims to empty and counts as a failure.
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

PlacementRunner::PlacementRunner(TDataNxt &dataNxt, PlacementRoutines routines,
                                 std::function<TDateTime()> localNow)
    : m_data(dataNxt), m_routines(std::move(routines)), m_localNow(std::move(localNow))
{
}

// A field that does not convert raises; PrepareTimed turns an EConvertError into false, while Run
// lets it out.
OrderArgs PlacementRunner::ReadOrder(const PlacementFieldTexts &fields, const QString &assetid, qint32 &times) const
{
    OrderArgs order;
    order.account = m_data.Account;
    order.assetId = assetid;
    order.quantity = StrToInt(fields.quantity);
    order.fee = StrToInt(fields.fee);
    order.price = StrToInt(fields.price);
    order.deadline = StrToInt(fields.deadline);
    times = StrToInt(fields.times);
    return order;
}

bool PlacementRunner::PrepareTimed(const PlacementFieldTexts &fields, const QString &assetid,
                                   PlacementRunHost &host, const FiringPlan &plan)
{
    // A timed run already prepared stays as it is, and the new fields are not read.
    if (m_timed)
        return true;
    if (m_running || !m_routines.PlaceAt)
        return false;
    TimedRun timed;
    try {
        timed.order = ReadOrder(fields, assetid, timed.times);
        if (timed.times < 1)
            return false;
        m_data.ClaimLog();
    } catch (const EConvertError &) {
        return false;
    } catch (const EFileError &) {
        return false;
    }
    m_routines.SetNodeURL(m_data.NxtNode);
    const OrderSide side = host.AskChecked() ? OrderSide::Ask : OrderSide::Bid;
    // PlaceAt gives null when there is no secret phrase; only a fired order is kept as the timed
    // run.
    timed.first = m_routines.PlaceAt(side, timed.order, plan);
    if (!timed.first)
        return false;
    m_timed = std::move(timed);
    return true;
}

bool PlacementRunner::GiveUpTimed()
{
    // Called-back orders are kept until their threads finish, so freeing them never waits on the
    // placing thread.
    m_calledBack.erase(std::remove_if(m_calledBack.begin(), m_calledBack.end(),
                                      [](const std::unique_ptr<TimedOrder> &order) { return order->Finished(); }),
                       m_calledBack.end());
    if (!m_timed)
        return true;
    // Cancel fails once the order has gone out: the timed run then stays for Run to take its
    // reply.
    if (!m_timed->first->Cancel())
        return false;
    m_calledBack.push_back(std::move(m_timed->first));
    m_timed.reset();
    return true;
}

std::optional<PlacementCounts> PlacementRunner::Run(const PlacementFieldTexts &fields, const QString &assetid,
                                                     PlacementRunHost &host, RunKind kind)
{
    // A second run inside the first would interleave its orders and numbers with the first's; so
    // would a run at once beside a timed run's first order on its way.
    if (m_running || (kind == RunKind::AtOnce && !GiveUpTimed())) {
        host.AddJournalLine(RefusedRunLine());
        return std::nullopt;
    }
    // m_running goes back to false on every exit, including the log errors rethrown below.
    const QScopedValueRollback running(m_running, true);

    PlacementCounts counts;
    const TDateTime cutOff = CutOffOf(m_localNow());
    // Taking the timed run out leaves m_timed empty, so a new PrepareTimed can set up another
    // while this one runs.
    std::optional<TimedRun> timed = std::exchange(m_timed, std::nullopt);
    m_lastFiring.reset();
    qint32 times = 0;
    OrderArgs order = timed ? timed->order : ReadOrder(fields, assetid, times);
    if (timed)
        times = timed->times;
    counts.times = times;

    // An order the node accepts must have its line: a run that cannot log places none.
    try {
        m_data.ClaimLog();
    } catch (const EFileError &e) {
        host.AddJournalLine(StoppedRunLine(e.message(), counts));
        throw;
    }
    m_routines.SetNodeURL(m_data.NxtNode);
    for (nPlaceNo = 1; nPlaceNo <= times; ++nPlaceNo) {
        host.HandOver();
        // A Stop pressed while the previous order waited on the node, or just now. A timed run's
        // first order has gone out already: its reply is taken and logged whatever was pressed.
        if (!timed && host.StopRequested()) {
            counts.stopped = true;
            host.AddJournalLine(StoppedAfterLine(counts.succeeded + counts.failed, times));
            break;
        }
        host.ShowStep(PlacingOrderText(nPlaceNo, times));
        QString reply;
        if (timed) {
            // Reply waits for the firing thread and may be taken once; the reset makes later
            // orders go through Place.
            reply = timed->first->Reply();
            m_lastFiring = timed->first->Report();
            timed.reset();
            for (const QString &line : FiringJournalLines(nPlaceNo, *m_lastFiring))
                host.AddJournalLine(line);
        } else {
            const OrderSide side = host.AskChecked() ? OrderSide::Ask : OrderSide::Bid;
            reply = m_routines.Place(side, order);
        }
        if (!TrimControls(reply).isEmpty()) {
            ++counts.succeeded;
            logLine(AcceptedOrderLine(nPlaceNo, reply, m_data.SecretPhrase), counts, host);
        } else {
            ++counts.failed;
            // Without a LastError routine the failure is empty, and the journal line is just "N
            // failed".
            const QString failure = m_routines.LastError ? m_routines.LastError() : QString();
            // Only the first failure's number and reason are kept for the summary.
            if (counts.firstFailedNo == 0) {
                counts.firstFailedNo = nPlaceNo;
                counts.firstFailureReason = FailureReason(failure, m_data.SecretPhrase);
            }
            host.AddJournalLine(FailedOrderLine(nPlaceNo, failure, m_data.SecretPhrase));
        }
        // Compared before adding, so the highest price cannot overflow.
        if (order.price >= kTopPrice) {
            // Price 9 becomes 10, and price 10 (or any price above it) goes back to 1, with a
            // tally line in the journal.
            order.price = 1;
            host.AddJournalLine(u"succeed="_s + QString::number(counts.succeeded) + u" failed "_s
                                + QString::number(counts.failed));
        } else {
            ++order.price;
        }
        // Checked after each order; a cut-off run returns at once and writes no summary line to
        // the log.
        if (m_localNow() > cutOff) {
            counts.cutOff = true;
            return counts;
        }
        if (nPlaceNo == times)
            break; // the last ordinal: counting on would overflow at the highest count
    }
    // Reached after the last order or a Stop: the summary with the time goes to the log file.
    logLine(DateTimeToText(m_localNow()) + u' ' + QString::number(counts.succeeded) + u" succeed trans "_s
                + QString::number(counts.failed) + u" failed"_s,
            counts, host);
    return counts;
}

void PlacementRunner::logLine(const QString &line, const PlacementCounts &counts, PlacementRunHost &host)
{
    try {
        m_data.InsLog(line);
    } catch (const EFileError &e) {
        // The line that could not be logged is kept in the journal before the rethrow ends the
        // run.
        host.AddJournalLine(NotLoggedLine(line));
        host.AddJournalLine(StoppedRunLine(e.message(), counts));
        throw;
    }
}
