/*
 * Carries the generic half of an indicator: a descriptor table and two raw byte blocks, parameters
 * and appearance, drive setup, storage, painting, texts and saving, so a kind adds little beyond
 * Compute. Construct fills the object from the table and the stored defaults; SyncWithSource then
 * takes bar count, scale and digits from the source, Calculate runs Compute, and the paint and
 * text methods read the buffers. Output l and descriptor line l share one index throughout. Bar
 * count, buffer sizes and parameter bytes belong together, so the methods that change or read them
 * after construction mostly do so under BufferLock.
 */
#include "indicators/kit/kitindicator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include <QIODevice>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "chart/model/charthost.h"
#include "chart/model/chartio.h"
#include "chart/model/gdi.h"
#include "chart/model/level.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "core/kit/vectorstate.h"

namespace kh {

namespace {

// Descriptor texts may be null; they become an empty string here.
QString Text(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

// std::max and std::min of `hi` and `lo` with each finite value in turn.
void FiniteRangeInTurn(const float* v, size_t n, float& lo, float& hi)
{
    float h = hi, l = lo;
    for (size_t i = 0; i < n; ++i) {
        // NaN fails this comparison and an infinity exceeds the largest float, so one test drops
        // both.
        const bool finite = std::fabs(v[i]) <= std::numeric_limits<float>::max();
        // The strict comparison keeps the earlier of two equal values, which decides between +0
        // and -0; the vector loops use the same strict form.
        h = finite && h < v[i] ? v[i] : h;
        l = finite && v[i] < l ? v[i] : l;
    }
    hi = h;
    lo = l;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Eight values into the lanes' extremes, the finite ones only.
[[gnu::target("avx2"), gnu::always_inline]] inline void TakeEightAvx2(const float* v, __m256& h, __m256& l)
{
    const __m256 largest = _mm256_set1_ps(std::numeric_limits<float>::max());
    // Clearing the sign bit gives the absolute value; the ordered comparison below is false for
    // NaN, so its lanes are never taken.
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 x = _mm256_loadu_ps(v);
    const __m256 finite = _mm256_cmp_ps(_mm256_and_ps(x, magnitude), largest, _CMP_LE_OQ);
    h = _mm256_blendv_ps(h, x, _mm256_and_ps(finite, _mm256_cmp_ps(h, x, _CMP_LT_OQ)));
    l = _mm256_blendv_ps(l, x, _mm256_and_ps(finite, _mm256_cmp_ps(x, l, _CMP_LT_OQ)));
}

// The four-lane loop below in eight lanes, each lane's extreme folded into `hi` and `lo` in
// turn; how many values it took. Four sets of lanes take 32 values a step: one set waits on
// its own compare and blend from step to step, and a chart's 30 averages range about 2,000
// values each at every paint.
[[gnu::target("avx2")]] size_t FiniteRangeAvx2(const float* v, size_t n, float& lo, float& hi)
{
    __m256 h[4], l[4];
    // Starting the lanes from the caller's range means the result can only widen it, and a lane
    // that meets no finite value folds back harmlessly.
    for (int k = 0; k < 4; ++k)
        h[k] = _mm256_set1_ps(hi), l[k] = _mm256_set1_ps(lo);
    size_t i = 0;
    // For n = 77 this loop takes 64 values and the next one 8, so 72 is returned; the caller's
    // four-lane loop goes on to 76 and the last value is taken in turn.
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k)
            TakeEightAvx2(v + i + 8 * size_t(k), h[k], l[k]);
    for (; i + 8 <= n; i += 8)
        TakeEightAvx2(v + i, h[0], l[0]);
    float hs[32], ls[32];
    for (int k = 0; k < 4; ++k) {
        _mm256_storeu_ps(hs + 8 * k, h[k]);
        _mm256_storeu_ps(ls + 8 * k, l[k]);
    }
    for (int k = 0; k < 32; ++k) {
        hi = hi < hs[k] ? hs[k] : hi;
        lo = ls[k] < lo ? ls[k] : lo;
    }
    return i;
}
#endif

// The same, four values at a time where the processor has the instructions (eight with AVX2).
// Values that compare equal are the same value but for +0 and -0, of which the turn keeps the
// first: a range that ends on a zero, or starts from NaN, is taken in turn again.
void FiniteRange(const float* v, size_t n, float& lo, float& hi)
{
#if defined(__SSE2__)
    // hi == hi is false only for NaN, so a range that starts from NaN goes straight to the loop in
    // turn.
    if (n >= 16 && hi == hi && lo == lo) {
        // Work on copies: hi and lo must still hold the starting range if the result is discarded
        // below.
        float rh = hi, rl = lo;
        size_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        if (UseAvx2())
            i = FiniteRangeAvx2(v, n, rl, rh);
#endif
        ClearVectorUpperHalves();
        const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        __m128 h = _mm_set1_ps(rh), l = _mm_set1_ps(rl);
        for (; i + 4 <= n; i += 4) {
            const __m128 x = _mm_loadu_ps(v + i);
            const __m128 finite = _mm_cmple_ps(_mm_and_ps(x, magnitude), largest);
            const __m128 up = _mm_and_ps(finite, _mm_cmplt_ps(h, x));
            const __m128 down = _mm_and_ps(finite, _mm_cmplt_ps(x, l));
            // Select by mask: x where the comparison held, the old extreme elsewhere.
            h = _mm_or_ps(_mm_and_ps(up, x), _mm_andnot_ps(up, h));
            l = _mm_or_ps(_mm_and_ps(down, x), _mm_andnot_ps(down, l));
        }
        float hs[4], ls[4];
        _mm_storeu_ps(hs, h);
        _mm_storeu_ps(ls, l);
        // Each lane holds its values' extreme or the start.
        for (int k = 0; k < 4; ++k) {
            rh = rh < hs[k] ? hs[k] : rh;
            rl = ls[k] < rl ? ls[k] : rl;
        }
        FiniteRangeInTurn(v + i, n - i, rl, rh);
        // The lanes do not meet values in array order, so a zero result may carry the wrong sign.
        // In that case nothing is stored and the whole array is run again from the untouched hi
        // and lo.
        if (rh != 0.f && rl != 0.f) {
            hi = rh;
            lo = rl;
            return;
        }
    }
#endif
    FiniteRangeInTurn(v, n, lo, hi);
}

} // namespace

void DrawLevelLine(Gdi& dc, const CChartObjectView& view, int style, float width, COLORREF colour, float value)
{
    // NaN and infinities have no place on the price scale, so they are stopped before PriceToY.
    if (!std::isfinite(value))
        return;
    style = PenStyleOf(style);
    // The fraction is cut and the width held to 0 through 100: 2.7 gives 2, 250 gives 100, and a
    // negative or NaN width gives 0.
    const int w = width > 0.0f && width <= 100.0f ? int(width) : (width > 100.0f ? 100 : 0);
    const GdiPen old = dc.SelectPen(GdiPen::Cosmetic(style, w, colour));
    const int y = view.PriceToY(value);
    dc.Line(1, y, view.GetPlotRight(), y);
    dc.SelectPen(old);
}

// Only the addresses of the two blocks are kept, and nothing is read through them here: where they
// are members of a derived class, they are not initialised yet. The blocks must live as long as
// the object. One buffer is made per descriptor line, which is what lets one index serve both.
CKitIndicator::CKitIndicator(IChartHost& host, const sIndicatorDescriptor& descriptor, void* param, void* appearance)
    : CIndicator(host), m_desc(descriptor), m_param(static_cast<uint8_t*>(param)),
      m_appearance(static_cast<uint8_t*>(appearance)), m_outputs(descriptor.outputs.size())
{
}

// Runs from the body of the kind's own constructor, as CTSF does, because it reads the parameter
// block and calls into the kind. Stored defaults are taken before the outputs are sized, so the
// sizes follow the parameters in force. The label is built on one side of that step or the other,
// as the descriptor says.
void CKitIndicator::Construct()
{
    SetKind(m_desc.kindId, Text(m_desc.displayName));
    std::vector<QString> names;
    for (const sOutputLine& o : m_desc.outputs)
        names.push_back(Text(o.name));
    SetLineNames(std::move(names));
    SetShortName(Text(m_desc.nameAtom ? m_desc.nameAtom : m_desc.key));
    if (m_desc.scaleKey)
        SetScaleKey(Text(m_desc.scaleKey));
    if (!m_desc.digitsFromSource)
        SetDigits(m_desc.digits);
    for (const sDefaultLevel& l : m_desc.levels)
        AddLinkedObject(std::make_shared<CLevel>(l.value, l.width, l.style, l.colour));
    SetOwnPane(m_desc.ownPane);
    if (m_desc.labelBeforeDefaults)
        RebuildLabel();
    TakeStoredDefaults();
    ResizeOutputs();
    if (!m_desc.labelBeforeDefaults)
        RebuildLabel();
}

void CKitIndicator::TakeStoredDefaults()
{
    // A stored block shorter than ours fills our leading bytes; one the kind cannot use is
    // dropped whole and the built-in values stay.
    std::vector<uint8_t> param(m_param, m_param + m_desc.paramSize);
    // The read goes into a copy, so a refused block leaves m_param as it was. With the stem "TSF"
    // the key is "TSFParam".
    if (ReadDefaultLeading(Host(), Text(m_desc.stem) + QLatin1String("Param"), param.data(), param.size()) &&
        CheckParams(param))
        std::memcpy(m_param, param.data(), param.size());
    ReadDefaultLeading(Host(), AppearanceKey(), m_appearance, m_desc.appearanceSize);
}

QString CKitIndicator::AppearanceKey() const
{
    // Without a name of its own the key comes from the stem: TSF gives "TSFAppearance".
    return m_desc.appearanceKey ? Text(m_desc.appearanceKey) : Text(m_desc.stem) + QLatin1String("Appearance");
}

void CKitIndicator::RebuildLabel() { SetTexts(Text(m_desc.key), MakeLabel()); }

// Takes a block whole or not at all: a wrong size, or a value FixParams would change, returns
// false with nothing altered. The buffers are resized after the copy because an output's shift may
// depend on the parameters.
bool CKitIndicator::ApplyParams(std::span<const uint8_t> block)
{
    if (block.size() != m_desc.paramSize || !CheckParams(block))
        return false;
    {
        std::lock_guard g(BufferLock());
        std::memcpy(m_param, block.data(), block.size());
    }
    ResizeOutputs();
    RebuildLabel();
    return true;
}

// A trial run of the fix, with the block standing as its own defaults: the block is valid exactly
// when the fix reports no change. Nothing is written back.
bool CKitIndicator::CheckParams(std::span<const uint8_t> block) const
{
    CParamFix fix(block, block);
    FixParams(fix);
    return !fix.Changed();
}

// Mends the block in place and returns a note of what changed. The parameters now in m_param serve
// as the defaults, so a caller must not overwrite them first; Load copies the block over only
// afterwards.
QStringList CKitIndicator::AdjustParams(std::span<uint8_t> block) const
{
    const std::span<const uint8_t> defaults(m_param, m_desc.paramSize);
    CParamFix fix(block, defaults);
    FixParams(fix);
    fix.CopyTo(block);
    QStringList notes = fix.Notes();
    // A kind that refuses what its fix does not mend keeps its defaults whole.
    if (!CheckParams(block)) {
        std::memcpy(block.data(), defaults.data(), std::min(block.size(), defaults.size()));
        notes << QStringLiteral("settings that cannot be used \u2192 the defaults");
    }
    return notes;
}

void CKitIndicator::WriteParamDefault(std::span<const uint8_t> block) const
{
    Host().WriteDefaultValue(Text(m_desc.stem) + QLatin1String("Param"), block.data(), block.size());
}

void CKitIndicator::WriteAppearanceDefault(std::span<const uint8_t> block) const
{
    Host().WriteDefaultValue(AppearanceKey(), block.data(), block.size());
}

// --- Source ---

void CKitIndicator::SetSource(CChartObject* source, int inputSeries)
{
    m_source = source;
    // The series index lives inside the parameter block, so Save writes it with the rest. TSF
    // leaves seriesField at 0, which puts the index in bytes 0 to 3; -1 or a field that does not
    // fit is skipped.
    if (m_desc.seriesField >= 0 && size_t(m_desc.seriesField) + 4 <= m_desc.paramSize) {
        const int32_t v = inputSeries;
        std::memcpy(m_param + m_desc.seriesField, &v, 4);
    }
}

int CKitIndicator::GetSourceSeries(int) const
{
    // The same test as in SetSource: -1 tells the caller that the kind has no series field to
    // choose by.
    if (m_desc.seriesField < 0 || size_t(m_desc.seriesField) + 4 > m_desc.paramSize)
        return -1;
    int32_t v = 0;
    std::memcpy(&v, m_param + m_desc.seriesField, 4);
    return v;
}

void CKitIndicator::SyncWithSource()
{
    if (!m_source)
        return;
    if (CIndicator* src = SourceIndicator())
        SetPeriod(src->GetPeriod());
    RefreshSourceTexts();
    const int n = std::max(m_source->GetBarCount(), 0);
    if (n != GetBarCount()) {
        // Bar count and buffer sizes change under one lock, since readers check a bar against
        // GetBarCount and then index the buffer. ResizeOutputs takes the lock again inside, so the
        // lock has to be re-entrant.
        std::lock_guard g(BufferLock());
        SetBarCount(n);
        ResizeOutputs();
    }
    // Only a kind without a scale key follows its source's scale; the others keep the one set in
    // Construct.
    if (!m_desc.scaleKey && GetScaleAtom() != m_source->GetScaleAtom())
        SetScaleAtom(m_source->GetScaleAtom());
    if (m_desc.digitsFromSource)
        SetDigits(m_source->GetDigits());
}

void CKitIndicator::ResizeOutputs()
{
    std::lock_guard g(BufferLock());
    // At least one slot is kept even without bars.
    const size_t n = size_t(std::max(GetBarCount(), 1));
    for (size_t i = 0; i < m_outputs.size(); ++i) {
        const int shift = OutputShift(int(i));
        // Only a forward shift needs room past the last bar: 500 bars with shift 10 give 510
        // slots, with shift -10 still 500. Resizing keeps the old values and fills new slots with
        // zero until the next calculation.
        m_outputs[i].resize(n + size_t(std::clamp(shift, 0, kMaxShift)));
    }
}

std::span<const float> CKitIndicator::Input(int sourceLine) const
{
    if (!m_source)
        return {};
    const float* s = m_source->GetSeries(sourceLine);
    // The source may have gained or lost bars since the last synchronisation, so the shorter count
    // bounds the span.
    const int n = std::min(GetBarCount(), m_source->GetBarCount());
    if (!s || n <= 0)
        return {};
    return {s, size_t(n)};
}

// The span covers the whole buffer, including slots for a forward shift, so it can be longer than
// Input; CalcTSF therefore runs to the shorter of the two. A later ResizeOutputs may move the
// buffer and leave the span dangling.
std::span<float> CKitIndicator::Output(int line)
{
    if (line < 0 || line >= int(m_outputs.size()))
        return {};
    return m_outputs[size_t(line)];
}

std::span<const float> CKitIndicator::OutputValues(int line) const
{
    if (line < 0 || line >= int(m_outputs.size()))
        return {};
    return m_outputs[size_t(line)];
}

void CKitIndicator::Calculate()
{
    // Compute called from here can rely on a source and at least one bar.
    if (!m_source || GetBarCount() <= 0)
        return;
    Compute();
}

const float* CKitIndicator::GetSeries(int line) const
{
    if (m_outputs.empty())
        return nullptr;
    // An index past the table reads the first line, as single-line kinds have it.
    if (line < 0 || line >= int(m_outputs.size()))
        line = 0;
    return m_outputs[size_t(line)].data();
}

// --- Range, painting, hit test ---

void CKitIndicator::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int&)
{
    // min and max come in holding a range and are only widened, so several objects can be ranged
    // one after another.
    std::lock_guard g(BufferLock());
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    // A negative end means no bars are visible; min and max stay as they came.
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const int n = GetBarCount();
    for (size_t l = 0; l < m_outputs.size(); ++l) {
        if (!m_desc.outputs[l].inRange)
            continue;
        const std::vector<float>& out = m_outputs[l];
        // Values shifted past the last bar, or left empty by a backward shift, never widen it.
        const int end = std::min<int>({m_lastVisible + 1, n - std::max(-OutputShift(int(l)), 0), int(out.size())});
        // With 100 bars, all up to bar 99 visible and a shift of -10, end is 90; from bar 80 on,
        // ten values are ranged. With a shift of +10 the buffer has 110 slots, but end stays at
        // 100.
        const int from = std::max(m_firstVisible, 0);
        if (end > from)
            FiniteRange(out.data() + from, size_t(end - from), min, max);
    }
}

// A view's own block wins when it is long enough for this kind; otherwise the object's block is
// used. The span borrows the bytes, so it must not outlive them.
std::span<const uint8_t> CKitIndicator::AppearanceOf(const CChartObjectView* view) const
{
    if (view && view->Appearance().size() >= m_desc.appearanceSize)
        return {view->Appearance().data(), m_desc.appearanceSize};
    return AppearanceBytes();
}

CKitIndicator::sPaintLine CKitIndicator::LineOf(int line, std::span<const uint8_t> appearance) const
{
    sPaintLine p;
    if (line < 0 || line >= int(m_desc.outputs.size()))
        return p;
    const sOutputLine& o = m_desc.outputs[size_t(line)];
    // 20 is the size of both record types: a record at offset 20 needs a block of at least 40
    // bytes. Otherwise the line comes back as not drawn, which the painters test first.
    if (o.lineRecord < 0 || size_t(o.lineRecord) + 20 > appearance.size())
        return p;
    const uint8_t* r = appearance.data() + o.lineRecord;
    p.drawn = true;
    if (o.width == eWidth::F32) {
        sLineF f;
        std::memcpy(&f, r, sizeof f);
        p = {true, f.showMarker, f.markerTextColor, f.penStyle, f.width, f.lineColor};
    } else {
        sLineI i;
        std::memcpy(&i, r, sizeof i);
        // An i32 width becomes f32 here, so the painting code handles one type.
        p = {true, i.showMarker, i.markerTextColor, i.penStyle, float(i.width), i.lineColor};
    }
    if (o.widthRecord >= 0 && size_t(o.widthRecord) + 20 <= appearance.size()) {
        // The width sits at byte 12 in both record types, so one offsetof serves for either. The
        // borrowed record is read with this line's own width type and must share it.
        const uint8_t* w = appearance.data() + o.widthRecord + offsetof(sLineF, width);
        if (o.width == eWidth::F32)
            std::memcpy(&p.width, w, 4);
        else {
            int32_t i = 0;
            std::memcpy(&i, w, 4);
            p.width = float(i);
        }
    }
    return p;
}

// Width 0 follows the bar spacing; a width from a file is bounded before it makes a pen.
int PaintWidth(float width, const CChartObjectView& view, bool atLeastOne)
{
    // Width 0 on a bar width of 27 gives 3 pixels. Fractions are cut, so 2.9 gives 2, and a
    // negative or NaN width gives 0, or 1 where atLeastOne is set.
    const float w = width == 0 ? view.GetBarWidth() / 9.0f : width;
    const int px = w > 0 ? int(std::min(w, 100.0f)) : 0;
    return atLeastOne ? std::max(px, 1) : px;
}

bool CKitIndicator::PaintBegins(FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!view || GetBarCount() <= 0)
        return false;
    // The visible range is stored in the object, in the same two members GetMinMax fills.
    GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    return true;
}

