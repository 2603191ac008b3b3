#pragma once
// How long the record of the older alert family is that trend lines and KPaint fibers carry in
// files of earlier versions (alerts/legacyalert.h reads it): here, below the indicators and the
// alerts, so a fiber passes the record over without the alerts' code.

#include <cstdint>

namespace kh::alerts {

inline constexpr int kLegacyOrderSinceVersion = 27;
inline constexpr int64_t kLegacyRecordSize = 11644;
inline constexpr int64_t kLegacyRecordSizeBefore27 = 10332;
// The size of a legacy record in a file of that version.
inline constexpr int64_t LegacyRecordSize(int version)
{
    return version >= kLegacyOrderSinceVersion ? kLegacyRecordSize : kLegacyRecordSizeBefore27;
}

} // namespace kh::alerts
