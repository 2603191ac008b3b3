/*
 * Computes a pivot and ten price levels around it, then draws them as eleven lines with names and
 * price labels. Compute hands the output buffers and the chosen series to CalcCamarilla, which
 * works either bar by bar or from one earlier period, and PutLevels turns each close and range
 * into the eleven values. The order of eCamarillaLine ties everything together: the output table,
 * the value array in PutLevels and the indexes used for painting, hit testing and cursor text must
 * all follow it.
 */
#include "indicators/structure/camarilla.h"

#include <cstddef>

#include "chart/model/kinds.h"
#include "indicators/structure/edgenames.h"
#include "indicators/structure/levelscalc.h"

namespace kh {

namespace {
using A = sCamarillaAppearance;
// Indexed by eCamarillaLine, so rows must not be reordered alone. Lines of one rank share an
// appearance record, and ranks 4 and 5 share level45, so recolouring that record changes four
// lines.
constexpr sOutputLine kCamarillaOutputs[] = {
    {u"Pivot value", offsetof(A, pivot), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [PP]: "},
    {u"H5", offsetof(A, level45), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [H5]: "},
    {u"H4", offsetof(A, level45), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [H4]: "},
    {u"H3", offsetof(A, level3), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [H3]: "},
    {u"H2", offsetof(A, level2), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [H2]: "},
    {u"H1", offsetof(A, level1), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [H1]: "},
    {u"L1", offsetof(A, level1), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [L1]: "},
    {u"L2", offsetof(A, level2), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [L2]: "},
    {u"L3", offsetof(A, level3), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [L3]: "},
    {u"L4", offsetof(A, level45), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [L4]: "},
    {u"L5", offsetof(A, level45), eWidth::I32, CIndicator::kStepsNoZero, u"Cam [L5]: "},
};

// The levels of pivot p over range h - l; H5 and L5 as given.
void PutLevels(std::span<const std::span<float>> out, size_t j, float p, float h, float l, float h5, float l5)
{
    // With p = 100, h = 110 and l = 90 the range is 20, which puts H4 at 111, H3 at 105.5, L3 at
    // 94.5 and L4 at 89.
    const float r = h - l;
    const float v[kCamarillaLines] = {p,
                                      h5,
                                      p + 0.55f * r,
                                      p + 0.275f * r,
                                      p + 0.18333334f * r,
                                      p + 0.09166667f * r,
                                      p - 0.09166667f * r,
                                      p - 0.18333334f * r,
                                      p - 0.275f * r,
                                      p - 0.55f * r,
                                      l5};
    PutBarLevels(out, j, v);
}
} // namespace

const sIndicatorDescriptor CCamarilla::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CCamarilla",
    .displayName = u"Camarilla Equation",
    .catalogue = {kCatalogueGeneral, 4, u"Camarilla Equation"},
    .key = u"Camarilla Equation",
    .stem = u"Camarilla",
    .paramSize = sizeof(sCamarillaParam),
    .appearanceSize = sizeof(sCamarillaAppearance),
    .outputs = kCamarillaOutputs,
    .seriesField = offsetof(sCamarillaParam, close),
    .sheetCaption = u"Camarilla Equation Settings",
};

bool CalcCamarilla(const sCamarillaInput& in, const sCamarillaParam& p, std::span<const std::span<float>> out)
{
    // PutLevels supplies eleven values for a bar, so a shorter list of lines is refused before
    // anything is written.
    if (out.size() < size_t(kCamarillaLines))
        return false;
    const size_t n = std::min({in.high.size(), in.low.size(), in.close.size()});
    // Linear: each bar is its own period, so neither the times nor the bar length matter. H5 and
    // L5 lie one full range from the close: close 100 and range 20 give 120 and 80.
    if (p.type == 0) {
        for (size_t i = 0; i < n; ++i) {
            const float r = in.high[i] - in.low[i];
            PutLevels(out, i, in.close[i], in.high[i], in.low[i], in.close[i] + r, in.close[i] - r);
        }
        return true;
    }
    // Longest bar, in minutes, that each type accepts. Previous day stops at 1439, so daily bars
    // of 1440 are refused; week still takes daily bars and month takes weekly ones of 10080. An
    // unknown type gets -1, which even a period of 0 exceeds.
    const int limit = p.type == 1 ? 1439 : p.type == 2 ? 1440 : p.type == 3 ? 10080 : -1;
    if (in.period > limit)
        return false;
    // From here on the lines are rewritten: bars before the range, and every bar if no period is
    // found, stay 0.
    for (const std::span<float>& o : out)
        std::fill(o.begin(), o.end(), 0.0f);
    // Cut to the bars that also have prices, so indexes found in the times are valid in high, low
    // and close too.
    const std::span<const FILETIME> times = in.times.first(std::min(in.times.size(), n));
    const auto range = PreviousPeriod(times, ePeriodKind(p.type), {p.startHour, p.startMinute, p.endHour});
    // Finding no period is not a failure: the result is true with all lines at 0.
    if (!range)
        return true;
    // The period's range starts from its own first bar (any price range, negative sources).
    float h = in.high[range->start], l = in.low[range->start];
    // range->end is inclusive, and its close becomes the pivot below.
    for (size_t i = range->start; i <= range->end; ++i) {
        h = std::max(h, in.high[i]);
        l = std::min(l, in.low[i]);
    }
    const float c = in.close[range->end];
    // H5 scales the close by the ratio of high to low, and L5 mirrors it about the close. For h =
    // 110, l = 100 and c = 105 they are 115.5 and 94.5. The test keeps a zero low from dividing.
    const float h5 = l != 0 ? h / l * c : 0.0f;
    // Writing starts at the range's own first bar, so the levels also cover the period they were
    // taken from, then run on to the last bar.
    for (size_t j = range->start; j < times.size(); ++j)
        PutLevels(out, j, c, h, l, h5, c - (h5 - c));
    return true;
}

CCamarilla::CCamarilla(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
    SetShortName(QStringLiteral("Camarilla"));
}

void CCamarilla::FixParams(CParamFix& fix) const
{
    // The hours place every day boundary.
    sCamarillaParam& p = fix.Block<sCamarillaParam>();
    // Each field is bounded separately; nothing here ties the end of the day to its start. The
    // settings sheet does that when it derives the end hour from the start hour.
    fix.Range(p.startHour, "Start Hour", 0, 23);
    fix.Range(p.endHour, "End Hour", 0, 23);
    fix.Range(p.startMinute, "Start Minute", 0, 59);
    fix.Range(p.endMinute, "End Minute", 0, 59);
}

void CCamarilla::Compute()
{
    std::span<float> lines[kCamarillaLines];
    for (int l = 0; l < kCamarillaLines; ++l)
        lines[l] = Output(l);
    // The result is not checked: when the type or bar length is refused, the lines stay as
    // Output() returned them.
    CalcCamarilla({GetTimes(), Input(m_param.high), Input(m_param.low), Input(m_param.close), GetPeriod()}, m_param,
                  lines);
}

void CCamarilla::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int&)
{
    std::lock_guard g(BufferLock());
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    const int lastBar = std::min(m_lastVisible, GetBarCount() - 1);
    // Only the pivot, H1 and L1 are passed on to widen the scale; levels 2 to 5 do not take part,
    // so they can lie outside the visible prices.
    WidenWhereSet(OutputValues(kCamPivot), OutputValues(kH1), m_firstVisible, lastBar, max, true);
    WidenWhereSet(OutputValues(kCamPivot), OutputValues(kL1), m_firstVisible, lastBar, min, false);
}

void CCamarilla::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sCamarillaAppearance a = LookOf<sCamarillaAppearance>(view);
    // The output table locates each line's record by byte offset, hence the byte view. It points
    // into a, which must outlive it.
    const std::span<const uint8_t> look{reinterpret_cast<const uint8_t*>(&a), sizeof a};
    view->ClipToPlotArea(dc);
    // Later lines paint over earlier ones where they meet, so H5 ends on top.
    for (int l : {kCamPivot, kL1, kH1, kL2, kH2, kL3, kH3, kL4, kH4, kL5, kH5}) {
        const sPaintLine r = LineOf(l, look);
        const GdiPen pen = GdiPen::Cosmetic(PenStyleOf(r.penStyle), std::clamp(int(r.width), 0, 100), r.lineColor);
        const GdiPen old = dc.SelectPen(pen);
        DrawSeries(dc, OutputValues(l).data(), view, kStepsNoZero, pen, pen.width, r.lineColor, 0, l, 0);
        // H1 and L1 get no selection markers.
        if (view->IsSelected() && l != kL1 && l != kH1)
            DrawPointMarkers(dc, OutputValues(l).data(), view, r.lineColor);
        dc.SelectPen(old);
    }
    // Needs at least one bar, since n - 1 is used as an index for the names and labels.
    const size_t lastBar = size_t(n - 1);
    auto at = [&](int l) { return OutputValues(l)[lastBar]; };
    // The pivot has no name at the edge; it appears only among the price labels.
    const sEdgeName names[] = {
        {"H5", at(kH5), a.level45.lineColor}, {"L5", at(kL5), a.level45.lineColor}, {"H4", at(kH4), a.level45.lineColor},
        {"L4", at(kL4), a.level45.lineColor}, {"H3", at(kH3), a.level3.lineColor},  {"L3", at(kL3), a.level3.lineColor},
        {"H2", at(kH2), a.level2.lineColor},  {"L2", at(kL2), a.level2.lineColor},  {"H1", at(kH1), a.level1.lineColor},
        {"L1", at(kL1), a.level1.lineColor}};
    DrawEdgeNames(dc, *view, names);
    view->ClipToPane(dc);
    for (int l : {kCamPivot, kH5, kL5, kH4, kL4, kH3, kL3, kH2, kL2, kH1, kL1}) {
        const sPaintLine r = LineOf(l, look);
        view->DrawPriceLabel(dc, r.showMarker, r.lineColor, r.markerTextColor, at(l), GetDigits());
    }
}

int CCamarilla::CheckPoint(int bar, int x, int y, CChartObjectView*)
{
    std::lock_guard g(BufferLock());
    // The first line near the point settles it; the result does not tell which one was hit.
    for (int l : {kCamPivot, kH5, kH4, kH3, kH2, kH1, kL1, kL2, kL3, kL4, kL5})
        if (IsNearLine(bar, OutputValues(l).data(), x, y))
            return 1;
    return 0;
}

QString CCamarilla::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    QString text = heading + QLatin1Char('\n');
    // Listed from the highest level to the lowest, with the pivot in the middle. It is written as
    // PP because its name in the output table is the longer "Pivot value".
    for (int l : {kH5, kH4, kH3, kH2, kH1, kCamPivot, kL1, kL2, kL3, kL4, kL5}) {
        const QString name = l == kCamPivot ? QStringLiteral("PP") : QString::fromUtf16(kCamarillaOutputs[l].name);
        text += QLatin1Char('\n') + name + QLatin1String(": ") + ValueAt(l, bar);
    }
    return text;
}

QString CCamarilla::GetValueText(int line, int bar, int withPrefix) const
{
    // The base is reached only with a valid line index; others give an empty text.
    if (line < 0 || line >= kCamarillaLines)
        return {};
    return CFamilyKind::GetValueText(line, bar, withPrefix);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CCamarilla, kh::CCamarilla::kTypeId);
