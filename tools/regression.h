#pragma once
// Regression lines (tool kind 16): over the bars between two anchors, a least-squares line
// through the host series' closes with a channel above and below it at the largest deviation
// times a width factor. Anchors may be attached to a bar's high or low like the trend line's.

#include <cstdint>
#include <optional>
#include <span>

#include "indicators/kit/descriptor.h"
#include "tools/kit/anchorline.h"
#include "tools/kit/kittool.h"

namespace kh {

#pragma pack(push, 4)
struct sRegressionParam {
    FILETIME time1 = 0;
    float price1 = 0;
    FILETIME time2 = 0;
    float price2 = 0;
    uint32_t extendLeft = 0;
    uint32_t extendRight = 1;
    double channelWidth = 1.0;
};
#pragma pack(pop)
static_assert(sizeof(sRegressionParam) == 40);

// The least-squares line y = k·slope + intercept through values y_1 … y_n (k = 1 … n),
// the largest distance of a value from it, and its values at k = 1 and k = n.
struct sRegressionFit {
    float slope = 0, intercept = 0;
    float deviation = 0;
    float start = 0, end = 0;
};

// No fit for fewer than two values or a result that is not finite.
std::optional<sRegressionFit> FitRegression(std::span<const float> values);

class CToolRegression final : public CKitTool {
public:
    static constexpr uint32_t kTypeId = 16;
    static const sToolDescriptor kDescriptor;
    static constexpr sLineF kAppearanceDefaults{1, 0xFFFFFF, 0, 2.0f, 0x004080};
    // The host's output line fitted (the close of a main series).
    static constexpr int kFittedLine = 3;

    explicit CToolRegression(IChartHost& host);

    const sRegressionParam& Param() const { return m_param; }
    FILETIME Time(int anchor) const { return anchor == 1 ? m_param.time1 : m_param.time2; }
    float Price(int anchor) const { return anchor == 1 ? m_param.price1 : m_param.price2; }
    uint32_t Period(int anchor) const { return anchor == 1 ? m_period1 : m_period2; }
    int Attach(int anchor) const { return anchor == 1 ? m_attach1 : m_attach2; }
    void SetAttach(int anchor, int code) { (anchor == 1 ? m_attach1 : m_attach2) = code; }
    // The fit of the last paint (none while the range holds fewer than two bars).
    const std::optional<sRegressionFit>& LastFit() const { return m_fit; }
    double Speed() const { return m_speed; }
    // Both periods become the period of the series the tool is drawn on.
    void BindPeriods();

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    FILETIME GetLastTime() override;
    FILETIME GetEndTime() const override;
    float GetPriceAtCurrentTime(int line) const override;
    void UpdateCaption() override {}
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    void CopyFrom(const CChartObject& other) override;
    bool AddPoint(FILETIME time, float value, int snap) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    void DrawDragPreview(Gdi& dc, int x, int y, float value) override;
    void FinishCreation() override;
    void ParamsApplied() override
    {
        BindPeriods();
        FinishCreation();
    }

protected:
    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;
    bool SaveExtras(QIODevice& file) const override;
    bool LoadExtras(QIODevice& file, int version) override;
    void SanitiseParams(std::span<uint8_t> block) const override;

private:
    // Fits the host's values between the two times and takes the fitted prices as the anchors'
    // (kept when there is no fit). False when either time is not on the host's bars.
    bool Refit(const CChartObjectView& view, FILETIME from, FILETIME to);
    // Caches the line's pixels from the anchors' prices.
    void Place(const CChartObjectView& view, float x1, float x2);
    double PricePerPixel() const;

    sRegressionParam m_param;
    sLineF m_appearance = kAppearanceDefaults;
    sLinePixels m_px;
    std::optional<sRegressionFit> m_fit;
    double m_speed = 0;
    bool m_drawn = false;  // painted whole at least once
    bool m_shown = false;  // the cached pixels belong to a drawn line
    uint32_t m_period1 = kUnknownAnchorPeriod, m_period2 = kUnknownAnchorPeriod;
    int m_attach1 = -1, m_attach2 = -1;
};

} // namespace kh
