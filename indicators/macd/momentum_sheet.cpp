// The Momentum sheet: length and data series (528), the line (527).

#include "indicators/macd/momentum.h"
#include "indicators/macd/ratiosheet.h"

KH_OBJECT_SHEET(kh::CMomentum::kTypeId, (kh::macd::OpenRatioSheet<528, 527>));