void CKitIndicator::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const std::span<const uint8_t> appearance = AppearanceOf(view);
    for (size_t k = 0; k < m_outputs.size(); ++k) {
        // With three outputs and paintLastFirst set, the order is 2, 1, 0.
        const size_t l = m_desc.paintLastFirst ? m_outputs.size() - 1 - k : k;
        const sPaintLine line = PaintLineOf(int(l), appearance);
        if (!line.drawn)
            continue;
        const int width = PaintWidth(line.width, *view, m_desc.widthAtLeastOne);
        const GdiPen pen = GdiPen::Geometric(PenStyleOf(line.penStyle), width, line.lineColor);
        // The series is clipped to the plot area; the clip goes back to the pane before the price
        // label is drawn.
        view->ClipToPlotArea(dc);
        const GdiPen old = dc.SelectPen(pen);
        DrawSeries(dc, m_outputs[l].data(), view, PlotStyleOf(int(l), appearance), pen, width, line.lineColor, SecondColour(int(l), line), int(l),
                   OutputShift(int(l)));
        if (view->IsSelected())
            DrawPointMarkers(dc, m_outputs[l].data(), view, line.lineColor);
        dc.SelectPen(old);
        view->ClipToPane(dc);
        // The label shows the last bar's value, not the last slot: with 500 bars and shift 10 it
        // reads slot 499 of 510.
        view->DrawPriceLabel(dc, line.showMarker, line.lineColor, line.markerTextColor, m_outputs[l][size_t(n - 1)],
                             GetDigits());
    }
}

