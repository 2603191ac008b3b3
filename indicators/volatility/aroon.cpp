/*
 * Computes both Aroon lines in one scan of the high and low series, and paints the optional level
 * lines before CAroonKind paints, so that its drawing lands on top of them.
 */
#include "indicators/volatility/aroon.h"

#include <cstddef>

#include "chart/model/kinds.h"
#include "indicators/volatility/arooncalc.h"

namespace kh {

namespace {
// Row order is output order: Compute fills Output(0) as Up and Output(1) as Down. The offset leads
// to each line's look in sAroonAppearance.
constexpr sOutputLine kAroonOutputs[] = {
    {u"Aroon Up", offsetof(sAroonAppearance, up), eWidth::I32, CIndicator::kLine, u"Aroon [Up]: ", u"Up"},
    {u"Aroon Down", offsetof(sAroonAppearance, down), eWidth::I32, CIndicator::kLine, u"Aroon [Dn]: ", u"Down"},
};
} // namespace

const sIndicatorDescriptor CAroon::kDescriptor = AroonDescriptor({
    .kindId = kTypeId,
    .className = u"CAroon",
    .displayName = u"Aroon",
    .catalogue = {kCatalogueGeneral, 1, u"Aroon"},
    .key = u"Aroon",
    .stem = u"Aroon",
    .appearanceSize = sizeof(sAroonAppearance),
    .outputs = kAroonOutputs,
    .sheetCaption = u"Aroon Properties",
    .dialogsName = u"Aroon",
});

// The base receives the address of m_appearance before that member is initialised, so Construct()
// waits for the body, when the defaults are in place.
CAroon::CAroon(IChartHost& host) : CAroonKind(host, kDescriptor, &m_appearance) { Construct(); }

void CAroon::Compute() { CalcAroonScan(High(), Low(), Output(0), Output(1), m_param.period, m_work); }

void CAroon::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const sAroonAppearance a = LookOf<sAroonAppearance>(view);
    view->ClipToPlotArea(dc);
    if (a.showLevel1)
        DrawLevelLine(dc, *view, a.level1.penStyle, a.level1.width, a.level1.lineColor, a.level1Value);
    if (a.showLevel2)
        DrawLevelLine(dc, *view, a.level2.penStyle, a.level2.width, a.level2.lineColor, a.level2Value);
    // Widens the clip again, so the base does not start out confined to the plot area.
    view->ClipToPane(dc);
    CAroonKind::Paint(dc, first, last, view);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CAroon, kh::CAroon::kTypeId);
