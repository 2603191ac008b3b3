// The Highest sheet: length and data series (584), the single line (585).

#include "indicators/averages/highest.h"
#include "indicators/averages/lengthsheet.h"

KH_OBJECT_SHEET(kh::CHighest::kTypeId, (kh::averages::OpenLengthSheet<584, 585, kh::eWidth::F32>));