// Answers true only if the drawn outputs are solid, unshifted plain lines with a value for each
// bar, and nothing else is painted with them. On false, paint may already be partly filled and
// must be ignored. The line pointers lead into the output buffers and are good only until those
// are resized.
bool CKitIndicator::GetBarwisePaint(const CChartObjectView& view, sBarwisePaint& paint) const
{
    if (!PaintsOwnLinesOnly() || GetMarkerCount() > 0 || GetLinkedObjectCount() > 0 || view.IsSelected())
        return false;
    const std::span<const uint8_t> appearance = AppearanceOf(&view);
    for (size_t l = 0; l < m_outputs.size(); ++l) {
        const sPaintLine line = PaintLineOf(int(l), appearance);
        if (!line.drawn)
            continue;
        if (PlotStyleOf(int(l), appearance) != kLine || OutputShift(int(l)) != 0 || PenStyleOf(line.penStyle) != PenSolid ||
            m_outputs[l].size() < size_t(std::max(GetBarCount(), 0)))
            return false;
        paint.lines.push_back(m_outputs[l].data());
        // The widest pen among the drawn lines sets the reach.
        paint.reach = std::max(paint.reach, PaintWidth(line.width, view, m_desc.widthAtLeastOne));
    }
    paint.state.assign(appearance.begin(), appearance.end());
    return true;
}

