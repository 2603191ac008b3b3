// The TSF sheet: length and data series (512), the single line (513).

#include "indicators/averages/tsf.h"
#include "indicators/averages/lengthsheet.h"

KH_OBJECT_SHEET(kh::CTSF::kTypeId, (kh::averages::OpenLengthSheet<512, 513, kh::eWidth::I32>));
