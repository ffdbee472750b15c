#include "dialogs/placeorder.h"

using namespace Qt::StringLiterals;

TPlaceOrderFrm::TPlaceOrderFrm(const TFormServices &services, QWidget *parent)
    : TModalForm(services, u"PlaceOrderFrm"_s, u"Place an ask order or a  bid order"_s, QSize(551, 369), parent)
{
}
