/*
 * Turns the highest high and lowest low of the last `length` bars into thirteen evenly spaced
 * prices and draws them as horizontal lines. Compute finds the range, MurreyLines picks the octave
 * frame, and each output is filled with one price over all its bars. The m_octave flag carries the
 * outcome: while it is false, Paint, CheckPoint and GetMinMax leave the lines of 0 alone.
 * Painting, hit testing and the cursor text hold BufferLock while they read the outputs. Line
 * index k means the same line in kMurreyOutputs, in the appearance records and in the outputs, so
 * the three must keep one order.
 */
#include "indicators/structure/murrey.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "chart/model/kinds.h"
#include "indicators/structure/edgenames.h"

namespace kh {

namespace {
// The offset i * sizeof(sLineF) works because `lines` is the first member of sMurreyAppearance.
// Only the two outermost lines pass true for inRange; the other eleven lie between them.
#define KH_MURREY_LINE(i, name, inRange) \
    {u##name, int(i * sizeof(sLineF)), eWidth::F32, CIndicator::kLine, u"MMath : ", u##name, inRange}
constexpr sOutputLine kMurreyOutputs[] = {
    KH_MURREY_LINE(0, "[-2/8]P", true),   KH_MURREY_LINE(1, "[-1/8]P", false), KH_MURREY_LINE(2, "[0/8]P", false),
    KH_MURREY_LINE(3, "[1/8]P", false),   KH_MURREY_LINE(4, "[2/8]P", false),  KH_MURREY_LINE(5, "[3/8]P", false),
    KH_MURREY_LINE(6, "[4/8]P", false),   KH_MURREY_LINE(7, "[5/8]P", false),  KH_MURREY_LINE(8, "[6/8]P", false),
    KH_MURREY_LINE(9, "[7/8]P", false),   KH_MURREY_LINE(10, "[8/8]P", false), KH_MURREY_LINE(11, "[+1/8]P", false),
    KH_MURREY_LINE(12, "[+2/8]P", true),
};
#undef KH_MURREY_LINE

// Bands exclude their lower bound and include the upper one: 250 gives 100, 250.5 gives 1000. A
// high of 0 or less, or above 250000, matches no band and gives 1.
float Fractal(float h)
{
    struct Band {
        float above, upTo, fractal;
    };
    static constexpr Band kBands[] = {{25000, 250000, 100000}, {2500, 25000, 10000},       {250, 2500, 1000},
                                      {25, 250, 100},          {6.25f, 25, 12.5f},         {3.125f, 6.25f, 6.25f},
                                      {1.5625f, 3.125f, 3.125f}, {0.390625f, 1.5625f, 1.5625f}, {0, 0.390625f, 0.1953125f}};
    for (const Band& b : kBands)
        if (h > b.above && h <= b.upTo)
            return b.fractal;
    return 1;
}
} // namespace

const sIndicatorDescriptor CMurrey::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMurrey",
    .displayName = u"Murrey Math",
    .catalogue = {kCatalogueGeneral, 10, u"Murrey Math"},
    .key = u"Murrey Math",
    .stem = u"Murrey",
    .paramSize = sizeof(sMurreyParam),
    .appearanceSize = sizeof(sMurreyAppearance),
    .outputs = kMurreyOutputs,
    .defaultLine = 6,
    .seriesField = offsetof(sMurreyParam, data),
    .sheetCaption = u"Murrey Math Settings",
};

std::optional<std::array<float, kMurreyLines>> MurreyLines(float h, float l)
{
    // Example: h = 110 and l = 100 give f = 100 and r = 10. A range without one finite bar arrives
    // as minus and plus infinity, so r is negative and is refused next; !(r > 0) also refuses NaN.
    const float f = Fractal(h);
    const float r = h - l;
    if (!(r > 0) || !std::isfinite(r))
        return std::nullopt;
    // Whole halvings of f that still cover the range: f / r = 10 has log2 3.32, so sum = 3. The
    // limit of 120 keeps the power of two below a normal float.
    const float sum = std::floor(float(std::log(double(f / r))) / float(std::log(2.0)));
    if (!std::isfinite(sum) || std::fabs(sum) > 120)
        return std::nullopt;
    // The octave is at least r and less than twice r: 0.125 * 100 = 12.5 for a range of 10. One
    // octave up from mn = 100 reaches 112.5, above h; otherwise two octaves are taken, which cover
    // h.
    const float o = std::pow(0.5f, sum) * f;
    const float mn = std::floor(l / o) * o;
    const float mx = mn + o > h ? mn + o : mn + 2 * o;
    const float d = mx - mn;
    // The x values are candidate tops, with 0 meaning not chosen. Since r exceeds d / 4, windows
    // such as those of x2 and x4, which overlap only for ranges up to d / 8, cannot both match, so
    // the sum below simply selects one. x6, the whole frame, is the fallback.
    const float x2 = l >= mn + 3 * d / 16 && h <= mn + 9 * d / 16 ? mn + d / 2 : 0;
    const float x1 = l >= mn - d / 8 && h <= mn + 5 * d / 8 && x2 == 0 ? mn + d / 2 : 0;
    const float x4 = l >= mn + 7 * d / 16 && h <= mn + 13 * d / 16 ? mn + 3 * d / 4 : 0;
    const float x5 = l >= mn + 3 * d / 8 && h <= mn + 9 * d / 8 && x4 == 0 ? mx : 0;
    const float x3 = l >= mn + d / 8 && h <= mn + 7 * d / 8 && x1 == 0 && x2 == 0 && x4 == 0 && x5 == 0 ? mn + 3 * d / 4 : 0;
    const float x6 = x1 + x2 + x3 + x4 + x5 == 0 ? mx : 0;
    const float top = x1 + x2 + x3 + x4 + x5 + x6;
    // Each bottom pairs with the top of the same number: x1 the lower half, x2 the second quarter,
    // x3 the middle half. For h = 113 and l = 101, mn = 100 and d = 25, so x1 gives the frame 100
    // to 112.5.
    const float y1 = x1 > 0 ? mn : 0, y2 = x2 > 0 ? mn + d / 4 : 0, y3 = x3 > 0 ? mn + d / 4 : 0;
    const float y4 = x4 > 0 ? mn + d / 2 : 0, y5 = x5 > 0 ? mn + d / 2 : 0;
    const float y6 = top > 0 && y1 + y2 + y3 + y4 + y5 == 0 ? mn : 0;
    const float bottom = y1 + y2 + y3 + y4 + y5 + y6;
    const float step = (top - bottom) / 8;
    std::array<float, kMurreyLines> lines{};
    // Two steps below the frame, so index 2 is [0/8] and index 10 is [8/8]. A frame of 100 to
    // 112.5 has step 1.5625 and runs from 96.875 to 115.625.
    lines[0] = bottom - 2 * step;
    for (int k = 1; k < kMurreyLines; ++k)
        lines[size_t(k)] = lines[size_t(k - 1)] + step;
    return lines;
}

// The base receives the addresses of m_param and m_appearance before those members are
// constructed; Construct runs in the body, when they hold their defaults.
CMurrey::CMurrey(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
    SetShortName(QStringLiteral("MurreyMath"));
    SetDigits(2);  // until the source's digits are taken over
}

void CMurrey::FixParams(CParamFix& fix) const
{
    sMurreyParam& p = fix.Block<sMurreyParam>();
    fix.Length(p.length, "Length");
}

// An index outside 0..12 falls back to [4/8], the descriptor's defaultLine.
const float* CMurrey::GetSeries(int line) const
{
    return CFamilyKind::GetSeries(line >= 0 && line < kMurreyLines ? line : 6);
}

void CMurrey::Compute()
{
    // The data series only has to be non-empty; its values play no part in the range.
    const std::span<const float> high = Input(m_param.high), low = Input(m_param.low);
    if (Input(m_param.data).empty() || high.empty() || low.empty())
        return;
    // The range of the last `length` bars; a bar that is no number is left out.
    const size_t n = std::min(high.size(), low.size());
    // With 200 bars and length 64 the scan starts at bar 136; with 50 bars it starts at 0.
    const size_t from = n - std::min(n, size_t(m_param.length));
    float h = -std::numeric_limits<float>::infinity(), l = std::numeric_limits<float>::infinity();
    for (size_t i = from; i < n; ++i) {
        if (std::isfinite(high[i]))
            h = std::max(h, high[i]);
        if (std::isfinite(low[i]))
            l = std::min(l, low[i]);
    }
    // No octave (a flat or unusable range): every line 0, nothing stale left.
    const auto octave = MurreyLines(h, l);
    const std::array<float, kMurreyLines> lines = octave.value_or(std::array<float, kMurreyLines>{});
    for (int k = 0; k < kMurreyLines; ++k) {
        const std::span<float> out = Output(k);
        std::fill(out.begin(), out.end(), lines[size_t(k)]);
    }
    // Stored after the outputs are filled. It is atomic because GetMinMax reads it without taking
    // BufferLock.
    m_octave = octave.has_value();
}

// Without an octave the caller's min, max and digits stay untouched, so the lines of 0 do not
// stretch the scale down to 0.
void CMurrey::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
{
    if (m_octave)
        CFamilyKind::GetMinMax(first, last, min, max, digits);
}

void CMurrey::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    // The outputs may hold fewer bars than the source gained since the last calculation.
    const int n = std::min(GetBarCount(), int(OutputValues(0).size()));
    if (!view || n <= 0 || !m_octave)
        return;
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    const sMurreyAppearance a = LookOf<sMurreyAppearance>(view);
    const int w = PaintWidth(a.lines[0].width, *view);
    std::vector<GdiPen> pens;
    for (const sLineF& r : a.lines)
        pens.push_back(GdiPen::Geometric(PenStyleOf(r.penStyle), w, r.lineColor));
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.SelectPen(pens[0]);
    for (int k = 0; k < kMurreyLines; ++k) {
        dc.SelectPen(pens[size_t(k)]);
        DrawSeries(dc, OutputValues(k).data(), view, kLine, pens[size_t(k)], w, a.lines[k].lineColor, 0, k, 0);
        if (view->IsSelected())
            DrawPointMarkers(dc, OutputValues(k).data(), view, a.lines[k].lineColor);
    }
    // A mark from [-2/8] to [+2/8] every fourth bar back from the last visible one, in the
    // colours of [0/8] to [7/8] in turn.
    const std::span<const FILETIME> times = GetTimes();
    if (!times.empty() && m_firstVisible >= 0 && m_lastVisible >= 0) {
        int pen = 2;
        // The start is capped by times and outputs as well, so both lookups stay in bounds. From
        // bar 100 the marks fall on 100, 96, 92 and so on; the eight pens 2 to 9 repeat every 32
        // bars, at 68 again.
        for (int i = std::min({m_lastVisible, int(times.size()) - 1, n - 1}); i >= m_firstVisible; i -= 4) {
            dc.SelectPen(pens[size_t(pen)]);
            const int x = int(view->TimeToX(times[size_t(i)], GetPeriod()));
            dc.Line(x, view->PriceToY(OutputValues(0)[size_t(i)]), x, view->PriceToY(OutputValues(12)[size_t(i)]));
            pen = pen == 9 ? 2 : pen + 1;
        }
    }
    // The old pen goes back before `pens` is destroyed, since GDI must not delete a pen that is
    // still selected.
    dc.SelectPen(old);
    std::vector<sEdgeName> names;
    // Owns the Latin-1 bytes that `names` points into, so it has to outlive the DrawEdgeNames
    // call.
    std::vector<QByteArray> texts;
    for (int k = 0; k < kMurreyLines; ++k)
        texts.push_back(QString::fromUtf16(kMurreyOutputs[k].name).toLatin1());
    for (int k = 0; k < kMurreyLines; ++k)
        names.push_back({texts[size_t(k)].constData(), OutputValues(k)[size_t(n - 1)], a.lines[k].lineColor});
    DrawEdgeNames(dc, *view, names, 0);
    view->ClipToPane(dc);
}

