#pragma once
// Resource numbers of the quote windows: market watch, time and sales, portfolios and the
// traffic light. A window's own texts (column titles, header panel, captions) are labels of its
// menu's number (res::DialogText(menu, IDC_LABEL + n)).

#include <cstdint>

namespace kh::res {

inline constexpr uint32_t IDS_MARKET_WATCH = 190;
inline constexpr uint32_t IDR_MARKET_WATCH = 406;
inline constexpr uint32_t IDR_TIME_SALES = 451;
inline constexpr uint32_t IDD_TIME_SALES_SETTINGS = 452;
inline constexpr uint32_t IDR_PORTFOLIOS = 372;
inline constexpr uint32_t IDD_POSITION = 373;
inline constexpr uint32_t IDR_TRAFFIC_LIGHT = 572;
inline constexpr uint32_t IDD_TLIGHT_OBJECT = 583;
inline constexpr uint32_t IDD_TLIGHT_COLOR = 586;

// Labels of the windows, by n of IDC_LABEL + n.
enum : uint32_t {
    // time and sales
    kTsTime = 0, kTsLast, kTsVolume, kTsNoSymbol, kTsLastLabel, kTsVolLabel, kTsTitle,
    // portfolios: the eleven column titles first
    kPfColumns = 0, kPfCash = 11, kPfTotal, kPfBuy, kPfSellShort, kPfSellShortOnly, kPfCannotDelete,
    kPfDeletingCaption, kPfEmpty,
    // traffic light
    kTlAlias = 0, kTlValue, kTlChart,
};

} // namespace kh::res
