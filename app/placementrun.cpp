#include "app/placementrun.h"

#include "app/dataNext.h"
#include "app/settingCommit.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 kTopPrice = 10;

// 18:30 of the local day at which the run began.
TDateTime CutOffOf(TDateTime runStart)
{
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

QString TrimControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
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

std::optional<PlacementCounts> PlacementRunner::Run(const PlacementFieldTexts &fields, const QString &assetid,
                                                     PlacementRunHost &host)
{
    // A second run inside the first would interleave its orders and numbers with the first's.
    if (m_running) {
        host.AddJournalLine(RefusedRunLine());
        return std::nullopt;
    }
    const QScopedValueRollback running(m_running, true);

    PlacementCounts counts;
    const TDateTime cutOff = CutOffOf(m_localNow());
    OrderArgs order;
    order.account = m_data.Account;
    order.assetId = assetid;
    order.quantity = StrToInt(fields.quantity);
    order.fee = StrToInt(fields.fee);
    order.price = StrToInt(fields.price);
    order.deadline = StrToInt(fields.deadline);
    const qint32 times = StrToInt(fields.times);

    m_routines.SetNodeURL(m_data.NxtNode);
    for (nPlaceNo = 1; nPlaceNo <= times; ++nPlaceNo) {
        host.HandOver();
        const OrderSide side = host.AskChecked() ? OrderSide::Ask : OrderSide::Bid;
        const QString reply = m_routines.Place(side, order);
        if (!TrimControls(reply).isEmpty()) {
            ++counts.succeeded;
            m_data.InsLog(QString::number(nPlaceNo) + u' ' + reply);
        } else {
            ++counts.failed;
        }
        // Compared before adding, so the highest price cannot overflow.
        if (order.price >= kTopPrice) {
            order.price = 1;
            host.AddJournalLine(u"succeed="_s + QString::number(counts.succeeded) + u" failed "_s
                                + QString::number(counts.failed));
        } else {
            ++order.price;
        }
        if (m_localNow() > cutOff) {
            counts.cutOff = true;
            return counts;
        }
        if (nPlaceNo == times)
            break; // the last ordinal: counting on would overflow at the highest count
    }
    m_data.InsLog(DateTimeToText(m_localNow()) + u' ' + QString::number(counts.succeeded) + u" succeed trans "_s
                  + QString::number(counts.failed) + u" failed"_s);
    return counts;
}
