/*
 * Looks for pairs of bars by their time of day and draws a straight line through each pair over
 * the prices. Compute searches the bar times and stores the four results in m_anchors under
 * m_anchorLock. Painting, hit-testing, the cursor text and GetLastTime each work on a copy from
 * Anchors() and pass over lines with an end missing. Anchors hold times and prices, which are
 * turned into view coordinates at each use, so a changed view needs no new search.
 */
#include "indicators/systems/mks6.h"

#include <algorithm>
#include <cmath>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "platform/filetime.h"

namespace kh {

namespace {
constexpr sOutputLine kMKS6Outputs[] = {{u"MKS6", -1, eWidth::F32, CIndicator::kLine, nullptr, nullptr}};
constexpr FILETIME kMinute = 60 * kFileTimePerSecond;
} // namespace

std::array<sMKS6Line, 4> FindMKS6Anchors(std::span<const FILETIME> times, std::span<const float> values,
                                         const sMKS6Param& p)
{
    std::array<sMKS6Line, 4> lines;
    const size_t n = std::min(times.size(), values.size());
    for (size_t i = n; i-- > 0;) {
        // FILETIME counts 100-nanosecond ticks from a midnight, so whole minutes modulo a day give
        // the time of day, and seconds are dropped. A bar at 13:15:40 is 795 minutes into its day:
        // h is 795 / 60 = 13 and m is 795 % 60 = 15.
        const int64_t minutes = int64_t(times[i] / kMinute);
        const int64_t h = (minutes / 60) % 24, m = minutes % 60;
        for (size_t k = 0; k < 4; ++k) {
            const SYSTEMTIME& t1 = p.times[2 * k];
            const SYSTEMTIME& t2 = p.times[2 * k + 1];
            const int64_t o = p.hourOffset[k];
            sMKS6Line& line = lines[k];
            const sMKS6Anchor here{int(i), values[i], times[i]};
            // The scan runs backwards, so the second anchor must be found before the first is
            // looked for, and the else keeps one bar from being both ends. With times 08:15 and
            // 13:15 and bars Monday 08:15, Monday 13:15 and Tuesday 08:15, the Tuesday bar is
            // passed over, Monday 13:15 becomes second and Monday 08:15 first. The bar < 0 tests
            // keep older matches from replacing these.
            if (line.second.bar < 0) {
                if (h == t2.wHour + o && m == t2.wMinute)
                    line.second = here;
            } else if (line.first.bar < 0 && h == t1.wHour + o && m == t1.wMinute) {
                line.first = here;
            }
        }
    }
    return lines;
}

const sIndicatorDescriptor CMKS6::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMKS6",
    .displayName = u"MKS6",
    .catalogue = {kCatalogueTrend, 14, u"MKS6"},
    .key = u"MKS6",
    .stem = u"MKS6",
    .paramSize = sizeof(sMKS6Param),
    .appearanceSize = sizeof(sMKS6Appearance),
    .outputs = kMKS6Outputs,
    .ui = eUi::Editor,
    .helpContext = 104,
    .sheetCaption = u"MKS6 Properties",
    .dialogsName = u"MKS6",
};

CMKS6::CMKS6(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
}

// With fewer than two bars the anchors keep their earlier state; the output stays 0.
void CMKS6::Compute()
{
    std::ranges::fill(Output(0), 0.0f);
    const std::span<const FILETIME> times = GetTimes();
    const std::span<const float> values = SeriesInput();
    if (std::min({size_t(GetBarCount()), times.size(), values.size()}) < 2)
        return;
    const std::array<sMKS6Line, 4> found =
        FindMKS6Anchors(times.first(std::min(times.size(), size_t(GetBarCount()))), values, m_param);
    // Taken only after the search, so readers wait for no more than the copy.
    std::lock_guard g(m_anchorLock);
    m_anchors = found;
}

std::array<sMKS6Line, 4> CMKS6::Anchors() const
{
    std::lock_guard g(m_anchorLock);
    return m_anchors;
}

