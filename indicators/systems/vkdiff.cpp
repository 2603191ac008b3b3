#include "indicators/systems/vkdiff.h"

#include <algorithm>
#include <memory>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/systems/vkcalc.h"

namespace kh {

namespace {
constexpr sOutputLine kVKdiffOutputs[] = {{u"VK Diff Value", -1, eWidth::I32, CIndicator::kHistogram, u"VkDiff: ", nullptr}};
} // namespace

void CalcVKDifference(std::span<const float> x, const sVKdiffParam& p, std::span<float> out)
{
    const size_t n = std::min(x.size(), out.size());
    if (p.length1 < 1 || p.length2 < 1 || n < size_t(p.length2)) {
        std::fill(out.begin(), out.begin() + std::ptrdiff_t(n), 0.0f);
        return;
    }
    const size_t longest = size_t(std::max(p.length1, p.length2)), from = longest + 1;
    std::fill_n(out.begin(), std::min(from, n), 0.0f);
    if (from >= n)
        return;
    // The lines are made a stretch of bars at a time, each from a lead-in that holds every window
    // behind its bars (the oscillator's and the mean's: twice the longer length), so that the four
    // lines of a stretch are still in the cache when they are weighted. Long lengths take one
    // stretch: their lead-ins would cost more than the cache saves.
    constexpr size_t kStretch = 8192;
    const size_t lead = 2 * longest, stretch = lead * 16 <= kStretch ? kStretch : n;
    const size_t room = std::min(stretch + lead, n);
    // One block for the four lines, not filled first: the lines write every bar.
    const std::unique_ptr<float[]> lines = std::make_unique_for_overwrite<float[]>(4 * room);
    for (size_t a = from; a < n; a += stretch) {
        const size_t b = std::min(a + stretch, n), start = a > lead ? a - lead : 0, len = b - start;
        const std::span<float> u1(lines.get(), len), l1(u1.data() + room, len), u2(l1.data() + room, len),
            l2(u2.data() + room, len);
        vk::CalcVKLines(x.subspan(start, len), p.length1, u1, l1);
        vk::CalcVKLines(x.subspan(start, len), p.length2, u2, l2);
        // Both quotients are taken for every bar and the empty ones dropped after, so the loop has
        // no branch and runs in vector lanes.
        for (size_t i = a; i < b; ++i) {
            const size_t k = i - start;
            const float up = p.f1 * u1[k] + p.f2 * u2[k];
            const float down = p.f1 * l1[k] + p.f2 * l2[k];
            const float q = up / down - down / up;
            out[i] = up == 0.0f || down == 0.0f ? 0.0f : q;
        }
    }
}

const sIndicatorDescriptor CVKdiff::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CVKdiff",
    .displayName = u"VK Difference",
    .catalogue = {kCatalogueNamed, 4, u"VK_Diff"},
    .key = u"VK Difference",
    .stem = u"VKdiff",
    .paramSize = sizeof(sVKdiffParam),
    .appearanceSize = sizeof(sVKdiffLook),
    .outputs = kVKdiffOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleVKdiff",
    .digitsFromSource = false,
    .digits = 2,
    .ui = eUi::Editor,
    .sheetCaption = u"VK Difference Properties",
    .dialogsName = u"VKdiff",
    .nameAtom = u"VKdiff",
};

CVKdiff::CVKdiff(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
}

void CVKdiff::FixParams(CParamFix& fix) const
{
    sVKdiffParam& p = fix.Block<sVKdiffParam>();
    fix.Length(p.length1, "Length 1");
    fix.Length(p.length2, "Length 2");
    fix.Finite(p.f1, "Factor 1");
    fix.Finite(p.f2, "Factor 2");
}

QString CVKdiff::MakeLabel() const
{
    return QString::asprintf("%d, %d", m_param.length1, m_param.length2);
}

void CVKdiff::Compute()
{
    CalcVKDifference(SeriesInput(), m_param, Output(0));
}

// The level, then bars in Color 1 when above the bar before and Color 2 otherwise.
void CVKdiff::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sVKdiffLook a = LookOf<sVKdiffLook>(view);
    view->ClipToPlotArea(dc);
    if (a.showLevel) {
        const int style = PenStyleOf(a.levelStyle);
        const GdiPen pen = GdiPen::Geometric(style, std::clamp(int(a.levelWidth), 0, 100), a.levelColour);
        const GdiPen old = dc.SelectPen(pen);
        const int y = view->PriceToY(a.levelValue);
        dc.Line(1, y, view->GetPlotRight(), y);
        dc.SelectPen(old);
    }
    const std::span<const float> values = OutputValues(0);
    const GdiPen none = GdiPen::Geometric(PenNull, 1, a.colour1);
    const GdiPen old = dc.SelectPen(none);
    DrawSeries(dc, values.data(), view, kHistogram, none, 1, a.colour1, a.colour2, 0, 0);
    if (view->IsSelected())
        DrawPointMarkers(dc, values.data(), view, a.colour1);
    dc.SelectPen(old);
    view->ClipToPane(dc);
    view->DrawPriceLabel(dc, a.showMarker, a.colour1, a.textColor, values[size_t(n - 1)], GetDigits());
}

int CVKdiff::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    if (!view || bar < 0 || bar >= GetBarCount())
        return 0;
    std::lock_guard g(BufferLock());
    return IsInHistogramBar(bar, view->PriceToY(OutputValues(0)[size_t(bar)]), x, y, view) ? 1 : 0;
}

QString CVKdiff::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    const float v = bar >= 0 && bar < GetBarCount() ? OutputValues(0)[size_t(bar)] : 0.0f;
    return heading + QLatin1String("\n\n") + FormatNumber(v, GetDigits());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CVKdiff, kh::CVKdiff::kTypeId);
