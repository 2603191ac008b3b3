#pragma once
// What the tools laid out from one base price at one time share (HSI, the trade plan): one
// click places them, they are hit only on the base line and dragged whole to the drop's time
// and price, their caption and cursor text give the base price, their label font is Arial 11
// bold, and tool alerts test the base price. The block P starts with the time, the base price
// and the buy flag; A is the appearance block, whose first record is the base line's.

#include <cmath>
#include <cstring>

#include <QFont>

#include "chart/model/gdi.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "core/kit/helpers.h"
#include "platform/filetime.h"
#include "tools/kit/kittool.h"
#include "tools/kit/logfont.h"
#include "tools/kit/pricetrack.h"

namespace kh {

template <class P, class A>
class CBasePriceTool : public CKitTool {
public:
    const P& Param() const { return m_param; }
    const QFont& LabelFont() const { return m_font; }

    QString GetCursorValueAsText(const QString&, FILETIME, CChartObjectView*) override
    {
        return QLatin1String("\nPrice: ") + FormatNumber(m_param.basePrice, GetDigits());
    }
    FILETIME GetLastTime() override { return FileTimeNow(); }
    FILETIME GetEndTime() const override { return FileTimeNow(); }
    float GetPriceAtCurrentTime(int) const override { return m_param.basePrice; }
    bool HasLinePrice() const override { return true; }
    void UpdateCaption() override
    {
        SetTexts(GetName(), QLatin1String("Price: ") + FormatNumber(m_param.basePrice, GetDigits()));
    }
    int CheckPoint(int, int x, int y, CChartObjectView* view) override
    {
        if (!m_shown || !view || x > view->GetPlotRight() || std::abs(y - m_baseY) > kHitTolerance)
            return 0;
        SetHitPart(0);
        return 1;
    }
    bool AddPoint(FILETIME time, float value, int) override
    {
        m_param.time = time;
        m_param.basePrice = SafePrice(value);
        UpdateCaption();
        return true;
    }
    void DrawRubberBand(Gdi& dc, int, int, float value, IChartWindow*) override
    {
        CChartObjectView* view = GetCurrentView();
        if (!view || !view->GetPane() || !view->GetScale())
            return;
        SetDigits(view->GetScale()->GetDigits());
        DrawPriceRubberBand(dc, *view, m_font, AppearanceOf(nullptr), value, GetDigits());
    }
    void DrawDragPreview(Gdi& dc, int, int y, float value) override
    {
        DrawPriceDragPreview(dc, GetCurrentView(), m_font, AppearanceOf(nullptr).lineColor, m_baseY + y - m_dragY,
                             m_plotEnd, value, GetDigits());
    }

protected:
    CBasePriceTool(IChartHost& host, const sToolDescriptor& descriptor)
        : CKitTool(host, descriptor, &m_param, &m_appearance), m_font(ToQFont(sLogFont::ArialLabel()))
    {
    }
    void Drop(int, int, int, FILETIME time, float value, CChartObjectView*, int) override
    {
        // Off the bars the anchor keeps its time.
        if (time)
            m_param.time = time;
        m_param.basePrice = value;
        UpdateCaption();
    }
    void FixParams(CParamFix& fix) const override
    {
        P& p = fix.Block<P>();
        p.basePrice = FixedPrice(fix, p.basePrice, "Price");
    }
    // Whether the view can be painted: a pane, a chart and a scale whose range is set.
    static bool CanPaint(const CChartObjectView* view)
    {
        return view && view->GetPane() && view->GetChart() && view->GetScale() && view->GetScale()->GetRangeLocked();
    }
    // The text of the base line and the levels: transparent, in the label font.
    struct sLabelText {
        Gdi& dc;
        QFont font;
        COLORREF colour;
        int mode;
        unsigned align;
        sLabelText(Gdi& d, const QFont& f)
            : dc(d), font(d.SelectFont(f)), colour(d.SetTextColor(0)), mode(d.SetBkMode(BkTransparent)),
              align(d.SetTextAlign(TaLeft | TaTop))
        {
        }
        ~sLabelText()
        {
            dc.SetTextAlign(align);
            dc.SetBkMode(mode);
            dc.SetTextColor(colour);
            dc.SelectFont(font);
        }
        // A line from x0 to `right` at y in the record's pen, with its text at (x0, y).
        void Line(const CBasePriceTool& tool, const sLineAppearance& a, const CChartObjectView* view, int x0, int right, int y,
                  const QString& text) const
        {
            const int style = PenStyleOf(a.penStyle);
            const GdiPen old = dc.SelectPen(GdiPen::Geometric(style, tool.PenWidth(a.WidthF(), view), a.lineColor));
            dc.Line(x0, y, right, y);
            dc.SelectPen(old);
            dc.SetTextColor(a.lineColor);
            dc.SetTextAlign(TaLeft | TaTop);
            dc.TextOut(x0, y, text);
        }
    };

    P m_param;
    A m_appearance;
    QFont m_font;
    int m_plotEnd = 0, m_baseY = 0;
    bool m_shown = false;
};

} // namespace kh
