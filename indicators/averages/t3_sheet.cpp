// The T3 sheet (581, 580).

#include "indicators/averages/t3.h"
#include "indicators/averages/t3sheet.h"

KH_OBJECT_SHEET(kh::CT3::kTypeId, kh::averages::OpenT3Sheet);
