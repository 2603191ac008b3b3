/*
 * Draws a three-line band over the price. Compute passes the three chosen series and the three
 * lengths to CalcDynamicRange, which receives outputs 0, 1 and 2 for the upper, middle and lower
 * line. Paint then draws them in that same order, each with its own colour and pen style but one
 * common width. Hit testing and cursor text are not overridden here and come from CFamilyKind.
 */
#include "indicators/structure/drange.h"

#include <cstddef>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {
// The order follows the output index, while sDRangeAppearance stores lower before middle; the
// offsets bridge the difference.
constexpr sOutputLine kDRangeOutputs[] = {
    {u"Upper Line", offsetof(sDRangeAppearance, upper), eWidth::I32, CIndicator::kLine, u"DRng [UL]: ", u"Upper"},
    {u"Middle Line", offsetof(sDRangeAppearance, middle), eWidth::I32, CIndicator::kLine, u"DRng [ML]: ", u"Middle"},
    {u"Lower Line", offsetof(sDRangeAppearance, lower), eWidth::I32, CIndicator::kLine, u"DRng [LL]: ", u"Lower"},
};
} // namespace

const sIndicatorDescriptor CDRange::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CDRange",
    .displayName = u"Dynamic Range",
    .catalogue = {kCatalogueTrend, 7, u"Dynamic Range"},
    .key = u"Dynamic Range",
    .stem = u"DRange",
    .paramSize = sizeof(sDRangeParam),
    .appearanceSize = sizeof(sDRangeAppearance),
    .outputs = kDRangeOutputs,
    .seriesField = offsetof(sDRangeParam, data),
    .sheetCaption = u"Dynamic Range Settings",
};

CDRange::CDRange(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
    SetShortName(QStringLiteral("DRange"));
}

void CDRange::FixParams(CParamFix& fix) const
{
    sDRangeParam& p = fix.Block<sDRangeParam>();
    fix.Length(p.length1, "Length 1");
    fix.Length(p.length2, "Length 2");
    fix.Length(p.length3, "Length 3");
}

void CDRange::Compute()
{
    // The output order must match kDRangeOutputs, or lines would take each other's names and
    // colours.
    CalcDynamicRange(Input(m_param.high), Input(m_param.low), Input(m_param.data), Output(0), Output(1), Output(2),
                     m_param.length1, m_param.length2, m_param.length3);
}

void CDRange::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sDRangeAppearance a = LookOf<sDRangeAppearance>(view);
    // Every line takes the upper record's width; the other widths are only stored.
    const int w = PaintWidth(float(a.upper.width), *view);
    // Indexed by output, so middle comes second although the struct stores it last.
    const sLineI* records[] = {&a.upper, &a.middle, &a.lower};
    view->ClipToPlotArea(dc);
    for (int l = 0; l < 3; ++l) {
        const GdiPen pen = GdiPen::Geometric(PenStyleOf(records[l]->penStyle), w, records[l]->lineColor);
        const GdiPen old = dc.SelectPen(pen);
        DrawSeries(dc, OutputValues(l).data(), view, kLine, pen, w, records[l]->lineColor, 0, l, 0);
        if (view->IsSelected())
            DrawPointMarkers(dc, OutputValues(l).data(), view, records[l]->lineColor);
        // Deselects the loop's own pen before it goes out of scope.
        dc.SelectPen(old);
    }
    view->ClipToPane(dc);
    // Labels show the last bar's values, so at least one bar is needed here. They follow once the
    // clip has widened from plot area to pane.
    for (int l = 0; l < 3; ++l)
        view->DrawPriceLabel(dc, records[l]->showMarker, records[l]->lineColor, records[l]->markerTextColor,
                             OutputValues(l)[size_t(n - 1)], GetDigits());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CDRange, kh::CDRange::kTypeId);
