// The T3X sheet: T3's pages (581, 580).

#include "indicators/averages/t3sheet.h"
#include "indicators/averages/t3x.h"

KH_OBJECT_SHEET(kh::CT3X::kTypeId, kh::averages::OpenT3Sheet);