int CKitIndicator::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    std::lock_guard g(BufferLock());
    const int n = GetBarCount();
    for (size_t l = 0; l < m_outputs.size(); ++l) {
        const sOutputLine& o = m_desc.outputs[l];
        // An output without a line record is not painted by the generic painter, so it cannot be
        // hit either.
        if (o.lineRecord < 0)
            continue;
        if (PlotStyleOf(int(l), AppearanceOf(view)) == kHistogram) {
            if (bar > 0 && bar < n && view && IsInHistogramBar(bar, view->PriceToY(m_outputs[l][size_t(bar)]), x, y, view))
                return 1;
        } else if (IsNearLine(bar, m_outputs[l].data(), x, y)) {
            return 1;
        }
    }
    return 0;
}

// --- Texts ---

QString CKitIndicator::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    // The label is replaced before GetLabel is read below, so the text of a locked chart shows
    // "Locked" in its place.
    if (view && view->IsChartLocked())
        SetTexts(GetName(), QStringLiteral("Locked"));
    QString text = heading + QLatin1Char('\n') + GetLabel() + QLatin1String("\n\n");
    std::lock_guard g(BufferLock());
    bool firstLine = true;
    for (size_t l = 0; l < m_outputs.size(); ++l) {
        const char16_t* name = m_desc.outputs[l].cursorName;
        if (!name)
            continue;
        // A time outside the bars shows 0, so the named lines stay in the text.
        const float v = bar >= 0 && bar < GetBarCount() ? m_outputs[l][size_t(bar)] : 0.0f;
        if (!firstLine)
            text += QLatin1Char('\n');
        text += Text(name) + QLatin1String(": ") + FormatNumber(v, GetDigits());
        firstLine = false;
    }
    return text;
}

