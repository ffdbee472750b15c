// The transactions of the account in sgridTransaction, with the bidcost total of the bid-order
// placements fetched by the click.
#include "views/Unit_1.h"

#include "app/dataNext.h"
#include "app/workprogress.h"
#include "node/usermessages.h"
#include "node/nodequery.h"
#include "node/requeststep.h"
#include "node/transactionrow.h"
#include "node/viewrules.h"
#include "widgets/stringgrid.h"

#include <QLabel>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

void TForm1::cmdTransClick()
{
    TDataNxt &data = DataNxt();
    BidcostTotal bidcost;
    // A list of fewer than 5 ids is taken for an incomplete one and fetched again.
    if (nTransCount < 5) {
        m_progress.Step(u"Fetching the transaction ids"_s);
        const QString url = NodeQuery(u"getAccountTransactionIds"_s)
                                .add(u"account"_s, data.Account)
                                .addLiteral(u"&timestamp=0"_s)
                                .url(data.myHttp);
        if (FetchIdList(url, LeftoverConnectionFor(u"getAccountTransactionIds"_s), "transactionIds",
                        *sgridTransaction, nTransCount))
            ShowListLength(nTransCount);
    }

    const int selected = sgridTransaction->Row();
    const int first = LookupStartRow(selected, sgridTransaction->Cells(0, selected),
                                     sgridTransaction->Cells(1, selected), data.nMin);
    const int last = LookupLastRow(nTransCount, data.nMax);
    // A stopped list still shows the bidcost of the rows it fetched.
    for (int row = first; row <= last && m_progress.NextRow(row, first, last); ++row) {
        // lbl1 shows the row in progress at once, as the loop blocks the window.
        lbl1->setText(QString::number(row));
        lbl1->repaint();
        QueryNxtTransaction(1, sgridTransaction->Cells(0, row), [&](const JsonReply &transaction) {
            if (!transaction) {
                m_messages.ShowMessage(JsNotAssignedMessage());
                return;
            }
            TransactionRow cells;
            if (!ReadRecord([&] { cells = ReadTransactionRow(*transaction); }))
                return;
            for (int col = 1; col < int(cells.cells.size()); ++col) {
                if (cells.cells[size_t(col)])
                    sgridTransaction->SetCells(col, row, *cells.cells[size_t(col)]);
            }
            sgridTransaction->RepaintRow(row);
            if (cells.bidQuantity && cells.bidPrice)
                bidcost.Add(*cells.bidQuantity, *cells.bidPrice); // leaving 32 bits ends the command
        });
    }
    lbl1->setText(lbl1->text() + u" bidcost:="_s + QString::number(bidcost.Total()));
}
