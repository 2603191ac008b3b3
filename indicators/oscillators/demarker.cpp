/*
 * Turns the up moves of one input line and the down moves of another into a 0 to 100 oscillator
 * with marks on long stays beyond a level. Compute takes its thresholds from the appearance block,
 * so the levels affect the marks as well as the drawing. Calculation fills the output and m_marks
 * together, and Paint reads both later, which is why the two run under the buffer lock. Paint
 * draws the levels first, then the line, then the marks.
 */
#include "indicators/oscillators/demarker.h"

#include <algorithm>
#include <cmath>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"

namespace kh {

namespace {
// The 12 is the offset of `line` in sDeMarkerAppearance, after the three showLevel flags.
constexpr sOutputLine kOutputs[] = {{u"DM Value", 12, eWidth::F32, CIndicator::kLine, u"DeMark: ", u"Value"}};
} // namespace

const sIndicatorDescriptor CDeMarker::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CDeMarker",
    .displayName = u"DeMarker Indicator",
    .catalogue = {kCatalogueNamed, 1, u"DeMarker Indicator"},
    .key = u"DeMarker",
    .stem = u"DeMarker",
    .paramSize = sizeof(sDeMarkerParam),
    .appearanceSize = sizeof(sDeMarkerAppearance),
    .outputs = kOutputs,
    .ownPane = true,
    .scaleKey = u"Scale100",
    .digitsFromSource = false,
    .digits = 2,
    .widthAtLeastOne = false,
    .labelBeforeDefaults = true,
    .ui = eUi::Editor,
    .helpContext = 130,
    .sheetCaption = u"DeMarker Indicator Properties",
    .dialogsName = u"DeMarker",
};

void CalcDeMarker(std::span<const float> high, std::span<const float> low, std::span<float> out, std::span<float> marks,
                  const sDeMarkerParam& p, float upper, float lower)
{
    const size_t n = std::min({high.size(), low.size(), out.size(), marks.size()});
    // A length out of range leaves both spans untouched; Compute has already cleared the marks by
    // then, so no old ones survive.
    if (n == 0 || !LengthInRange(p.length))
        return;
    std::fill_n(marks.begin(), n, 0.0f);
    out[0] = 50.0f;
    if (!p.calculate) {
        // Nothing is worked out past bar 0: a neutral line rather than what was there before.
        std::fill_n(out.begin(), n, 50.0f);
        return;
    }
    // The length may be fractional. The default of 21 gives 2 / 22, about 0.09.
    const float alpha = 2.0f / (p.length + 1.0f);
    // Equal seeds start the ratio at 50 and fade as real moves come in. With length 3 (alpha 0.5),
    // a first up move of 2 and no down move give 26 and 25, so the value is about 50.98.
    float eu = 50.0f, ed = 50.0f;
    int above = 0, below = 0;
    for (size_t i = 1; i < n; ++i) {
        // Falls count as 0 here and rises as 0 below, so neither average turns negative and the
        // ratio stays within 0 to 100.
        const float up = high[i] > high[i - 1] ? high[i] - high[i - 1] : 0.0f;
        const float down = low[i - 1] > low[i] ? low[i - 1] - low[i] : 0.0f;
        eu = (1.0f - alpha) * eu + alpha * up;
        ed = (1.0f - alpha) * ed + alpha * down;
        // Both moves decayed to nothing on a long flat run: neutral, not 0/0.
        const float v = ed + eu == 0.0f ? 50.0f : eu / (ed + eu) * 100.0f;
        out[i] = v;
        if (v > upper) {
            ++above;
            below = 0;
            // Equality, not "at least", puts one mark on each run: with a duration of 6, a stay of
            // ten bars is marked on its sixth only. The count is at least 1 here, so a duration of
            // 0 or less gives no marks.
            if (above == p.duration)
                marks[i] = 1.0f;
        } else if (v < lower) {
            ++below;
            above = 0;
            if (below == p.duration)
                marks[i] = 2.0f;
        } else {
            // A value exactly on a level counts as inside and ends either run.
            above = below = 0;
        }
    }
}

CDeMarker::CDeMarker(IChartHost& host) : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {}, true)
{
    Construct();
}

void CDeMarker::FixParams(CParamFix& fix) const
{
    // The duration needs no correction, since CalcDeMarker copes with any integer.
    fix.Length(fix.Block<sDeMarkerParam>().length, "Length");
}

void CDeMarker::SetSource(CChartObject* source, int) { m_source = source; }

QString CDeMarker::MakeLabel() const
{
    return FormatNumber(m_param.length, 3) + QStringLiteral(", %1").arg(m_param.duration);
}

void CDeMarker::Compute()
{
    // Painting reads the work series under the same lock.
    std::lock_guard g(BufferLock());
    // The thresholds follow the levels of the view last made, or the object's own block.
    const sDeMarkerAppearance a = BlockOf<sDeMarkerAppearance>(AppearanceOf(GetCurrentView()));
    const std::span<float> out = Output(0);
    // Sized to the output, so that a bar has the same index in both.
    m_marks.assign(out.size(), 0.0f);
    // Level 0 is the upper threshold and level 2 the lower; the middle one is only drawn.
    CalcDeMarker(Input(m_param.upSeries), Input(m_param.downSeries), out, m_marks, m_param, a.levelValue[0],
                 a.levelValue[2]);
}

void CDeMarker::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const sDeMarkerAppearance a = LookOf<sDeMarkerAppearance>(view);
    view->ClipToPlotArea(dc);
    // Drawn before the base class paints, so the oscillator line lies over the levels.
    for (int l = 0; l < 3; ++l)
        if (a.showLevel[l])
            DrawLevelLine(dc, *view, a.level[l].penStyle, a.level[l].width, a.level[l].lineColor, a.levelValue[l]);
    view->ClipToPane(dc);
    CKitIndicator::Paint(dc, first, last, view);
    // The marks: the duration as text in the line colour, over the value above the upper level.
    const std::span<const float> out = OutputValues(0);
    // The size is cast to int before 1 is taken off, so an empty m_marks gives -1 and the check
    // below returns, where an unsigned size would wrap around.
    const int from = std::max(m_firstVisible, 0), to = std::min({m_lastVisible, n - 1, int(m_marks.size()) - 1});
    if (from > to)
        return;
    view->ClipToPlotArea(dc);
    const COLORREF oldText = dc.SetTextColor(a.line.lineColor);
    const std::span<const FILETIME> times = GetTimes();
    const QString text = QString::number(m_param.duration);
    for (int i = from; i <= to && size_t(i) < times.size(); ++i) {
        if (m_marks[size_t(i)] == 0.0f)
            continue;
        const int x = int(view->TimeToX(times[size_t(i)], GetPeriod()));
        // Pixel rows grow downwards, so subtracting lifts the text: a mark above the upper level
        // sits 12 pixels over its value, one below the lower level starts at the value.
        const int y = view->PriceToY(out[size_t(i)]) - (m_marks[size_t(i)] == 1.0f ? kMarkRaise : 0);
        dc.TextOut(x, y, text);
    }
    // Puts back the device's text colour, and the pane clip after it, for whatever is painted
    // next.
    dc.SetTextColor(oldText);
    view->ClipToPane(dc);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CDeMarker, kh::CDeMarker::kTypeId);