QString CKitIndicator::GetValueText(int line, int bar, int withPrefix) const
{
    std::lock_guard g(BufferLock());
    if (bar < 0 || bar >= GetBarCount() || m_outputs.empty())
        return {};
    if (line < 0 || line >= int(m_outputs.size()))
        line = 0;
    const std::vector<float>& out = m_outputs[size_t(line)];
    const char16_t* prefix = m_desc.outputs[size_t(line)].valuePrefix;
    if (!m_desc.valueChange)
        return (withPrefix && prefix ? Text(prefix) : QString()) + FormatNumber(out[size_t(bar)], GetDigits());
    // The first bar has no predecessor, so its change is 0. With four digits, 1.2340 followed by
    // 1.2345 reads "1.2345  +0.0005"; the plus is added here for a rise only.
    const float change = bar > 0 ? out[size_t(bar)] - out[size_t(bar - 1)] : 0.0f;
    QString text = FormatNumber(out[size_t(bar)], GetDigits()) + (change > 0 ? QLatin1String("  +") : QLatin1String("  ")) +
                   FormatNumber(change, GetDigits());
    if (withPrefix && prefix)
        text = Text(prefix) + text;
    return text;
}

void CKitIndicator::AddPriceMarkers(FILETIME time, std::vector<sPriceMarker>& markers)
{
    CChartObjectView* view = GetCurrentView();
    // Bounds the marker count at both ends: a negative setting gives none, and 3 markers on a kind
    // with 2 outputs give 2.
    const size_t lines = std::min(size_t(std::max(m_desc.priceMarkers, 0)), size_t(OutputCount()));
    if (!view || lines == 0)
        return;
    std::lock_guard g(BufferLock());
    const int bar = FindBar(time);
    if (bar < 0 || bar >= GetBarCount())
        return;
    for (size_t l = 0; l < lines && size_t(bar) < m_outputs[l].size(); ++l) {
        sPriceMarker m;
        m.yHigh = view->PriceToY(m_outputs[l][size_t(bar)]);
        // A marker from zero spans from the value to the price 0 instead of marking the value
        // alone.
        if (MarkerFromZero(int(l))) {
            m.kind = 1;
            m.yLow = view->PriceToY(0.0f);
        }
        m.colour = MarkerColour(int(l));
        markers.push_back(m);
    }
}

