#include "indicators/averages/moving.h"

#include <cstring>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "core/kit/helpers.h"

namespace kh {

namespace {
constexpr sOutputLine kMovingOutputs[] = {{u"Value", 0, eWidth::F32, CIndicator::kLine, u"MA: ", u"MA Value"}};
} // namespace

const sIndicatorDescriptor CMoving::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMoving",
    .displayName = u"Moving Average",
    .key = u"Moving Average",
    .stem = u"Moving",
    .paramSize = sizeof(sMovingParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kMovingOutputs,
    .widthAtLeastOne = false,
    .priceMarker = true,
    .helpContext = 107,
    .sheetCaption = u"Moving Average Settings",
};

CMoving::CMoving(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

bool CMoving::CheckParams(std::span<const uint8_t> block) const
{
    sMovingParam p;
    std::memcpy(&p, block.data(), sizeof p);
    return IsShiftAllowed(p.shiftX);
}

QString CMoving::MakeLabel(const sMovingParam& p)
{
    static const char* const kPrefixes[] = {"S: ", "E: ", "Sm: ", "W: ", "LSMA: "};
    const int method = p.type >= kValueUnits ? p.type - kValueUnits : p.type;
    QString label = method >= 0 && method < 5 ? QLatin1String(kPrefixes[method]) : QString();
    if (method == 1)
        label += FormatNumber(p.length, 3);
    else
        label += QString::number(p.length == p.length && p.length > -2.1e9f && p.length < 2.1e9f ? int(p.length) : 0);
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
