// The trades of the selected asset in sgridTrade.
#include "views/Unit_1.h"

void TForm1::cmdTradeClick() {}
