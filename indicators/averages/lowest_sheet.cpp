// The Lowest sheet: length and data series (584), the single line (585).

#include "indicators/averages/lowest.h"
#include "indicators/averages/lengthsheet.h"

KH_OBJECT_SHEET(kh::CLowest::kTypeId, (kh::averages::OpenLengthSheet<584, 585, kh::eWidth::F32>));
