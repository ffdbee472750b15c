// The order books of the selected asset, order cancel, and which book had the focus last.
#include "views/Unit_1.h"

void TForm1::btnGetAskClick() {}

void TForm1::btnBidClick() {}

void TForm1::cmdCancelAskOrderClick() {}

void TForm1::cmdCancelBidOrderClick() {}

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
