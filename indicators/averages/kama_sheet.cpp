// The KAMA sheet: length and data series (564), the single line (563).

#include "indicators/averages/kama.h"
#include "indicators/averages/lengthsheet.h"

KH_OBJECT_SHEET(kh::CKAMA::kTypeId, (kh::averages::OpenLengthSheet<564, 563, kh::eWidth::F32>));
