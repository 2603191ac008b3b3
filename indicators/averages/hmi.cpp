/*
 * Draws a flat line at a price the user sets: Compute fills the output from the parameter without
 * reading any input, and the cursor text reads the value back from that output.
 */
#include "indicators/averages/hmi.h"

#include <algorithm>

#include "chart/model/kinds.h"
#include "core/kit/helpers.h"

namespace kh {

namespace {
constexpr sOutputLine kHMIOutputs[] = {{u"HMI Value", 0, eWidth::I32, CIndicator::kLine, nullptr, nullptr}};
} // namespace

const sIndicatorDescriptor CHMI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CHMI",
    .displayName = u"HMI",
    .key = u"HMI",
    .stem = u"HMI",
    .paramSize = sizeof(sHMIParam),
    .appearanceSize = sizeof(sLineI),
    .outputs = kHMIOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleHMI",
    .digitsFromSource = false,
    .digits = 2,
    .sheetCaption = u"HMI Settings",
};

// The base receives the addresses of both members before they are initialised; Construct runs in
// the body, once their defaults are in place.
CHMI::CHMI(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

void CHMI::Compute()
{
    const std::span<float> out = Output(0);
    // Stops at the smaller of bar count and output size, so a shorter buffer is not overrun.
    std::fill(out.begin(), out.begin() + std::min<ptrdiff_t>(GetBarCount(), ptrdiff_t(out.size())), m_param.price);
}

QString CHMI::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    // The index is checked with the lock held; with 100 bars, -1 or 100 shows 0.
    const float v = bar >= 0 && bar < GetBarCount() ? OutputValues(0)[size_t(bar)] : 0.0f;
    return heading + QLatin1String("\n\n") + FormatNumber(v, GetDigits());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CHMI, kh::CHMI::kTypeId);
