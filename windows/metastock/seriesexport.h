#pragma once
// What the MetaStock export takes of a chart's main series: its name, period letter and bars as
// MBF records (CBaseData::GetDailyRecord / GetIntradayRecord).

#include "windows/metastock/metastock.h"

namespace kh {

class CChartObject;

namespace metastock {

// False when the object is not a main series or its period is not exported.
bool CollectSeries(const CChartObject& object, sSeriesExport& out);

} // namespace metastock

} // namespace kh
