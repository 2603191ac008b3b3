#pragma once
// MKS6 (kind 64): up to four straight lines over the source's prices, each from the value at the
// most recent bar stamped with its first time of day to the value at the most recent bar stamped
// with its second time, continued dotted to the right edge. It fills no output series.

#include <array>
#include <cstdint>
#include <span>

#include "indicators/kit/kitindicator.h"
#include "platform/filetime.h"
#include "platform/threadsafety.h"

namespace kh {

constexpr SYSTEMTIME MKS6Time(uint16_t hour, uint16_t minute)
{
    SYSTEMTIME t;
    t.wHour = hour;
    t.wMinute = minute;
    return t;
}

struct sMKS6Param {
    int32_t series = 3;
    SYSTEMTIME times[8] = {MKS6Time(8, 15),  MKS6Time(13, 15), MKS6Time(22, 45), MKS6Time(5, 15),
                           MKS6Time(22, 45), MKS6Time(7, 45),  MKS6Time(13, 15), MKS6Time(19, 15)};
    int32_t hourOffset[4] = {0, 0, 0, 0};
};
static_assert(sizeof(sMKS6Param) == 148);

struct sMKS6Appearance {
    sLineF lines[4] = {{0, 0, 0, 1.0f, 0xC80000}, {0, 0, 0, 1.0f, 0x0000C8}, {0, 0, 0, 1.0f, 0x4763FF}, {0, 0, 0, 1.0f, 0x00C800}};
};
static_assert(sizeof(sMKS6Appearance) == 80);

struct sMKS6Anchor {
    int bar = -1;
    float value = 0;
    FILETIME time = 0;
};
struct sMKS6Line {
    sMKS6Anchor first, second;
    bool Complete() const { return first.bar >= 0 && second.bar >= 0; }
};

// Scanning back from the last bar: the second anchor is the latest bar stamped with the second
// time (hour + offset, minute), the first the latest bar stamped with the first time before it.
std::array<sMKS6Line, 4> FindMKS6Anchors(std::span<const FILETIME> times, std::span<const float> values,
                                         const sMKS6Param& p);
// The line's value at x, through its anchors at x1 and x2 (x1 != x2).
inline float MKS6ValueAt(float x1, float p1, float x2, float p2, float x)
{
    return p1 + (p2 - p1) / (x2 - x1) * (x - x1);
}

class CMKS6 final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 64;
    static const sIndicatorDescriptor kDescriptor;

    explicit CMKS6(IChartHost& host);

    const sMKS6Param& Param() const { return m_param; }
    // A copy: the recalculation worker replaces them while the chart reads them.
    std::array<sMKS6Line, 4> Anchors() const;
    void GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits) override;
    // The earliest anchor of its complete lines, so the chart scrolls back to where they start;
    // with none, the present (it pulls nothing back).
    FILETIME GetLastTime() override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    QString GetValueText(int, int, int) const override { return {}; }
    COLORREF GetColor() const override { return COLORREF(-1); }

protected:
    QString MakeLabel() const override { return {}; }
    void Compute() override;

private:
    sMKS6Param m_param;
    sMKS6Appearance m_appearance;
    // A leaf, taken inside the buffer lock the chart holds while it paints and hit-tests.
    mutable kh::Mutex m_anchorLock;
    std::array<sMKS6Line, 4> m_anchors KH_GUARDED_BY(m_anchorLock);
};

} // namespace kh
