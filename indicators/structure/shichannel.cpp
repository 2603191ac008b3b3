#include "indicators/structure/shichannel.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include <QIODevice>

#include "chart/model/kinds.h"
#include "indicators/kit/levellist.h"

namespace kh {

namespace {
constexpr sOutputLine kSHIOutputs[] = {
    {u"Upper Line", -1, eWidth::I32, CIndicator::kLine, u"SHI [L1]: "},
    {u"Lower Line", -1, eWidth::I32, CIndicator::kLine, u"SHI [L2]: "},
};

// The half-width a period asks for when none is given.
int HalfWidthOfPeriod(int minutes)
{
    switch (minutes) {
    case 1: return 12;
    case 5: return 48;
    case 15: return 24;
    case 30: return 24;
    case 60: return 12;
    case 240: return 15;
    case 1440: return 10;
    case 10080: return 6;
    default: return 0;
    }
}

// Which of the bars from `from` on are fractals (entry b - from for bar b): the newest extreme of
// their window b - w .. b + w (bar 0 never takes part, a bar that is no number neither is one nor
// counts). Each bar is compared with the best number of the w bars on either side. Those come
// from the bests of blocks of w bars, from each block's start up to every bar and from every bar
// to the block's end: a window of w bars spans two blocks at most, so its best is the better of
// two. The search is linear in the bars it looks at however wide the windows, without a branch on
// the prices; it looks at no bar before from - w.
std::vector<bool> Fractals(std::span<const float> values, int w, bool lows, int from)
{
    const int n = int(values.size());
    from = std::max(from, 1);
    std::vector<bool> out(size_t(std::max(n - from, 0)), false);
    if (n < 2 || from >= n)
        return out;
    auto better = [lows](float a, float b) { return lows ? a < b : a > b; };
    // The better number of two; NaN when neither is one.
    auto best = [&](float a, float b) { return better(b, a) || a != a ? b : a; };
    const float none = std::numeric_limits<float>::quiet_NaN();
    // Bars lo .. n - 1 in blocks of w from lo: up to[j] the best from the block's start to j,
    // on[j] the best from j to the block's end. (A half-width of 0 has empty windows.)
    const int lo = std::max(1, from - w), count = n - lo, size = std::max(w, 1);
    std::vector<float> upTo(static_cast<size_t>(count)), on(static_cast<size_t>(count));
    for (int start = 0; start < count; start += size) {
        const int end = std::min(start + size, count);
        float acc = none;
        for (int j = start; j < end; ++j)
            upTo[size_t(j)] = acc = best(acc, values[size_t(lo + j)]);
        acc = none;
        for (int j = end - 1; j >= start; --j)
            on[size_t(j)] = acc = best(acc, values[size_t(lo + j)]);
    }
    // The best of bars s .. e (no more than w of them, within lo .. n - 1).
    auto range = [&](int s, int e) {
        if (s > e)
            return none;
        const int i = s - lo, k = e - lo;
        return i / size == k / size ? (i % size == 0 ? upTo[size_t(k)] : on[size_t(i)]) : best(on[size_t(i)], upTo[size_t(k)]);
    };
    for (int b = from; b < n; ++b) {
        const float v = values[size_t(b)];
        const float nw = range(b + 1, std::min(b + w, n - 1)), ol = range(std::max(1, b - w), b - 1);
        out[size_t(b - from)] = !std::isnan(v) && (std::isnan(nw) || better(v, nw)) && (std::isnan(ol) || !better(ol, v));
    }
    return out;
}
} // namespace

sSHILegacyFibo::sSHILegacyFibo()
{
    static constexpr float kValues[16] = {0.236f, 0.382f, 0.5f, 0.618f, 0.764f, 1.0f, 1.236f, 1.382f,
                                          1.5f,   1.618f, 2.0f, 2.618f, 3.0f,   3.618f, 4.0f, 5.0f};
    for (int i = 0; i < 16; ++i) {
        lines[i] = {i == 1 || i == 3 ? 1 : 0, 0xFFFFFF, 2, 1.0f, 0x00B400};
        values[i] = kValues[i];
    }
}

float sSHILine::At(int bar) const
{
    if (endBar == startBar)
        return startValue;
    return float(startValue + double(bar - startBar) * (endValue - startValue) / double(endBar - startBar));
}

const sIndicatorDescriptor CSHIChannel::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CSHIChannel",
    .displayName = u"SHI Channel",
    .catalogue = {kCatalogueTrend, 18, u"SHI Channel"},
    .key = u"SHI Channel",
    .stem = u"SHIChannel",
    .paramSize = sizeof(sSHIChannelParam),
    .appearanceSize = sizeof(sSHIChannelAppearance),
    .outputs = kSHIOutputs,
    .seriesField = -1,
    .sheetCaption = u"SHI Channel Settings",
};

