#pragma once
// What the horizontal and vertical lines share: a parameter block ending in the label font, the
// comment side and a 256-character comment, the label font made from it, and the appearance
// template of a thin red line with its marker.

#include <algorithm>
#include <cstring>

#include <QFont>
#include <QString>

#include "indicators/kit/descriptor.h"
#include "tools/kit/kittool.h"
#include "tools/kit/logfont.h"

namespace kh {

template <class P>
class CLabelledLineTool : public CKitTool {
public:
    static constexpr sLineF kAppearanceDefaults{1, 0xFFFFFF, 0, 1.0f, 0xDC0000};

    const P& Param() const { return m_param; }
    const QFont& LabelFont() const { return m_font; }
    QString Comment() const { return QString::fromUtf16(m_param.comment); }

protected:
    CLabelledLineTool(IChartHost& host, const sToolDescriptor& descriptor)
        : CKitTool(host, descriptor, &m_param, &m_appearance)
    {
    }
    void ParamsChanged() override { m_font = ToQFont(m_param.font); }
    // The font record and the comment terminated and bounded, then the kind's own fields.
    void FixParams(CParamFix& fix) const override
    {
        P& p = fix.Block<P>();
        for (const QString& n : p.font.Sanitise())
            fix.Note(n);
        FixText(fix, p.comment, "Comment");
        FixOwn(fix, p);
    }
    virtual void FixOwn(CParamFix&, P&) const {}

    P m_param;
    sLineF m_appearance = kAppearanceDefaults;
    QFont m_font;
};

} // namespace kh
