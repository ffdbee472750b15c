// The trades of the selected asset in sgridTrade, the node's reply in Memo1, and with
// chkTradeAccount ticked the bidding and asking accounts of each trade.
#include "views/Unit_1.h"

#include "app/dataNext.h"
#include "app/workprogress.h"
#include "node/usermessages.h"
#include "node/httpclient.h"
#include "node/nodequery.h"
#include "node/redaction.h"
#include "node/requeststep.h"
#include "node/viewrules.h"
#include "widgets/memo.h"
#include "widgets/stringgrid.h"

#include <QCheckBox>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace Qt::StringLiterals;

void TForm1::cmdTradeClick()
{
    TDataNxt &data = DataNxt();
    const QString url = NodeQuery(u"getTrades"_s).add(u"asset"_s, SelectedAssetId()).url(data.myHttp);
    bool listed = false;
    bool withAccounts = false;
    m_progress.Step(u"Fetching the trades"_s);
    RunRequestStep(*data.IdHTTP1, url, LeftoverConnectionFor(u"getTrades"_s), [&](const QString &replyText) {
        Memo1->setPlainText(ShownText(MaskSecret(replyText, data.SecretPhrase)));
        const CheckedReply reply = CheckReply(replyText);
        KeepReply(reply);
        if (reply.outcome == ReplyOutcome::NoObject) {
            m_messages.ShowMessage(JsNotAssignedMessage());
            return;
        }
        if (reply.outcome == ReplyOutcome::ErrorReply) {
            Memo1->setPlainText(ShownText(RedactSecrets(url)));
            m_messages.ShowMessage(MaskSecret(replyText, data.SecretPhrase));
            return;
        }
        // Every trade is read before the first cell is written, so a list of unexpected form
        // changes nothing.
        QList<TradeRow> trades = ReadTradeRows(*reply.object);
        const int count = int(trades.size());
        sgridTrade->EnsureRowCount(RowsForIdList(count));
        withAccounts = chkTradeAccount->isChecked();
        for (int row = 1; row <= count; ++row) {
            const TradeRow &trade = trades[row - 1];
            const QString cells[] = {trade.timestamp, trade.price, trade.quantity, trade.bidOrderId, trade.askOrderId};
            for (int col = 0; col < 5; ++col)
                sgridTrade->SetCells(col, row, cells[col]);
            // Without the lookups no account belongs here: an earlier trade's would stand beside this one.
            if (!withAccounts) {
                sgridTrade->SetCells(5, row, QString());
                sgridTrade->SetCells(6, row, QString());
            }
            sgridTrade->RepaintRow(row);
        }
        // The row after the list, and every row the previous list filled past this one, is emptied.
        sgridTrade->ClearRows(count + 1, std::max(count + 1, int(m_loadedTrades.size())));
        m_loadedTrades = std::move(trades);
        listed = true;
    });
    if (!listed)
        return;
    // Also when an account lookup fails the list itself is loaded.
    RunWithFinally(
        [this, withAccounts] {
            if (withAccounts)
                ListTradeAccounts();
        },
        [this] { emit tradesLoaded(); });
}

// Each trade's order ids are the ids of the transactions that placed the orders: their senders
// are the bidding and the asking account. The ids come from the grid's own cells. A stop comes
// between rows, so a row has both its accounts looked up or neither.
void TForm1::ListTradeAccounts()
{
    const int count = int(m_loadedTrades.size());
    for (int row = 1; row <= count && m_progress.NextRow(row, 1, count); ++row) {
        for (const int col : {5, 6}) {
            if (col == 6)
                m_progress.Step(LookingUpRowText(row, count)); // the wait counts from this request
            QueryNxtTransaction(1, sgridTrade->Cells(col - 2, row), [&](const JsonReply &transaction) {
                if (!transaction)
                    return; // the cell keeps its text, and no message
                QString sender;
                if (!ReadRecord([&] { sender = MemberAsString(*transaction, "sender"); }))
                    return;
                sgridTrade->SetCells(col, row, sender);
                TradeRow &trade = m_loadedTrades[row - 1];
                (col == 5 ? trade.bidAccount : trade.askAccount) = sender;
                sgridTrade->RepaintRow(row);
            });
        }
    }
}
