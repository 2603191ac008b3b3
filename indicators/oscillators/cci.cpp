/*
 * Computes the CCI line in blocks of bars. Compute passes the chosen series, the source's high,
 * low and close and the two settings to CalcCCI, which picks a vector width and lets cciwindows.h
 * deliver each block's means and deviation sums. A callback then turns those into readings, so the
 * plain and the modified form differ only in the price they supply. Older parameter records are
 * widened on reading.
 */
#include "indicators/oscillators/cci.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QIODevice>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "indicators/oscillators/cciwindows.h"

namespace kh {

namespace {
constexpr sOutputLine kOutputs[] = {{u"CCI Value", 4, eWidth::I32, CIndicator::kLine, u"CCI: ", u""}};
constexpr sDefaultLevel kLevels[] = {{0.0, 1.0f, 2, 0x323232}};
} // namespace

const sIndicatorDescriptor CCCI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CCCI",
    .displayName = u"CCI",
    .catalogue = {kCatalogueOscillators, 3, u"CCI (Commodity Channel Index)"},
    .key = u"CCI (Commodity Channel Index)",
    .stem = u"CCI",
    .paramSize = sizeof(sCCIParam),
    .appearanceSize = sizeof(sCCIAppearance),
    .outputs = kOutputs,
    .preferredSourceLine = 6,
    .ownPane = true,
    .scaleKey = u"ScaleCCI",
    .digitsFromSource = false,
    .digits = 2,
    .levels = kLevels,
    .labelBeforeDefaults = true,
    .sheetCaption = u"CCI Settings",
    .nameAtom = u"CCI",
};

void CalcCCI(std::span<const float> x, std::span<const float> high, std::span<const float> low,
             std::span<const float> close, std::span<float> out, int length, bool modified)
{
    CalcCCI(x, high, low, close, out, length, modified, CCIWidthInUse());
}

void CalcCCI(std::span<const float> x, std::span<const float> high, std::span<const float> low,
             std::span<const float> close, std::span<float> out, int length, bool modified, eVectorCap width)
{
    size_t n = std::min(x.size(), out.size());
    // The plain form never reads high, low or close, so only the modified one is shortened to
    // their sizes.
    if (modified)
        n = std::min({n, high.size(), low.size(), close.size()});
    // Leaves `out` as it was when there is no bar or the length is below 1.
    if (n == 0 || length < 1)
        return;
    const size_t len = size_t(length);
    // The blocks start at bar len, not at len - 1 where the first full window ends: with length 9,
    // bars 0 to 8 are 0 and bar 9 is the first reading. With n <= len all of the output is 0 and
    // no block runs.
    std::fill_n(out.begin(), std::min(n, len), 0.0f);
    // The windows' bars many at a time (cciwindows.h), finished together in local arrays, so the
    // divisions run side by side too; `price` is what each bar's reading measures from its mean.
    const float divisor = float(length) / 0.015f;
    float* const o = out.data();
    // Generic over `price`, so each form gets its own copy of the loops with the price inlined.
    auto run = [&](auto price) {
        CCIBlocksOfWidth(width, x, len, n, len, [o, divisor, price](size_t i, size_t count, const float* centre, const float* dev) {
            float p[kCCIMaxBlock], r[kCCIMaxBlock];
            for (size_t k = 0; k < count; ++k)
                p[k] = price(i + k);
            for (size_t k = 0; k < count; ++k) {
                // `dev` is a sum, not a mean, so this one division covers both the length and the
                // 0.015. With length 9 the divisor is 600: a sum of 12 gives 0.02, and a price 2
                // above its mean reads 100.
                const float d = dev[k] / divisor;
                // A window of equal values has no deviation and reads 0 instead of dividing by
                // zero.
                r[k] = d != 0.0f ? (p[k] - centre[k]) / d : 0.0f;
            }
            std::copy_n(r, count, o + i);
        });
    };
    if (!modified) {
        const float* const v = x.data();
        run([v](size_t i) { return v[i]; });
        return;
    }
    // The window's own extremes (no fixed starting values, so any price range works).
    std::vector<float> hh(n), ll(n);
    CalcHighest(high.first(n), hh, length);
    CalcLowest(low.first(n), ll, length);
    const float *const h = hh.data(), *const l = ll.data(), *const c = close.data();
    // With a window high of 12, a window low of 6 and a close of 9 the price is 9, which is then
    // measured from the average of `x`.
    run([h, l, c](size_t i) { return (l[i] + h[i] + c[i]) / 3.0f; });
}

CCCI::CCCI(IChartHost& host) : COscillatorKind(host, kDescriptor, &m_param, &m_appearance, {eCursorLayout::HeadingValues, "\n"})
{
    Construct();
}

void CCCI::FixParams(CParamFix& fix) const { fix.Length(fix.Block<sCCIParam>().length, "Length"); }

void CCCI::Compute()
{
    CalcCCI(SeriesInput(), Input(1), Input(2), Input(3), Output(0), m_param.length, m_param.modified != 0);
}

bool CCCI::ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block)
{
    if (version >= kModifiedVersion)
        return CKitIndicator::ReadParamRecord(file, version, block);
    // Series index and length only; the record is a normal CCI.
    sCCIParam p{};
    // The 8 bytes are the first two int32 fields of sCCIParam, so their order is part of the file
    // format. A short read returns before `block` is touched.
    if (file.read(reinterpret_cast<char*>(&p), 8) != 8)
        return false;
    p.modified = 0;
    std::memcpy(block.data(), &p, sizeof p);
    return true;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CCCI, kh::CCCI::kTypeId);