COLORREF CKitIndicator::MarkerColour(int line) const
{
    return LineOf(line, AppearanceBytes()).lineColor;
}

COLORREF CKitIndicator::GetColor() const
{
    // The colour is that of output 0 in the current view's appearance; without a view there is
    // none to report.
    const CChartObjectView* view = GetCurrentView();
    if (!view)
        return kNoColor;
    return LineOf(0, AppearanceOf(view)).lineColor;
}

std::vector<uint8_t> CKitIndicator::NewAppearance(int) const
{
    return {m_appearance, m_appearance + m_desc.appearanceSize};
}

QStringList CKitIndicator::FixAppearance(std::vector<uint8_t>& block) const
{
    QStringList notes;
    for (const sOutputLine& o : m_desc.outputs) {
        // For a lineRecord of -1 this offset wraps round, so the sign test in the next condition
        // must come before at is used.
        const size_t at = size_t(o.lineRecord) + offsetof(sLineF, width);
        if (o.lineRecord < 0 || o.width != eWidth::F32 || at + 4 > block.size() || at + 4 > m_desc.appearanceSize)
            continue;
        float w = 0, own = 1.0f;
        std::memcpy(&w, block.data() + at, 4);
        // Zero is valid, as PaintWidth takes it to follow the bar spacing. NaN fails the first
        // test and infinity the second.
        if (w >= 0 && std::isfinite(w))
            continue;
        std::memcpy(&own, m_appearance + at, 4);
        // If the object's own width is no better, 1 is used. A stored -2 thus becomes the object's
        // own width, or 1.
        if (!(own >= 0 && std::isfinite(own)))
            own = 1.0f;
        std::memcpy(block.data() + at, &own, 4);
        notes << QStringLiteral("%1 Width %2 \u2192 %3").arg(Text(o.name), NoteNumber(w), NoteNumber(own));
    }
    return notes;
}

