/*
 * Holds the open orders of one side of the exchange. Each order is stored once by id and also
 * indexed per asset in a sorted set of keys, so the best order for an asset is the first key of
 * its set. add, remove and reduce keep the two maps in step, and the lookups read them.
 */
#include "orderbook.h"

namespace testnode {

bool isOlder(const Order &a, const Order &b)
{
    // The id is cast to signed, so ids at or above 2^63 sort before small ones, the same as in
    // keyOf.
    return std::make_tuple(a.height, std::int64_t(a.id)) < std::make_tuple(b.height, std::int64_t(b.id));
}

OrderBook::Key OrderBook::keyOf(const Order &order) const
{
    // Bids sort by descending price: negate it so that one ascending set serves both sides.
    return {m_side == Side::Ask ? order.price : -order.price, order.height, std::int64_t(order.id)};
}

void OrderBook::add(const Order &order)
{
    m_orders[order.id] = order;
    m_byAsset[order.asset].insert(keyOf(order));
}

void OrderBook::remove(Id orderId)
{
    const auto found = m_orders.find(orderId);
    if (found == m_orders.end())
        return;
    const auto assetOrders = m_byAsset.find(found->second.asset);
    // The key is rebuilt from the stored order, so price, height and id must not have changed
    // since add; reduce changes only quantity, which is not part of the key.
    assetOrders->second.erase(keyOf(found->second));
    // Dropping empty sets keeps m_byAsset limited to assets that have open orders.
    if (assetOrders->second.empty())
        m_byAsset.erase(assetOrders);
    m_orders.erase(found);
}

void OrderBook::reduce(Id orderId, std::int64_t quantity)
{
    const auto found = m_orders.find(orderId);
    if (found == m_orders.end())
        return;
    found->second.quantity -= quantity;
    // Taking more than remains also removes the order: 5 left, reduce by 7, gives -2 and the order
    // is removed.
    if (found->second.quantity <= 0)
        remove(orderId);
}

const Order *OrderBook::find(Id orderId) const
{
    const auto found = m_orders.find(orderId);
    return found == m_orders.end() ? nullptr : &found->second;
}

const Order *OrderBook::best(Id asset) const
{
    const auto assetOrders = m_byAsset.find(asset);
    if (assetOrders == m_byAsset.end() || assetOrders->second.empty())
        return nullptr;
    // The first key is the best order: the lowest price for asks, and the highest price for bids
    // because their price is negated.
    return find(Id(std::get<2>(*assetOrders->second.begin())));
}

std::vector<Id> OrderBook::idsOf(Id asset) const
{
    std::vector<Id> ids;
    const auto assetOrders = m_byAsset.find(asset);
    if (assetOrders == m_byAsset.end())
        return ids;
    ids.reserve(assetOrders->second.size());
    for (const Key &key : assetOrders->second)
        ids.push_back(Id(std::get<2>(key)));
    return ids;
}

std::vector<Id> OrderBook::allIds() const
{
    std::vector<Id> ids;
    ids.reserve(m_orders.size());
    // Iteration over the unordered map gives ids in no particular order, unlike idsOf.
    for (const auto &entry : m_orders)
        ids.push_back(entry.first);
    return ids;
}

} // namespace testnode
