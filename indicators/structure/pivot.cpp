/*
 * Turns each finished trading day's high, low and last close into thirteen price levels for the
 * bars of the following trading day, then draws them and reports their values. Compute hands the
 * source series and the output buffers to CalcPivot, which walks the bars from newest to oldest
 * and has PutLevels work out the levels bar by bar. Painting, hit testing and the cursor text read
 * those buffers back by ePivotLine index, so that enum's order is shared by all of them. The
 * current-day-only flag lives outside the parameter block and is saved and read separately, right
 * after what the base class handles.
 */
#include "indicators/structure/pivot.h"

#include <cstddef>

#include <QIODevice>

#include "chart/model/kinds.h"
#include "indicators/structure/edgenames.h"
#include "indicators/structure/levelscalc.h"

namespace kh {

namespace {
// Rows stand in ePivotLine order, because GetCursorValueAsText picks a name by that index. Three
// resistances share one appearance record and three supports another; the mid-levels have none,
// hence -1.
constexpr sOutputLine kPivotOutputs[] = {
    {u"R3", offsetof(sPivotAppearance, resistances), eWidth::I32, CIndicator::kSteps, u"Pivot [R3]: "},
    {u"R2", offsetof(sPivotAppearance, resistances), eWidth::I32, CIndicator::kSteps, u"Pivot [R2]: "},
    {u"R1", offsetof(sPivotAppearance, resistances), eWidth::I32, CIndicator::kSteps, u"Pivot [R1]: "},
    {u"PP", offsetof(sPivotAppearance, pivot), eWidth::I32, CIndicator::kSteps, u"Pivot [PP]: "},
    {u"S1", offsetof(sPivotAppearance, supports), eWidth::I32, CIndicator::kSteps, u"Pivot [S1]: "},
    {u"S2", offsetof(sPivotAppearance, supports), eWidth::I32, CIndicator::kSteps, u"Pivot [S2]: "},
    {u"S3", offsetof(sPivotAppearance, supports), eWidth::I32, CIndicator::kSteps, u"Pivot [S3]: "},
    {u"M1", -1}, {u"M2", -1}, {u"M3", -1}, {u"M4", -1}, {u"M5", -1}, {u"M6", -1},
};

// FILETIME counts 100 ns ticks: 3600 s times 10,000,000 makes kHour, and 24 of those make kDay.
constexpr int64_t kDay = 864000000000;  // FILETIME units
constexpr int64_t kHour = 36000000000;
// Fixed here because the mid-levels have no appearance record to take a colour from.
constexpr COLORREF kMidColour = 0xC80000;

// Later levels build on earlier ones, so the order of the assignments matters. For h 110, l 100, c
// 108: PP 106, R1 112, S1 102, R2 116, S2 96, R3 122, S3 92.
void PutLevels(std::span<const std::span<float>> out, size_t j, float h, float l, float c)
{
    float v[kPivotLines];
    v[kPP] = (l + h + c) / 3.0f;
    v[kR1] = v[kPP] * 2 - l;
    v[kS1] = v[kPP] * 2 - h;
    v[kR2] = (v[kR1] - v[kS1]) + v[kPP];
    v[kS2] = v[kPP] - (v[kR1] - v[kS1]);
    v[kR3] = (v[kPP] - l) * 2 + h;
    v[kS3] = l - (h - v[kPP]) * 2;
    // Each mid-level halves the gap between two neighbours, but the numbering does not run
    // straight up: M6 lies below M1. In the same example M1 is 99, M2 104, M3 109, M4 114, M5 119
    // and M6 94.
    v[kM1] = (v[kS2] + v[kS1]) * 0.5f;
    v[kM2] = (v[kPP] + v[kS1]) * 0.5f;
    v[kM3] = (v[kPP] + v[kR1]) * 0.5f;
    v[kM4] = (v[kR2] + v[kR1]) * 0.5f;
    v[kM5] = (v[kR3] + v[kR2]) * 0.5f;
    v[kM6] = (v[kS2] + v[kS3]) * 0.5f;
    PutBarLevels(out, j, v);
}
} // namespace

const sIndicatorDescriptor CPivot::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CPivot",
    .displayName = u"Pivot",
    .catalogue = {kCatalogueGeneral, 11, u"Pivot Points"},
    .key = u"Pivot Points",
    .stem = u"Pivot",
    .paramSize = sizeof(sPivotParam),
    .appearanceSize = sizeof(sPivotAppearance),
    .outputs = kPivotOutputs,
    .defaultLine = kPP,
    .seriesField = offsetof(sPivotParam, closeSeries),
    .ui = eUi::Editor,
    .helpContext = 124,
    .sheetCaption = u"Pivot Points Properties",
    .dialogsName = u"Pivot",
};

