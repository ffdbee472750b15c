// The transactions of the account in sgridTransaction.
#include "views/Unit_1.h"

void TForm1::cmdTransClick() {}
