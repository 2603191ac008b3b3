#include "indicators/oscillators/cci.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QIODevice>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"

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

namespace {
// Each bar's mean and mean deviation over its window, summed in float from its own bar back, as
// the values were always made. B bars at once run their sums side by side (the same order within
// each bar), so the additions of one bar no longer wait on each other. A distance taken in float
// is the one taken in double and rounded to float (exactly so unless a window holds values
// 2^29 apart), and stays in vector registers.
constexpr size_t kCCIBlock = 24;

template <size_t B>
void CCIWindows(std::span<const float> x, size_t i, size_t len, float* centre, float* dev)
{
    float sum[B] = {};
    for (size_t j = 0; j < len; ++j)
        for (size_t k = 0; k < B; ++k)
            sum[k] += x[i + k - j];
    for (size_t k = 0; k < B; ++k) {
        centre[k] = sum[k] / float(len);
        dev[k] = 0;
    }
    for (size_t j = 0; j < len; ++j)
        for (size_t k = 0; k < B; ++k)
            dev[k] += std::fabs(x[i + k - j] - centre[k]);
}
} // namespace

void CalcCCI(std::span<const float> x, std::span<const float> high, std::span<const float> low,
             std::span<const float> close, std::span<float> out, int length, bool modified)
{
    size_t n = std::min(x.size(), out.size());
    if (modified)
        n = std::min({n, high.size(), low.size(), close.size()});
    if (n == 0 || length < 1)
        return;
    // The window's own extremes (no fixed starting values, so any price range works).
    std::vector<float> hh, ll;
    if (modified) {
        hh.resize(n);
        ll.resize(n);
        CalcHighest(high.first(n), hh, length);
        CalcLowest(low.first(n), ll, length);
    }
    const size_t len = size_t(length);
    const float divisor = float(length) / 0.015f;
    std::fill_n(out.begin(), std::min(n, len), 0.0f);
    // Each block's values are finished together, so the divisions run side by side too.
    float centre[kCCIBlock], dev[kCCIBlock];
    float price[kCCIBlock];
    auto finish = [&](size_t i, size_t count) {
        if (modified)
            for (size_t k = 0; k < count; ++k)
                price[k] = (ll[i + k] + hh[i + k] + close[i + k]) / 3.0f;
        else
            std::copy_n(x.begin() + ptrdiff_t(i), count, price);
        for (size_t k = 0; k < count; ++k) {
            const float d = dev[k] / divisor;
            out[i + k] = d != 0.0f ? (price[k] - centre[k]) / d : 0.0f;
        }
    };
    size_t i = len;
    for (; i + kCCIBlock <= n; i += kCCIBlock) {
        CCIWindows<kCCIBlock>(x, i, len, centre, dev);
        finish(i, kCCIBlock);
    }
    for (; i < n; ++i) {
        CCIWindows<1>(x, i, len, centre, dev);
        finish(i, 1);
    }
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
    if (file.read(reinterpret_cast<char*>(&p), 8) != 8)
        return false;
    p.modified = 0;
    std::memcpy(block.data(), &p, sizeof p);
    return true;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CCCI, kh::CCCI::kTypeId);