// --- Class record ---

bool CKitIndicator::Save(QIODevice& file) const
{
    // The block is written as it lies in memory, with no size or tag, so its layout is the file
    // format: moving or resizing a field changes how saved charts are read.
    return file.write(reinterpret_cast<const char*>(m_param), m_desc.paramSize) == qint64(m_desc.paramSize);
}

bool CKitIndicator::ReadParamRecord(QIODevice& file, int, std::span<uint8_t> block)
{
    // This form ignores the version and expects the full block; a short read counts as failure.
    return file.read(reinterpret_cast<char*>(block.data()), qint64(block.size())) == qint64(block.size());
}

bool CKitIndicator::Load(QIODevice& file, int version)
{
    std::vector<uint8_t> block(m_param, m_param + m_desc.paramSize);
    // The record is read into a copy, so a failed read leaves the parameters in force untouched.
    if (!ReadParamRecord(file, version, block))
        return false;
    // The bytes are all there: a value the kind cannot use costs that value, not the object.
    CLoadNotesScope::Add(GetName(), AdjustParams(block));
    {
        std::lock_guard g(BufferLock());
        std::memcpy(m_param, block.data(), block.size());
    }
    // Sizes and label are derived from the parameters, so they are renewed only once the new bytes
    // are in place.
    ResizeOutputs();
    RebuildLabel();
    return true;
}

} // namespace kh
