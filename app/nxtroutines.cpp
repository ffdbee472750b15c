// The placement run's routines as the node client object offers them.
#include "app/placementrun.h"

#include "node/nxtthread.h"

using namespace Qt::StringLiterals;

PlacementRoutines NxtThreadRoutines()
{
    return {&SetNodeURL,
            [](OrderSide side, const OrderArgs &order) {
                const auto place = side == OrderSide::Ask ? &PlaceAskOrder : &PlaceBidOrder;
                return place(nullptr, order.account, order.assetId, order.quantity, order.price, order.fee,
                             order.deadline);
            },
            [] {
                // The routines keep no reason only when no phrase is set and nothing was sent.
                const QString reason = NodeLastError();
                return reason.isEmpty() ? u"No secret phrase is set: the order was not sent"_s : reason;
            },
            [](OrderSide side, const OrderArgs &order, const FiringPlan &plan) -> std::unique_ptr<TimedOrder> {
                const auto prepare = side == OrderSide::Ask ? &PrepareAskOrder : &PrepareBidOrder;
                TPreparedOrder prepared = prepare(nullptr, order.account, order.assetId, order.quantity, order.price,
                                                  order.fee, order.deadline);
                if (!prepared.HasRequest())
                    return nullptr; // no phrase: the run's own placement says so
                return FireAt(std::move(prepared), plan);
            }};
}
