// "Help": the text shuffle of the marked lines of a memo.
#include "views/Unit_1.h"

void TForm1::ToolButton12Click() {}
