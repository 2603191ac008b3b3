/*
 * Draws four lines from one series, a pair for each of two lengths, over two level lines. Compute
 * has vk::CalcVKLines fill outputs 0 and 1 from Length 1 and outputs 2 and 3 from Length 2; Paint
 * reads all four, and the cursor text reads the first. The pairs stay together in Paint too, where
 * one price label call takes both lines of a pair.
 */
#include "indicators/systems/vk2.h"

#include <algorithm>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/systems/vkcalc.h"

namespace kh {

namespace {
// Every line is drawn with line 1's width.
constexpr sOutputLine kVK2Outputs[] = {
    {u"Value 1", 4, eWidth::I32, CIndicator::kLine, u"[L1]:  ", nullptr, true, 4},
    {u"Value 2", 24, eWidth::I32, CIndicator::kLine, u"[L2]:  ", nullptr, true, 4},
    {u"Value 3", 44, eWidth::I32, CIndicator::kLine, u"[L3]:  ", nullptr, true, 4},
    {u"Value 4", 64, eWidth::I32, CIndicator::kLine, u"[L4]:  ", nullptr, true, 4},
};
} // namespace

const sIndicatorDescriptor CVK2::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CVK2",
    .displayName = u"VK_ALL_2",
    .catalogue = {kCatalogueNamed, 3, u"VK_ALL_2"},
    .key = u"VK_ALL_2",
    .stem = u"VK2",
    .paramSize = sizeof(sVK2Param),
    .appearanceSize = sizeof(sVK2Look),
    .outputs = kVK2Outputs,
    .ownPane = true,
    .scaleKey = u"ScaleVK",
    .priceMarkers = 4,
    .ui = eUi::Editor,
    .sheetCaption = u"VK_All_2 Properties",
    .dialogsName = u"VK2",
};

CVK2::CVK2(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
    SetDigits(2);
}

// The windows run over each length; a length below 1 has no window.
void CVK2::FixParams(CParamFix& fix) const
{
    sVK2Param& p = fix.Block<sVK2Param>();
    fix.Length(p.length1, "Length 1");
    fix.Length(p.length2, "Length 2");
}

QString CVK2::MakeLabel() const
{
    return QString::asprintf("%d, %d", m_param.length1, m_param.length2);
}

// Fewer bars than Length 2 leave every line 0 rather than what it held.
void CVK2::Compute()
{
    const std::span<const float> x = SeriesInput();
    if (x.size() < size_t(std::max(m_param.length2, 0))) {
        for (int l = 0; l < 4; ++l)
            std::ranges::fill(Output(l), 0.0f);
        return;
    }
    // Each call uses its second output as working space for the oscillator, so that span must not
    // overlap x.
    vk::CalcVKLines(x, m_param.length1, Output(0), Output(1));
    vk::CalcVKLines(x, m_param.length2, Output(2), Output(3));
}

void CVK2::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
{
    CKitIndicator::GetMinMax(first, last, min, max, digits);
    // Values from 0.4 to 2.5 get a scale from 0 to 2.5; max stays as the base found it.
    if (min > 0.0f)
        min = 0.0f;
}

void CVK2::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sVK2Look a = LookOf<sVK2Look>(view);
    const auto widthOf = [](int32_t w) { return std::clamp(int(w), 0, 100); };
    view->ClipToPlotArea(dc);
    const float levelValues[2] = {a.level1, a.level2};
    for (int k = 0; k < 2; ++k) {
        const GdiPen pen = GdiPen::Geometric(PenStyleOf(a.levels[k].penStyle), widthOf(a.levels[k].width), a.levels[k].colour);
        const GdiPen old = dc.SelectPen(pen);
        dc.Line(1, view->PriceToY(levelValues[k]), view->GetPlotRight(), view->PriceToY(levelValues[k]));
        dc.SelectPen(old);
    }
    // Width 0 means automatic: a ninth of the bar width, at least 1, so a bar width of 27 gives 3
    // and one of 6 gives 1.
    const int width = a.lines[0].width == 0 ? std::max(int(view->GetBarWidth() / 9.0f), 1) : widthOf(a.lines[0].width);
    for (int l = 0; l < 4; ++l) {
        const GdiPen pen = GdiPen::Geometric(PenStyleOf(a.lines[l].penStyle), width, a.lines[l].lineColor);
        const GdiPen old = dc.SelectPen(pen);
        DrawSeries(dc, OutputValues(l).data(), view, kLine, pen, width, 0, 0, 0, 0);
        if (view->IsSelected())
            DrawPointMarkers(dc, OutputValues(l).data(), view, a.lines[l].lineColor);
        // The old pen goes back before `pen` leaves scope, since GDI must not delete a selected
        // pen.
        dc.SelectPen(old);
    }
    view->ClipToPane(dc);
    const size_t lastBar = size_t(n - 1);
    for (int l = 0; l < 4; l += 2)
        if (a.lines[l].showMarker)
            view->DrawPriceLabelPair(dc, a.lines[l].lineColor, a.lines[l].markerTextColor, a.lines[l + 1].lineColor,
                                     a.lines[l + 1].markerTextColor, OutputValues(l)[lastBar], OutputValues(l + 1)[lastBar],
                                     GetDigits());
}

QString CVK2::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    // An index outside the bars shows as 0; the count is checked under the same lock as the read.
    const float v = bar >= 0 && bar < GetBarCount() ? OutputValues(0)[size_t(bar)] : 0.0f;
    return heading + QLatin1String("\n\n") + FormatNumber(v, GetDigits());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CVK2, kh::CVK2::kTypeId);
