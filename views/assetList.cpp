// The asset list: "Get Assetids" fills the asset grid sGrid.
#include "views/Unit_1.h"

void TForm1::btnAssetIdsClick() {}