// Going backwards, a day's levels can be written only once the whole day before it has been
// scanned, which shows when a bar of a still earlier day turns up. The two oldest days in the data
// therefore keep their zeros.
void CalcPivot(const sPivotInput& in, const sPivotParam& p, bool currentDayOnly, std::span<const std::span<float>> out)
{
    if (out.size() < size_t(kPivotLines))
        return;
    // Zeroing comes before the checks below, so a rejected type, period or hour clears the lines
    // instead of leaving earlier levels standing.
    for (const std::span<float>& o : out)
        std::fill(o.begin(), o.end(), 0.0f);
    if (p.pivotType != 0 || in.period >= 1440 || !PivotHourAllowed(p.dayStartHour))
        return;
    // The four series may differ in length; the shortest bounds every index used below.
    const size_t n = std::min({in.times.size(), in.high.size(), in.low.size(), in.close.size()});
    if (n == 0)
        return;
    // The trading day of a bar: whole days of its time less the new-day hour.
    const int64_t offset = int64_t(p.dayStartHour) * kHour;
    // With hour 20, a bar on the 5th at 19:00 counts to the 4th and one at 20:00 to the 5th.
    auto dayOf = [&](FILETIME t) { return (int64_t(t) - offset) / kDay; };
    // The scan starts in the calendar day of the last bar, from its new-day hour on.
    int64_t current = int64_t(in.times[n - 1]) / kDay;
    constexpr size_t kNone = SIZE_MAX;
    // `first`..`last` are the bars waiting for levels, while hh and ll gather the range of the day
    // being scanned, normally the one before them.
    size_t first = kNone, last = n - 1;
    float hh = 0, ll = 0, c = 0;
    bool any = false, filled = false;
    for (size_t i = n; i-- > 0;) {
        const FILETIME t = in.times[i];
        if (t == 0)
            break;
        // If the last bar is earlier than the new-day hour, this is true on the very first pass:
        // `first` becomes n, beyond `last`, so the next boundary fills nothing and only sets the
        // real start of the newest day. Days without bars are skipped, as `current` jumps to the
        // day of the bar found.
        if (dayOf(t) < current) {
            if (filled && currentDayOnly)
                break;
            current = dayOf(t);
            if (first != kNone) {
                // The bar just before `first` is the newest of the day just scanned, so this is
                // that day's last close. `first` is at least 1 here, being set to i + 1.
                c = in.close[first - 1];
                if (first <= last && any) {
                    for (size_t j = first; j <= last && j < n; ++j)
                        PutLevels(out, j, hh, ll, c);
                    filled = true;
                }
                // The day just scanned becomes the one waiting for levels, and its range is
                // dropped so that the next older day starts afresh.
                last = first - 1;
            }
            any = false;
            first = i + 1;
        }
        // The day's range starts from its own first bar seen (any price range, negative sources).
        if (!any || in.high[i] > hh)
            hh = in.high[i];
        if (!any || in.low[i] < ll)
            ll = in.low[i];
        any = true;
    }
}

// The base is constructed before m_param and m_appearance, so it is handed just their addresses;
// Construct runs in the body, once both hold their defaults.
CPivot::CPivot(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
    SetShortName(QStringLiteral("Pivot"));
}

void CPivot::FixParams(CParamFix& fix) const
{
    // The hour places every day boundary.
    fix.Range(fix.Block<sPivotParam>().dayStartHour, "Day Start Hour", 0, 23);
}

void CPivot::Compute()
{
    std::span<float> lines[kPivotLines];
    for (int l = 0; l < kPivotLines; ++l)
        lines[l] = Output(l);
    CalcPivot({GetTimes(), Input(m_param.highSeries), Input(m_param.lowSeries), Input(m_param.closeSeries), GetPeriod()}, m_param,
              m_currentDayOnly != 0, lines);
}

// Only R1 is offered for the maximum and S1 for the minimum, so the outer levels do not stretch
// the scale and may fall outside it.
void CPivot::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int&)
{
    std::lock_guard g(BufferLock());
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    const int lastBar = std::min(m_lastVisible, GetBarCount() - 1);
    WidenWhereSet(OutputValues(kR1), OutputValues(kR1), m_firstVisible, lastBar, max, true);
    WidenWhereSet(OutputValues(kS1), OutputValues(kS1), m_firstVisible, lastBar, min, false);
}

