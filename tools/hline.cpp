/*
 * Keeps a single price and draws it as a line over the full plot width, with an optional comment
 * and a price label. Paint stores the pixel row, the plot's right edge and whether the line was
 * drawn at all; CheckPoint and DrawDragPreview work from those values, so they describe the last
 * paint and not the current price. AddPoint and Drop both change the price and then rebuild the
 * caption from it. Records of version 6 and below are turned into the current block while reading.
 */
#include "tools/hline.h"

#include <algorithm>
#include <cstring>

#include <QIODevice>

#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "core/kit/helpers.h"
#include "tools/kit/pricetrack.h"
#include "platform/record.h"

namespace kh {

// Both block sizes come from sizeof, so any change to sHLParam or sLineF also changes the size
// given for its block.
const sToolDescriptor CToolHL::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolHL",
    .headerName = u"Horizontal Line",
    .nameString = u"HorLine",
    .kindName = u"Horizontal Line",
    .outputName = u"HLine",
    .paramDefault = u"HorLineParamEx",
    .appearanceDefault = u"HorLineAppearance",
    .paramSize = sizeof(sHLParam),
    .appearanceSize = sizeof(sLineF),
    .nameAfterVersion = 16,
    .intWidthBefore = 65,
    .sheetCaption = u"Horizontal Line Settings",
    .command = 32876,
    .ui = ToolCommandUi(70, u"Horizontal Line", 20, "tool-horizontal-line"),
};

// Construct() is called from this body and not from a base constructor, so any virtual call it
// makes reaches the overrides of this class.
CToolHL::CToolHL(IChartHost& host) : CLabelledLineTool(host, kDescriptor) { Construct(); }

bool CToolHL::ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block)
{
    if (version > 6)
        return CKitTool::ReadParamRecord(file, version, block);
    // Only the price: no comment, drawn on the right. The font stays the one in use, so a later
    // save does not write a zeroed font record.
    sHLParam p;
    p.font = m_param.font;
    // Set explicitly because the record's own default is 1, the left side.
    p.commentOnLeft = 0;
    // A short read fails before the block is written, so the caller's bytes stay as they were.
    if (!ReadExact(file, &p.price, sizeof p.price))
        return false;
    std::memcpy(block.data(), &p, sizeof p);
    return true;
}

void CToolHL::UpdateCaption() { SetTexts(GetName(), QLatin1String("Price: ") + FormatNumber(m_param.price, GetDigits())); }

bool CToolHL::AddPoint(FILETIME, float value, int)
{
    m_param.price = SafePrice(value);
    UpdateCaption();
    return true;
}

void CToolHL::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    // Cleared before the checks: a paint that returns early leaves the line impossible to hit,
    // instead of testing the pointer against an old m_lineY. It is set again only at the very end.
    m_shown = false;
    if (!view || !view->GetPane() || !view->GetScale() || !view->GetScale()->GetRangeLocked())
        return;
    const sLineAppearance a = AppearanceOf(view);
    m_lineY = view->PriceToY(m_param.price);
    m_plotEnd = view->GetPlotRight();
    const int style = PenStyleOf(a.penStyle);
    const GdiPen old = dc.SelectPen(GdiPen::Geometric(style, PenWidth(a.WidthF(), view), a.lineColor));
    dc.Line(0, m_lineY, m_plotEnd, m_lineY);
    dc.SelectPen(old);
    // The markers sit 50 pixels in from each end: at 50 and 750 for a plot that ends at 800.
    if (view->IsSelected()) {
        view->DrawSquareMarker(dc, 50, m_lineY, a.lineColor);
        view->DrawSquareMarker(dc, m_plotEnd - 50, m_lineY, a.lineColor);
    }
    const QString comment = Comment();
    if (!comment.isEmpty()) {
        const QFont oldFont = dc.SelectFont(m_font);
        const COLORREF oldColour = dc.SetTextColor(a.lineColor);
        const int oldMode = dc.SetBkMode(BkTransparent);
        // The alignment decides what the x passed to TextOut means: the text's left edge on the
        // left side, its right edge on the right. With TaTop the comment hangs below the line.
        const unsigned oldAlign = dc.SetTextAlign(m_param.commentOnLeft ? TaLeft | TaTop : TaRight | TaTop);
        // On the right it ends where the line's price label begins, which reaches into the plot.
        int end = m_plotEnd;
        // With the plot ending at 800 and the label starting at 760, the comment ends at 760. A
        // label that starts beyond the plot changes nothing, because the smaller value wins.
        if (!m_param.commentOnLeft && a.showMarker)
            end = std::min(end, view->PriceLabelLeft(dc, m_param.price, GetDigits(), end));
        dc.TextOut(m_param.commentOnLeft ? 2 : end, m_lineY, comment);
        dc.SetTextAlign(oldAlign);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColour);
        dc.SelectFont(oldFont);
    }
    // Clipping affects only later drawing, so this governs the price label and not the line and
    // comment already drawn.
    view->ClipToPane(dc);
    view->DrawLinePriceLabel(dc, a.showMarker, a.lineColor, a.markerTextColor, m_param.price, GetDigits());
    m_shown = true;
}

int CToolHL::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    // The vertical test includes the tolerance itself. There is no lower limit on x, because the
    // line starts at the left edge.
    if (!m_shown || !view || x > view->GetPlotRight() || std::abs(y - m_lineY) > kHitTolerance)
        return 0;
    SetHitPart(0);
    return 1;
}

void CToolHL::DrawRubberBand(Gdi& dc, int, int, float value, IChartWindow*)
{
    CChartObjectView* view = GetCurrentView();
    if (!view || !view->GetPane() || !view->GetScale())
        return;
    // The digits follow the scale of the current view on every call, so the price is formatted the
    // way that scale shows it.
    SetDigits(view->GetScale()->GetDigits());
    DrawPriceRubberBand(dc, *view, m_font, AppearanceOf(nullptr), value, GetDigits());
}

void CToolHL::DrawDragPreview(Gdi& dc, int, int y, float value)
{
    // Shifts the painted line by the pointer's travel instead of jumping to the pointer: painted
    // at 200, with m_dragY 205 and y 225, the preview is at 220.
    DrawPriceDragPreview(dc, GetCurrentView(), m_font, AppearanceOf(nullptr).lineColor, m_lineY + y - m_dragY, m_plotEnd,
                         value, GetDigits());
}

void CToolHL::Drop(int, int, int, FILETIME, float value, CChartObjectView*, int)
{
    // The whole line is one part, so part, position and time play no role.
    m_param.price = value;
    UpdateCaption();
}

QString CToolHL::GetCursorValueAsText(const QString&, FILETIME, CChartObjectView*)
{
    return QLatin1String("\nPrice: ") + FormatNumber(m_param.price, GetDigits()) + QLatin1Char('\n') + Comment();
}

// The line has no time of its own, so its end is the present moment, taken anew on each call.
FILETIME CToolHL::GetLastTime() { return FileTimeNow(); }
FILETIME CToolHL::GetEndTime() const { return FileTimeNow(); }

} // namespace kh

KH_TOOL_KIND(kh::CToolHL, kh::CToolHL::kTypeId);
