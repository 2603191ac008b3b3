// The ROC sheet: length and data series (520), the line (519).

#include "indicators/macd/roc.h"
#include "indicators/macd/ratiosheet.h"

KH_OBJECT_SHEET(kh::CROC::kTypeId, (kh::macd::OpenRatioSheet<520, 519>));
