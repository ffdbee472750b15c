// The placement run's routines as the node client object offers them.
#include "app/placementrun.h"

#include "node/nxtthread.h"

PlacementRoutines NxtThreadRoutines()
{
    return {&SetNodeURL, [](OrderSide side, const OrderArgs &order) {
                const auto place = side == OrderSide::Ask ? &PlaceAskOrder : &PlaceBidOrder;
                return place(nullptr, order.account, order.assetId, order.quantity, order.price, order.fee,
                             order.deadline);
            }};
}