std::optional<sSHIChannel> FindSHIChannel(std::span<const float> high, std::span<const float> low,
                                          const sSHIChannelParam& p, int periodMinutes)
{
    const int n = int(std::min(high.size(), low.size()));
    if (n < 2)
        return std::nullopt;
    const int span = p.allBars > 0 && p.allBars <= n ? p.allBars : n;
    // A window wider than the bars finds what the bars give: bounded by them.
    const int w = std::min(p.fractalBars > 0 ? p.fractalBars : HalfWidthOfPeriod(periodMinutes), n);
    // The search reads the bars from n - span + 1 on: only theirs are worked out.
    const int from = n - span + 1;
    const std::vector<bool> lowFractal = Fractals(low.first(size_t(n)), w, true, from),
                            highFractal = Fractals(high.first(size_t(n)), w, false, from);
    enum class eKind { Undecided, Low, High } kind = eKind::Undecided;
    int p1 = 0, p2 = 0;
    float v1 = 0, v2 = 0;
    for (int pos = 3; pos < span && p2 == 0; ++pos) {
        const int b = n - pos;
        if (kind != eKind::High && lowFractal[size_t(b - from)]) {
            if (kind == eKind::Undecided) {
                kind = eKind::Low;
                p1 = pos;
                v1 = low[size_t(b)];
                continue;
            }
            p2 = pos;
            v2 = low[size_t(b)];
            break;
        }
        if (kind != eKind::Low && highFractal[size_t(b - from)]) {
            if (kind == eKind::Undecided) {
                kind = eKind::High;
                p1 = pos;
                v1 = high[size_t(b)];
                continue;
            }
            p2 = pos;
            v2 = high[size_t(b)];
        }
    }
    if (p2 == 0)
        return std::nullopt;
    const float o = (v2 - v1) / float(p2 - p1);
    // e and d: the two lines at the last bar (position 1); a line reads x + (j - 1) * o at
    // position j.
    const float e = v1 - float(p1 - 1) * o;
    // The outermost opposite price over the positions to the second fractal; a bar without one
    // is left out, and without any there is no channel.
    const bool highs = kind == eKind::High;
    const std::span<const float> opposite = highs ? low : high;
    float d = std::numeric_limits<float>::quiet_NaN();
    for (int j = 3; j <= p2; ++j) {
        const float v = opposite[size_t(n - j)];
        if (std::isnan(v))
            continue;
        if (std::isnan(d) || (highs ? v < d + float(j - 1) * o : v > d + float(j - 1) * o))
            d = v - float(j - 1) * o;
    }
    if (std::isnan(d))
        return std::nullopt;
    sSHIChannel c;
    c.slope = o;
    const int start = n - span, end = n - 1;
    sSHILine fractal{start, end, e + float(span - 1) * o, e};
    sSHILine other{start, end, d + float(span - 1) * o, d};
    c.middle = {start, end, (fractal.startValue + other.startValue) / 2, (e + d) / 2};
    c.upper = other.startValue > fractal.startValue ? other : fractal;
    c.lower = other.startValue > fractal.startValue ? fractal : other;
    return c;
}

CSHIChannel::CSHIChannel(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
    SetShortName(QStringLiteral("SHIChannel"));
    InitLevels(*this, {0.382f, 0.618f}, QStringLiteral("SHIFibo"));
}

void CSHIChannel::FixParams(CParamFix& fix) const
{
    // The half-width sizes every fractal's window; 0 and below go by the period.
    fix.Length(fix.Block<sSHIChannelParam>().fractalBars, "Fractal Bars", INT32_MIN, kMaxKindLength);
}

void CSHIChannel::Compute()
{
    const std::span<const float> high = Input(m_param.high), low = Input(m_param.low);
    if (high.empty() || low.empty() || GetBarCount() < 2)
        return;
    std::optional<sSHIChannel> c = FindSHIChannel(high, low, m_param, GetPeriod());
    // No channel: the lines hold 0, nothing from an earlier calculation.
    const std::span<float> upper = Output(0), lower = Output(1);
    std::fill(upper.begin(), upper.end(), 0.0f);
    std::fill(lower.begin(), lower.end(), 0.0f);
    if (c) {
        const size_t n = std::min({high.size(), low.size(), upper.size(), lower.size()});
        for (size_t j = size_t(std::max(c->upper.startBar, 0)); j < n; ++j) {
            const float back = float(int(j) - c->upper.startBar) * c->slope;
            upper[j] = c->upper.startValue - back;
            lower[j] = c->lower.startValue - back;
        }
    }
    std::lock_guard g(BufferLock());
    m_channel = c;
}

void CSHIChannel::GetMinMax(FILETIME first, FILETIME last, float&, float&, int&)
{
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
}

