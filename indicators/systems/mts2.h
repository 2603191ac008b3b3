#pragma once
// MTS: 2: Moving Averages (kind 10001): four simple averages over the price with buy and sell
// signals where they cross, and a box describing the rightmost signal in view. No sheet.

#include <cstdint>
#include <span>
#include <vector>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sMTS2Param {
    int32_t series = 0;  // set by the source setting
    int32_t length[4] = {74, 111, 91, 97};
};
static_assert(sizeof(sMTS2Param) == 20);

struct sMTS2Appearance {
    int32_t reserved = 1;  // not read
    sLineI lines[4] = {{1, 0xF0F0F0, 0, 1, 0xFF00FF},
                       {1, 0xF0F0F0, 0, 1, 0x00DC00},
                       {1, 0xF0F0F0, 0, 1, 0xDC0000},
                       {1, 0xF0F0F0, 0, 1, 0x0000DC}};
    COLORREF buy = 0xDC0000;
    COLORREF sell = 0x0000DC;
};
static_assert(sizeof(sMTS2Appearance) == 92);

struct sMTS2Signal {
    int bar = 0;
    bool buy = false;
};

// The signals of bars first..last (from bar 1): a buy where MA 1 rises through MA 2 with MA 3
// above MA 4, or MA 3 through MA 4 with MA 1 above MA 2; a sell the mirror; buys and sells
// alternate, the first may be either.
std::vector<sMTS2Signal> MTS2Signals(std::span<const float> ma1, std::span<const float> ma2, std::span<const float> ma3,
                                     std::span<const float> ma4, int first, int last);

class CMTS2MA final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 10001;
    static const sIndicatorDescriptor kDescriptor;

    explicit CMTS2MA(IChartHost& host);

    const sMTS2Param& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override KH_REQUIRES(BufferLock());
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int, int, int) const override { return {}; }
    COLORREF GetColor() const override { return COLORREF(-1); }

protected:
    QString MakeLabel() const override;
    void Compute() override;

private:
    sMTS2Param m_param;
    sMTS2Appearance m_appearance;
};

} // namespace kh
