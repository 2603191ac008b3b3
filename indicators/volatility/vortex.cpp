#include "indicators/volatility/vortex.h"

#include <cmath>
#include <cstddef>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/model/kinds.h"

namespace kh {

namespace {
constexpr sOutputLine kVortexOutputs[] = {
    {u"VI+Sum/Rge", offsetof(sVortexAppearance, plus), eWidth::I32, CIndicator::kLine, u"VI+Sum/Rge: ", u"%K"},
    {u"VI-Sum/Rge", offsetof(sVortexAppearance, minus), eWidth::I32, CIndicator::kLine, u"VI-Sum/Rge: ", u"%D"},
};
} // namespace

const sIndicatorDescriptor CVortex::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CVortex",
    .displayName = u"Vortex",
    .catalogue = {kCatalogueOscillators, 23, u"Vortex"},
    .key = u"Vortex",
    .stem = u"Vortex",
    .paramSize = sizeof(sVortexParam),
    .appearanceSize = sizeof(sVortexAppearance),
    .outputs = kVortexOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleVortex",
    .digitsFromSource = false,
    .digits = 3,
    .sheetCaption = u"Vortex Settings",
};

namespace {
constexpr float kFloatMax = std::numeric_limits<float>::max();

// The window's sum after term[i] came in and term[i - p] left (i >= p), as the general loop below
// takes it: when most of the sum left with the term, the window is summed afresh.
[[gnu::always_inline]] inline void DropFinite(double& sum, const float* term, size_t i, size_t p)
{
    const double before = std::fabs(sum);
    sum -= term[i - p];
    if (std::fabs(sum) < before * 0x1p-20) {
        sum = 0;
        for (size_t j = i - p + 1; j <= i; ++j)
            sum += term[j];
    }
}

// Every term finite: the general loop's sums in the same order without the counts, and both
// lines' quotients in one division.
void FiniteVortex(const float* vmp, const float* vmm, const float* tr, size_t n, size_t p, std::span<float> plus,
                  std::span<float> minus)
{
    double sp = 0, sm = 0, st = 0;
    for (size_t i = 1; i < n; ++i) {
        sp += vmp[i];
        sm += vmm[i];
        st += tr[i];
        if (i >= p) {
            DropFinite(sp, vmp, i, p);
            DropFinite(sm, vmm, i, p);
            DropFinite(st, tr, i, p);
        }
        if (st == 0) {
            plus[i] = minus[i] = 0;
            continue;
        }
#if defined(__SSE2__)
        const __m128d q = _mm_div_pd(_mm_set_pd(sm, sp), _mm_set1_pd(st));
        plus[i] = float(_mm_cvtsd_f64(q));
        minus[i] = float(_mm_cvtsd_f64(_mm_unpackhi_pd(q, q)));
#else
        plus[i] = float(sp / st);
        minus[i] = float(sm / st);
#endif
    }
}
} // namespace

void CalcVortex(std::span<const float> reference, std::span<const float> high, std::span<const float> low,
                std::span<float> plus, std::span<float> minus, int period, std::vector<float>& work)
{
    const size_t n = std::min({reference.size(), high.size(), low.size(), plus.size(), minus.size()});
    if (n == 0 || period < 0)
        return;
    // Every slot past bar 0 is written below, so a reused buffer is not cleared first.
    work.resize(3 * n);
    float* vmp = work.data();
    float* vmm = vmp + n;
    float* tr = vmm + n;
    vmp[0] = vmm[0] = tr[0] = 0.0f;
    plus[0] = minus[0] = 0;
    const size_t p = size_t(period);
    // The movements and ranges of all bars first, in a loop that runs in vector registers, with a
    // note of any term that is not finite.
    unsigned odd = 0;
    for (size_t i = 1; i < n; ++i) {
        vmp[i] = std::fabs(high[i] - low[i - 1]);
        vmm[i] = std::fabs(low[i] - high[i - 1]);
        tr[i] = std::max(high[i], reference[i - 1]) - std::min(low[i], reference[i - 1]);
        odd |= unsigned(!(std::fabs(vmp[i]) <= kFloatMax)) | unsigned(!(std::fabs(vmm[i]) <= kFloatMax)) |
               unsigned(!(std::fabs(tr[i]) <= kFloatMax));
    }
    if (!odd) {
        FiniteVortex(vmp, vmm, tr, n, p, plus, minus);
        return;
    }
    // Sums in double over the finite terms, with a count of the others: a bar that is no number
    // or infinite blanks the values only while it is in the window. When a term that held most
    // of a sum leaves, the window is summed afresh, so an outlier leaves no rounding behind.
    struct Window {
        const float* term;
        double sum = 0;
        size_t odd = 0;
        void Add(size_t i)
        {
            if (std::isfinite(term[i]))
                sum += term[i];
            else
                ++odd;
        }
        void Drop(size_t i, size_t first, size_t last)
        {
            if (!std::isfinite(term[i])) {
                --odd;
                return;
            }
            const double before = std::fabs(sum);
            sum -= term[i];
            if (std::fabs(sum) < before * 0x1p-20) {
                sum = 0;
                for (size_t j = first; j <= last; ++j)
                    if (std::isfinite(term[j]))
                        sum += term[j];
            }
        }
    };
    Window wp{vmp}, wm{vmm}, wt{tr};
    const float none = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 1; i < n; ++i) {
        for (Window* w : {&wp, &wm, &wt}) {
            w->Add(i);
            if (i >= p)
                w->Drop(i - p, i - p + 1, i);
        }
        if (wp.odd || wm.odd || wt.odd) {
            plus[i] = minus[i] = none;
        } else if (wt.sum == 0) {
            plus[i] = minus[i] = 0;
        } else {
            plus[i] = float(wp.sum / wt.sum);
            minus[i] = float(wm.sum / wt.sum);
        }
    }
}

CVortex::CVortex(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
}

void CVortex::FixParams(CParamFix& fix) const
{
    fix.Length(fix.Block<sVortexParam>().period, "Period", 0);
}

void CVortex::Compute()
{
    CalcVortex(SeriesInput(), Input(m_param.high), Input(m_param.low), Output(0), Output(1), m_param.period, m_work);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CVortex, kh::CVortex::kTypeId);
