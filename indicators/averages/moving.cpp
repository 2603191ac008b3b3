#include "indicators/averages/moving.h"

#include <cstddef>
#include <cstring>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "indicators/averages/blocks.h"

namespace kh {

namespace {
constexpr sOutputLine kMovingOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"MA: ", u"MA Value"}};

// The averaging methods traders name: each adds the average of that type.
constexpr uint32_t kTypeOffset = offsetof(sMovingParam, type);
constexpr sCatalogueAlias kMovingAliases[] = {
    {u"SMA (Simple Moving Average)", u"SMA", kTypeOffset, 0},
    {u"EMA (Exponential Moving Average)", u"EMA", kTypeOffset, 1},
    {u"SMMA (Smoothed Moving Average)", u"SMMA", kTypeOffset, 2},
    {u"LWMA (Linear Weighted Moving Average)", u"LWMA WMA", kTypeOffset, 3},
    {u"LSMA (Least Squares Moving Average)", u"LSMA", kTypeOffset, 4},
};
} // namespace

const sIndicatorDescriptor CMoving::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMoving",
    .displayName = u"Moving Average",
    .catalogue = {kCatalogueTrend, 15, u"Moving Average", u"MA", kMovingAliases},
    .key = u"Moving Average",
    .stem = u"Moving",
    .paramSize = sizeof(sMovingParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kMovingOutputs,
    .widthAtLeastOne = false,
    .priceMarkers = 1,
    .helpContext = 107,
    .sheetCaption = u"Moving Average Settings",
};

CMoving::CMoving(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

void CMoving::FixParams(CParamFix& fix) const
{
    // A length the average cannot take calculates nothing: the line would stay at zero, or at the
    // values of the bars it was last made for, under the new label. Only the exponential average
    // takes a length below 1 (above 0); a window past any chart is not taken either.
    sMovingParam& p = fix.Block<sMovingParam>();
    const int method = p.type >= kValueUnits ? p.type - kValueUnits : p.type;
    fix.FiniteRange(p.length, "Length", method == 1 ? 0.0 : 1.0, double(kMaxKindLength));
    if (!(p.length > 0.0f))
        fix.Positive(p.length, "Length");
    fix.Finite(p.shiftY, "Shift Y");
    fix.Range(p.shiftX, "Shift X", -kMaxShift, kMaxShift);
}

QString CMoving::MakeLabel(const sMovingParam& p)
{
    const int method = p.type >= kValueUnits ? p.type - kValueUnits : p.type;
    QString label = averages::MethodLabel(method, p.length, 5);
    if (p.shiftX != 0)
        label += QStringLiteral(", %1").arg(p.shiftX);
    return label;
}

void CMoving::Compute()
{
    const std::span<const float> x = SeriesInput();
    if (x.empty())
        return;
    CalcMovingAverage(x, Output(0), m_param.length, m_param.type, m_param.shiftY, m_param.shiftX);
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CMoving, kh::CMoving::kTypeId);