FILETIME CMKS6::GetLastTime()
{
    FILETIME earliest = 0;
    for (const sMKS6Line& l : Anchors())
        if (l.Complete()) {
            const FILETIME t = std::min(l.first.time, l.second.time);
            // 0 means no complete line so far; a plain std::min would keep that 0 for good.
            earliest = earliest == 0 ? t : std::min(earliest, t);
        }
    return earliest != 0 ? earliest : FileTimeNow();
}

// Asks for the visible bars only; the caller's range is never widened.
void CMKS6::GetMinMax(FILETIME first, FILETIME last, float&, float&, int&)
{
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
}

void CMKS6::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const sMKS6Appearance a = LookOf<sMKS6Appearance>(view);
    const int right = view->GetPlotRight();
    const std::array<sMKS6Line, 4> anchors = Anchors();
    for (size_t k = 0; k < 4; ++k) {
        const sMKS6Line& line = anchors[k];
        if (!line.Complete())
            continue;
        const float w = a.lines[k].width;
        // A NaN width fails w > 0 and becomes 0, so the cast sees only 0 to 100: 2.7 gives 2, 250
        // gives 100.
        const int width = w > 0 ? int(std::min(w, 100.0f)) : 0;
        const GdiPen solid = GdiPen::Solid(a.lines[k].lineColor, width);
        const GdiPen dotted = GdiPen::Geometric(PenDot, 1, a.lines[k].lineColor);
        const float x1 = view->TimeToX(line.first.time, GetPeriod()), x2 = view->TimeToX(line.second.time, GetPeriod());
        const GdiPen old = dc.SelectPen(solid);
        dc.MoveTo(int(x1), view->PriceToY(line.first.value));
        dc.LineTo(int(x2), view->PriceToY(line.second.value));
        // Ends in one pixel column, such as 100.2 and 100.8, get no extension; this also keeps
        // equal x values out of the division in MKS6ValueAt.
        if (int(x1) != int(x2)) {
            dc.SelectPen(dotted);
            // Goes on from the second anchor, where the solid stroke ended. Anchors at x 100,
            // price 1.10 and x 200, price 1.20 reach 1.40 at a right edge of 400.
            dc.LineTo(right, view->PriceToY(MKS6ValueAt(x1, line.first.value, x2, line.second.value, float(right))));
        }
        dc.SelectPen(old);
    }
}

// Two anchors at one x define no line: no hit rather than a division by zero.
int CMKS6::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    if (!view || bar < 0 || bar >= GetBarCount() - 1)
        return 0;
    for (const sMKS6Line& line : Anchors()) {
        if (!line.Complete())
            continue;
        const float x1 = view->TimeToX(line.first.time, GetPeriod()), x2 = view->TimeToX(line.second.time, GetPeriod());
        if (x1 == x2)
            continue;
        const float p = MKS6ValueAt(x1, line.first.value, x2, line.second.value, float(x));
        // The distance is vertical: with the line at y 200, a pointer from 194 to 206 hits. A
        // value that is not finite is turned down before PriceToY sees it.
        if (std::isfinite(p) && std::abs(view->PriceToY(p) - y) <= 6)
            return 1;
    }
    return 0;
}

QString CMKS6::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    QString text = heading + QLatin1Char('\n');
    if (!view)
        return text;
    const float x = view->TimeToX(barTime, GetPeriod());
    const std::array<sMKS6Line, 4> anchors = Anchors();
    for (size_t k = 0; k < 4; ++k) {
        const sMKS6Line& line = anchors[k];
        if (!line.Complete())
            continue;
        const float x1 = view->TimeToX(line.first.time, GetPeriod()), x2 = view->TimeToX(line.second.time, GetPeriod());
        const float p = x1 == x2 ? line.second.value : MKS6ValueAt(x1, line.first.value, x2, line.second.value, x);
        text += QStringLiteral("\nLine %1: ").arg(k + 1) + FormatNumber(p, GetDigits());
    }
    return text;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CMKS6, kh::CMKS6::kTypeId);
