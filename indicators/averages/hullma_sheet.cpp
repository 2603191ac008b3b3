// The HullMA sheet: length and data series (584), the single line (585).

#include "indicators/averages/hullma.h"
#include "indicators/averages/lengthsheet.h"

KH_OBJECT_SHEET(kh::CHullMA::kTypeId, (kh::averages::OpenLengthSheet<584, 585, kh::eWidth::F32>));