void CPivot::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sPivotAppearance a = LookOf<sPivotAppearance>(view);
    // `record` refers into the local `a`, so these entries are valid only while Paint runs.
    struct Drawn {
        int line;
        const sLineI& record;
        int width;
    };
    // Supports and resistances take the widths 1, 2 and 3 outwards; only the pivot's is edited.
    const Drawn drawn[] = {{kPP, a.pivot, std::clamp(a.pivot.width, 0, 100)},
                           {kR1, a.resistances, 1}, {kR2, a.resistances, 2}, {kR3, a.resistances, 3},
                           {kS1, a.supports, 1},    {kS2, a.supports, 2},    {kS3, a.supports, 3}};
    view->ClipToPlotArea(dc);
    for (const Drawn& d : drawn) {
        const GdiPen pen = GdiPen::Cosmetic(PenStyleOf(d.record.penStyle), d.width, d.record.lineColor);
        const GdiPen old = dc.SelectPen(pen);
        DrawSeries(dc, OutputValues(d.line).data(), view, kSteps, pen, d.width, d.record.lineColor, 0, d.line, 0);
        if (view->IsSelected())
            DrawPointMarkers(dc, OutputValues(d.line).data(), view, d.record.lineColor);
        dc.SelectPen(old);
    }
    const GdiPen mid = GdiPen::Cosmetic(PenDash, 1, kMidColour);
    const GdiPen old = dc.SelectPen(mid);
    // Relies on kM1 to kM6 being consecutive in ePivotLine. Mid-levels get neither point markers
    // nor edge names.
    for (int l = kM1; l <= kM6; ++l)
        DrawSeries(dc, OutputValues(l).data(), view, kSteps, mid, 1, kMidColour, 0, l, 0);
    dc.SelectPen(old);
    const size_t lastBar = size_t(n - 1);
    // Names and price labels take the newest bar's values, even when the view is scrolled back.
    auto at = [&](int l) { return OutputValues(l)[lastBar]; };
    const sEdgeName names[] = {{"PP", at(kPP), a.pivot.lineColor},
                               {"R3", at(kR3), a.resistances.lineColor}, {"R2", at(kR2), a.resistances.lineColor},
                               {"R1", at(kR1), a.resistances.lineColor}, {"S3", at(kS3), a.supports.lineColor},
                               {"S2", at(kS2), a.supports.lineColor},    {"S1", at(kS1), a.supports.lineColor}};
    DrawEdgeNames(dc, *view, names);
    view->ClipToPane(dc);
    // Runs parallel to `names` (PP, R3 to R1, S3 to S1); reorder both together or labels take the
    // wrong colours.
    const sLineI* records[] = {&a.pivot, &a.resistances, &a.resistances, &a.resistances,
                               &a.supports, &a.supports, &a.supports};
    for (size_t k = 0; k < std::size(names); ++k)
        view->DrawPriceLabel(dc, records[k]->showMarker, records[k]->lineColor, records[k]->markerTextColor,
                             names[k].value, GetDigits());
}

// Mid-levels are not tested, so a point near one of them alone gives no hit.
int CPivot::CheckPoint(int bar, int x, int y, CChartObjectView*)
{
    std::lock_guard g(BufferLock());
    for (int l : {kPP, kR1, kR2, kR3, kS1, kS2, kS3})
        if (IsNearLine(bar, OutputValues(l).data(), x, y))
            return 1;
    return 0;
}

QString CPivot::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    // This line break and the one opening each entry leave an empty line under the heading.
    QString text = heading + QLatin1Char('\n');
    for (int l : {kR3, kR2, kR1, kPP, kS1, kS2, kS3})
        text += QLatin1Char('\n') + QString::fromUtf16(kPivotOutputs[l].name) + QLatin1String(": ") + ValueAt(l, bar);
    return text;
}

QString CPivot::GetValueText(int line, int bar, int withPrefix) const
{
    // The mid-levels have no value text.
    if (line >= kM1 && line <= kM6)
        return {};
    return CFamilyKind::GetValueText(line, bar, withPrefix);
}

// The flag byte must follow directly after the base's data, where ReadParamRecord expects it.
bool CPivot::Save(QIODevice& file) const
{
    return CFamilyKind::Save(file) && file.write(reinterpret_cast<const char*>(&m_currentDayOnly), 1) == 1;
}

bool CPivot::ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block)
{
    if (!CFamilyKind::ReadParamRecord(file, version, block))
        return false;
    // Read into a local first, so a failed read leaves the member as it was. Records before
    // version 93 have no such byte, and the object keeps its present flag.
    uint8_t flag = m_currentDayOnly;
    if (version >= 93 && file.read(reinterpret_cast<char*>(&flag), 1) != 1)
        return false;
    m_currentDayOnly = flag;
    return true;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CPivot, kh::CPivot::kTypeId);
