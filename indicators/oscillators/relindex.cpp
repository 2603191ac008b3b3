/*
 * Plots the input as percentage change from a reference bar and recalculates it as the chart
 * scrolls. Paint takes the first visible time from the view, stores it in m_reference and calls
 * Compute, which hands it to CalcRelIndex. Until a paint sets it, m_reference is 0 and bar 0
 * serves as the start.
 */
#include "indicators/oscillators/relindex.h"

#include <algorithm>

#include "chart/model/kinds.h"
#include "chart/model/objectview.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"Relative Index", 4, eWidth::F32, CIndicator::kLine, u"RelIdx: ", u""}};
} // namespace

const sIndicatorDescriptor CRelIndex::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CRelIndex",
    .displayName = u"Relative Index",
    .catalogue = {kCatalogueGeneral, 12, u"Relative Index"},
    .key = u"RelativeIndex",
    .stem = u"RelIndex",
    .paramSize = sizeof(sRelIndexParam),
    .appearanceSize = sizeof(sRelIndexAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"RelIndex",
    .digitsFromSource = false,
    .digits = 2,
    .widthAtLeastOne = false,
    .ui = eUi::Editor,
    .sheetCaption = u"Relative Index Properties",
    .dialogsName = u"RelIndex",
    .nameAtom = u"RelIndex",
};

void CalcRelIndex(std::span<const float> x, std::span<const FILETIME> times, std::span<float> out, FILETIME reference)
{
    const size_t n = std::min(x.size(), out.size());
    if (n == 0)
        return;
    size_t r = 0;
    // The binary search needs ascending times. With fewer times than values, or a reference later
    // than every bar, bar 0 is the base.
    if (times.size() >= n) {
        const auto it = std::lower_bound(times.begin(), times.begin() + ptrdiff_t(n), reference);
        r = it == times.begin() + ptrdiff_t(n) ? 0 : size_t(it - times.begin());
    }
    const float b = x[r];
    // Bars before the reference are measured against it too. With a base of 50, a value of 55
    // gives 10 and 40 gives -20.
    for (size_t j = 0; j < n; ++j)
        out[j] = b == 0.0f ? 0.0f : (x[j] / b - 1.0f) * 100.0f;
}

CRelIndex::CRelIndex(IChartHost& host)
    : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {eCursorLayout::HeadingValues, "\n\n"}, true)
{
    Construct();
}

void CRelIndex::Compute() { CalcRelIndex(SeriesInput(), GetTimes(), Output(0), m_reference); }

void CRelIndex::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    // The reference follows the chart's scroll position.
    const FILETIME firstVisible = view->GetFirstVisibleTime();
    // The time is stored before Compute because Compute reads it; an unchanged first bar skips the
    // recalculation.
    if (firstVisible != m_reference) {
        m_reference = firstVisible;
        if (m_source)
            Compute();
    }
    const sRelIndexAppearance a = LookOf<sRelIndexAppearance>(view);
    PaintOverLine(dc, first, last, *view, a.referenceShown, a.reference.penStyle, a.reference.width,
                  a.reference.lineColor, a.referenceValue);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CRelIndex, kh::CRelIndex::kTypeId);
