// The order books of the selected asset, order cancel, and which book had the focus last.
#include "views/Unit_1.h"

#include "app/dataNext.h"
#include "app/workprogress.h"
#include "node/usermessages.h"
#include "node/error.h"
#include "node/httpclient.h"
#include "node/nodequery.h"
#include "node/redaction.h"
#include "node/requeststep.h"
#include "node/viewrules.h"
#include "widgets/memo.h"
#include "widgets/stringgrid.h"

#include <QLabel>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

// What tells the two books apart. The side number is also the record kind of QueryNxtObject.
struct TForm1::OrderBookSide
{
    TStringGrid *grid;
    qint32 &count;
    QString listRequest;
    const char *listMember;
    QString cancelRequest;
    QString name; // as the status line names the side
};

TForm1::OrderBookSide TForm1::BookSide(int side)
{
    switch (side) {
    case 2:
        return {sGridAsk, nAskCount, u"getAskOrderIds"_s, "askOrderIds", u"cancelAskOrder"_s, u"ask"_s};
    case 3:
        return {sGridBid, nBidCount, u"getBidOrderIds"_s, "bidOrderIds", u"cancelBidOrder"_s, u"bid"_s};
    }
    throw Exception(u"There is no order-book side %1"_s.arg(side));
}

void TForm1::btnGetAskClick()
{
    RefreshOrderBook(2);
    nLastAssetRow = sGrid->Row(); // only after a refresh that ended normally
}

void TForm1::btnBidClick()
{
    RefreshOrderBook(3);
    nLastAssetRow = sGrid->Row();
}

void TForm1::cmdCancelAskOrderClick()
{
    CancelOrder(2);
}

void TForm1::cmdCancelBidOrderClick()
{
    CancelOrder(3);
}

void TForm1::RefreshOrderBook(int side)
{
    const OrderBookSide book = BookSide(side);
    TDataNxt &data = DataNxt();
    if (data.IdHTTP1->Connected())
        data.IdHTTP1->Disconnect();
    lbl1->setText(QString());
    if (nLastAssetRow != sGrid->Row())
        ClearOrderBooks();
    const QString assetId = SelectedAssetId();

    // A filled quantity in the last listed row means the previous refresh completed: fetch the
    // list anew. An empty one means it stopped early: repeat the lookups over the ids in the grid.
    int rows = OrderBookRowsToRepeat(book.count, book.grid->Cells(3, book.count));
    if (rows < 1) {
        m_progress.Step(u"Fetching the %1 order ids"_s.arg(book.name));
        const QString url =
            NodeQuery(book.listRequest).add(u"asset"_s, assetId).addLiteral(u"&timestamp=0"_s).url(data.myHttp);
        // The connection was closed above; the list request closes nothing more.
        if (FetchIdList(url, LeftoverConnection::Keep, book.listMember, *book.grid, book.count))
            rows = book.count;
    }

    // A stopped refresh ends normally, its last row without a quantity: the next refresh of the
    // asset repeats the lookups over the ids in the grid.
    for (int row = 1; row <= rows && m_progress.NextRow(row, 1, rows); ++row) {
        QueryNxtObject(side, book.grid->Cells(0, row), [&](const JsonReply &order) {
            if (!order) {
                m_messages.ShowMessage(JsNotAssignedMessage());
                return;
            }
            OrderRow cells;
            if (!ReadRecord([&] { cells = ReadOrderRow(*order); }))
                return;
            book.grid->SetCells(1, row, cells.asset);
            book.grid->SetCells(2, row, cells.account);
            book.grid->SetCells(3, row, cells.quantity);
            book.grid->SetCells(4, row, cells.price);
        });
    }
}

void TForm1::ClearOrderBooks()
{
    sGridAsk->ClearRows(1, nAskCount);
    sGridBid->ClearRows(1, nBidCount);
    nBidCount = 0;
    nAskCount = 0;
}

void TForm1::CancelOrder(int side)
{
    const OrderBookSide book = BookSide(side);
    TDataNxt &data = DataNxt();
    if (data.IdHTTP1->Connected())
        data.IdHTTP1->Disconnect();
    const QString orderId = book.grid->Cells(0, book.grid->Row());
    m_progress.Step(u"Cancelling the %1 order"_s.arg(book.name));
    const QString url = NodeQuery(book.cancelRequest)
                            .add(u"secretPhrase"_s, data.SecretPhrase)
                            .add(u"order"_s, orderId)
                            .addLiteral(u"&fee=1&deadline=1440"_s)
                            .url(data.myHttp);
    // The request carries the phrase; Memo1 shows the URL with it masked. Only a reply that holds
    // the cancel's transaction is a success; any other object is shown as the node's refusal.
    const QString &phrase = data.SecretPhrase;
    RunRequestStep(*data.IdHTTP1, url, LeftoverConnection::Keep, [&](const QString &replyText) {
        Memo1->setPlainText(ShownText(MaskSecret(url, phrase)));
        const CheckedReply reply = CheckTransactionReply(replyText);
        KeepReply(reply);
        switch (reply.outcome) {
        case ReplyOutcome::GoodReply:
            m_messages.ShowMessage(u"cancel succeed !"_s);
            Memo1->setPlainText(ShownText(MaskSecret(replyText, phrase)));
            break;
        case ReplyOutcome::ErrorReply:
            m_messages.ShowMessage(ShownText(MaskSecret(replyText, phrase)));
            break;
        case ReplyOutcome::NoObject:
            m_messages.ShowMessage(JsNotAssignedMessage());
            break;
        }
    });
}

// sGridAsk, sgridTrade and sgridTransaction count as the ask side for the transfer dialog.
void TForm1::sGridAskEnter()
{
    bAskFocused = true;
}

void TForm1::sGridAskExit()
{
    bAskFocused = true;
}

void TForm1::sGridBidEnter()
{
    bAskFocused = false;
}

void TForm1::sGridBidExit()
{
    bAskFocused = false;
}
