// The asset exchange part of the ledger: orders entering the book, matching and cancellation.
#include "ledger.h"

#include <algorithm>

namespace testnode {

void Ledger::placeOrder(const Transaction &transaction, const OrderPlacement &placement, const Block &block)
{
    // An order for an asset that does not exist never enters the book; its reservation stays.
    if (!asset(placement.asset))
        return;
    const Order order{transaction.id, transaction.sender, placement.asset, placement.quantity, placement.price,
                      block.height};
    if (transaction.draft.subtype == subtype::askOrderPlacement)
        m_asks.add(order);
    else
        m_bids.add(order);
    matchOrders(placement.asset, block);
}

void Ledger::matchOrders(Id asset, const Block &block)
{
    for (;;) {
        const Order *ask = m_asks.best(asset);
        const Order *bid = m_bids.best(asset);
        if (!ask || !bid || ask->price > bid->price)
            return;
        const std::int64_t quantity = std::min(ask->quantity, bid->quantity);
        // The order that was in the book first sets the price.
        const std::int64_t price = isOlder(*ask, *bid) ? ask->price : bid->price;
        const std::int64_t amount = quantity * price;

        Account &seller = accountFor(ask->account);
        seller.balance += amount;
        seller.unconfirmedBalance += amount;
        addAssetBalance(seller.assetBalances, asset, -quantity);

        Account &buyer = accountFor(bid->account);
        addAssetBalance(buyer.assetBalances, asset, quantity);
        addAssetBalance(buyer.unconfirmedAssetBalances, asset, quantity);
        buyer.balance -= amount;
        buyer.unconfirmedBalance += quantity * (bid->price - price); // the bid reserved its own price

        m_trades[asset].push_back(Trade{block.id, block.timestamp, ask->id, bid->id, quantity, price});
        ++m_tradeCount;
        const Id askId = ask->id;
        const Id bidId = bid->id;
        m_asks.reduce(askId, quantity);
        m_bids.reduce(bidId, quantity);
    }
}

void Ledger::cancelOrder(const Transaction &transaction, const OrderCancellation &cancellation)
{
    const bool ask = transaction.draft.subtype == subtype::askOrderCancellation;
    OrderBook &book = ask ? m_asks : m_bids;
    const Order *order = book.find(cancellation.order);
    if (!order || order->account != transaction.sender)
        return;
    Account &owner = accountFor(order->account);
    if (ask)
        addAssetBalance(owner.unconfirmedAssetBalances, order->asset, order->quantity);
    else
        owner.unconfirmedBalance += order->quantity * order->price;
    book.remove(order->id);
}

} // namespace testnode