int CMurrey::CheckPoint(int bar, int x, int y, CChartObjectView*)
{
    std::lock_guard g(BufferLock());
    // IsNearLine gets a bare pointer without a length, so the upper bound is tested here; the last
    // bar is refused too.
    if (!m_octave || bar + 1 >= int(OutputValues(0).size()))
        return 0;
    for (int k = 0; k < kMurreyLines; ++k)
        if (IsNearLine(bar, OutputValues(k).data(), x, y))
            return 1;
    return 0;
}

QString CMurrey::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    if (view && view->IsChartLocked())
        SetLabel(QStringLiteral("Locked"));
    std::lock_guard g(BufferLock());
    QString text = heading + QLatin1Char('\n') + GetLabel() + QLatin1Char('\n');
    // Counts down so that the text lists [+2/8] first, as on the chart.
    for (int k = kMurreyLines - 1; k >= 0; --k)
        text += QLatin1Char('\n') + QString::fromUtf16(kMurreyOutputs[k].name) + QLatin1String(": ") + ValueAt(k, bar);
    return text;
}

QString CMurrey::GetValueText(int line, int bar, int withPrefix) const
{
    // Unlike GetSeries, an unknown line gives empty text and not the value of [4/8].
    if (line < 0 || line >= kMurreyLines)
        return {};
    return CFamilyKind::GetValueText(line, bar, withPrefix);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CMurrey, kh::CMurrey::kTypeId);
