#pragma once
// HMI (kind 88): one user-given price on every bar, in a pane of its own.

#include <cstdint>

#include "indicators/kit/kitindicator.h"

namespace kh {

struct sHMIParam {
    int32_t series = 0;
    float price = 0.0f;
};
static_assert(sizeof(sHMIParam) == 8);

class CHMI final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 88;
    static const sIndicatorDescriptor kDescriptor;
    static constexpr sLineI kAppearanceDefaults{1, 0xF0F0F0, 0, 3, 0x003232};

    explicit CHMI(IChartHost& host);

    const sHMIParam& Param() const { return m_param; }
    // The heading, a blank line and the value: no label.
    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override;
    // The data window shows nothing for the line.
    QString GetValueText(int, int, int) const override { return {}; }
    bool HasSourceConditions() const override { return false; }

protected:
    QString MakeLabel() const override { return QString::asprintf("%1.4f", double(m_param.price)); }
    void Compute() override;
    void FixParams(CParamFix& fix) const override { fix.Finite(fix.Block<sHMIParam>().price, "Price"); }

private:
    sHMIParam m_param;
    sLineI m_appearance = kAppearanceDefaults;
};

} // namespace kh
