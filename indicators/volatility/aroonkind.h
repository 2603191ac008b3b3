#pragma once
// What Aroon and the Aroon Oscillator share: the parameter block (high and low series, period),
// the label's three forms, the check of the period and the two input series.

#include <cstdint>
#include <vector>

#include "indicators/kit/familykind.h"

namespace kh {

struct sAroonParam {
    int32_t high = 1;
    int32_t low = 2;
    int32_t period = 14;
};
static_assert(sizeof(sAroonParam) == 12);

// The descriptor fields both kinds share: the block, their own pane on the shared 0..100 scale,
// two fixed digits, fixed inputs, the label made before the stored defaults, the editor.
constexpr sIndicatorDescriptor AroonDescriptor(sIndicatorDescriptor d)
{
    d.paramSize = sizeof(sAroonParam);
    d.ownPane = true;
    d.scaleKey = u"Scale100";
    d.digitsFromSource = false;
    d.digits = 2;
    d.seriesField = -1;
    d.labelBeforeDefaults = true;
    d.ui = eUi::Editor;
    d.helpContext = 120;
    return d;
}

class CAroonKind : public CFamilyKind {
public:
    const sAroonParam& Param() const { return m_param; }
    void FixParams(CParamFix& fix) const override { fix.Length(fix.Block<sAroonParam>().period, "Period"); }
    // The high series; the low series for a non-zero index.
    int GetSourceSeries(int index) const override { return index ? m_param.low : m_param.high; }
    // A loaded object shows the period alone ("14"); new and edited ones "Period: 14".
    bool Load(QIODevice& file, int version) override
    {
        if (!CFamilyKind::Load(file, version))
            return false;
        SetLabel(QString::number(m_param.period));
        return true;
    }

protected:
    CAroonKind(IChartHost& host, const sIndicatorDescriptor& d, void* appearance)
        : CFamilyKind(host, d, &m_param, appearance, eCursor::Named)
    {
    }
    QString MakeLabel() const override { return QStringLiteral("Period: %1").arg(m_param.period); }
    std::span<const float> High() const { return Input(m_param.high); }
    std::span<const float> Low() const { return Input(m_param.low); }

    sAroonParam m_param;
    std::vector<float> m_work;  // work space of the scan
};

} // namespace kh
