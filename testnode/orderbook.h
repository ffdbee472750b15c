#pragma once

#include "nxtcrypto.h"

#include <cstdint>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace testnode {

struct Order
{
    Id id = 0;
    Id account = 0;
    Id asset = 0;
    std::int64_t quantity = 0; // remaining
    std::int64_t price = 0;    // cents per unit
    std::int32_t height = 0;   // of the block that put it in the book
};

// True when a came into the book before b: lower height, then lower id read as signed.
bool isOlder(const Order &a, const Order &b);

// The open orders of one side. Book order: the best price first (lowest ask, highest bid),
// then the older order first.
class OrderBook
{
public:
    enum class Side { Ask, Bid };
    explicit OrderBook(Side side) : m_side(side) {}

    void add(const Order &order);
    void remove(Id orderId);
    void reduce(Id orderId, std::int64_t quantity); // removes the order when nothing is left

    const Order *find(Id orderId) const;
    const Order *best(Id asset) const;
    std::vector<Id> idsOf(Id asset) const; // in book order
    std::vector<Id> allIds() const;
    std::size_t size() const { return m_orders.size(); }

private:
    using Key = std::tuple<std::int64_t, std::int32_t, std::int64_t>; // price key, height, signed id
    Key keyOf(const Order &order) const;

    Side m_side;
    std::unordered_map<Id, Order> m_orders;
    std::unordered_map<Id, std::set<Key>> m_byAsset;
};

} // namespace testnode