void CSHIChannel::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    std::optional<sSHIChannel> c;
    {
        std::lock_guard g(BufferLock());
        c = m_channel;
    }
    const std::span<const FILETIME> times = GetTimes();
    if (!c || m_firstVisible < 0 || c->upper.endBar >= int(times.size()) || c->upper.startBar < 0)
        return;
    const sSHIChannelAppearance a = LookOf<sSHIChannelAppearance>(view);
    const int period = GetPeriod();
    const int x1 = int(view->TimeToX(times[size_t(c->upper.startBar)], period));
    const int x2 = int(view->TimeToX(times[size_t(c->upper.endBar)], period));
    struct sEnds {
        QPoint start, end;
    };
    // Each line through its own values at the channel's first and last bars, wherever the
    // plot's right edge lies.
    auto ends = [&](const sSHILine& l) {
        return sEnds{{x1, view->PriceToY(l.startValue)}, {x2, view->PriceToY(l.endValue)}};
    };
    const sEnds up = ends(c->upper), down = ends(c->lower), mid = ends(c->middle);
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.Pen();
    auto draw = [&](const sLineI& r, const sEnds& e) {
        dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(r.penStyle), std::clamp(r.width, 0, 100), r.lineColor));
        dc.Line(e.start.x(), e.start.y(), e.end.x(), e.end.y());
    };
    draw(a.up, up);
    draw(a.down, down);
    draw(a.middle, mid);
    for (int i = 0; i < GetLevelCount(); ++i) {
        const sLevelLine* l = GetLevel(i);
        if (!l || !std::isfinite(l->value))
            continue;
        const float f = l->value, w = l->line.WidthF();
        dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(l->line.penStyle), std::isfinite(w) ? int(std::clamp(w, 0.0f, 100.0f)) : 1,
                                      l->line.lineColor));
        auto along = [f](QPoint a1, QPoint b1) {
            return QPoint(int(a1.x() + f * float(b1.x() - a1.x())), int(a1.y() + f * float(b1.y() - a1.y())));
        };
        const QPoint s = along(up.start, down.start), e = along(up.end, down.end);
        dc.Line(s.x(), s.y(), e.x(), e.y());
    }
    dc.SelectPen(old);
    view->ClipToPane(dc);
    const float u = c->upper.endValue, l = c->lower.endValue;
    view->DrawPriceLabel(dc, a.up.showMarker, a.up.lineColor, a.up.markerTextColor, u, GetDigits());
    view->DrawPriceLabel(dc, a.down.showMarker, a.down.lineColor, a.down.markerTextColor, l, GetDigits());
    view->DrawPriceLabel(dc, a.middle.showMarker, a.middle.lineColor, a.middle.markerTextColor, (u + l) / 2, GetDigits());
}

COLORREF CSHIChannel::GetColor() const
{
    const CChartObjectView* view = GetCurrentView();
    return view ? LookOf<sSHIChannelAppearance>(view).up.lineColor : kNoColor;
}

// The lines at a bar as the series hold them (0 outside the channel's bars), the middle halfway.
std::optional<std::array<float, 3>> CSHIChannel::LinesAt(int bar) const
{
    const std::span<const float> up = OutputValues(0), down = OutputValues(1);
    if (bar < 0 || size_t(bar) >= up.size() || size_t(bar) >= down.size())
        return std::nullopt;
    const float u = up[size_t(bar)], d = down[size_t(bar)];
    return std::array<float, 3>{u, (u + d) / 2, d};
}

int CSHIChannel::CheckPoint(int bar, int, int y, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    if (!view || !m_channel || bar < m_channel->upper.startBar || bar >= GetBarCount() - 1)
        return 0;
    const auto lines = LinesAt(bar);
    if (!lines)
        return 0;
    for (float v : *lines)
        if (std::abs(view->PriceToY(v) - y) <= 6)
            return 1;
    return 0;
}

QString CSHIChannel::GetCursorValueAsText(const QString&, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    const std::array<float, 3> v = LinesAt(bar).value_or(std::array<float, 3>{});
    return QLatin1String("     Up: ") + FormatNumber(v[0], GetDigits()) + QLatin1String("\nMiddle: ") +
           FormatNumber(v[1], GetDigits()) + QLatin1String("\n  Down: ") + FormatNumber(v[2], GetDigits());
}

bool CSHIChannel::Save(QIODevice& file) const
{
    if (!CFamilyKind::Save(file) ||
        file.write(reinterpret_cast<const char*>(&m_legacy), sizeof m_legacy) != qint64(sizeof m_legacy))
        return false;
    return WriteLevelList(file, *this);
}

bool CSHIChannel::ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block)
{
    m_legacyLoaded = m_levelsLoaded = false;
    m_loadedLevels.clear();
    if (!CFamilyKind::ReadParamRecord(file, version, block))
        return false;
    if (version >= kLegacyVersion) {
        if (file.read(reinterpret_cast<char*>(&m_loadedLegacy), sizeof m_loadedLegacy) != qint64(sizeof m_loadedLegacy))
            return false;
        m_legacyLoaded = true;
    }
    if (version < kLevelsVersion)
        return true;
    m_levelsLoaded = ReadLevelList(file, m_loadedLevels);
    return m_levelsLoaded;
}

bool CSHIChannel::Load(QIODevice& file, int version)
{
    if (!CFamilyKind::Load(file, version))
        return false;
    // What the record carries replaces the object's only once all of it was read.
    if (m_legacyLoaded)
        m_legacy = m_loadedLegacy;
    if (m_levelsLoaded) {
        CLoadNotesScope::Add(GetName(), FixLevelList(m_loadedLevels, kMaxLevelRatio, true));
        ReplaceLevels(*this, m_loadedLevels);
    }
    m_loadedLevels.clear();
    return true;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CSHIChannel, kh::CSHIChannel::kTypeId);
