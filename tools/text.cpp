/*
 * Draws a text, a tinted picture or both at one time and price, and answers clicks on what was
 * drawn. Paint turns the anchor into pixels, asks TextCover for the layout and keeps the covered
 * rectangle in m_hit, with m_shown telling whether it counts. CheckPoint tests against that stored
 * rectangle, so it depends on a paint having run before it. AddPoint and Drop change only the
 * anchor; the rectangle follows at the next paint.
 */
#include "tools/text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QPainter>

#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "core/kit/helpers.h"

namespace kh {

namespace {

// The pictures' resource numbers start here.
constexpr int kFirstPictureResource = 624;

} // namespace

QImage TextPicture(int index)
{
    // Tested before the static below, so a bad index neither loads the pictures nor reads past the
    // array.
    if (index < 0 || index >= kTextPictures)
        return {};
    // Loaded once; only the UI thread paints.
    static const std::array<QImage, kTextPictures> pictures = [] {
        std::array<QImage, kTextPictures> all;
        for (int i = 0; i < kTextPictures; ++i) {
            // Resource numbers run on from the first: index 5 loads 629.pbm. A file that is
            // missing or not 24 x 24 leaves a null image in its slot, so the other indices keep
            // their places.
            QImage img(QStringLiteral(":/toolglyphs/%1.pbm").arg(kFirstPictureResource + i));
            all[size_t(i)] = img.size() == QSize(kPictureSize, kPictureSize) ? img.convertToFormat(QImage::Format_Mono) : QImage();
        }
        return all;
    }();
    return pictures[size_t(index)];
}

QImage TintedPicture(int index, COLORREF colour)
{
    const QImage mono = TextPicture(index);
    if (mono.isNull())
        return {};
    QImage out(kPictureSize, kPictureSize, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // The same colour fills all ink pixels; the rest keep the transparent fill, so the chart shows
    // through around the drawing.
    const QRgb ink = ToQColor(colour).rgba();
    // Ink is the darker of the two colours of the table, whichever index it has.
    const bool inkIsOne = qGray(mono.color(1)) < qGray(mono.color(0));
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
            if ((mono.pixelIndex(x, y) == 1) == inkIsOne)
                out.setPixel(x, y, ink);
    return out;
}

// Picture and text at (100, 50) with a text of 40 x 16 gives textX 124 and the area 100, 50 to
// 164, 74: the width is 24 + 40, the height the larger of 16 and 24. A content value outside the
// three known ones sets neither flag and leaves the default rectangle, so Paint draws nothing for
// it.
sTextCover TextCover(uint32_t content, int x, int y, int textWidth, int textHeight)
{
    sTextCover c;
    c.text = content == kTextOnly || content == kPictureAndText;
    c.picture = content == kPictureOnly || content == kPictureAndText;
    c.textX = content == kPictureAndText ? x + kPictureSize : x;
    // Picture and text: the whole picture too, when the text is lower.
    if (c.text)
        c.hit = {x, y, c.textX + textWidth, y + (c.picture ? std::max(textHeight, kPictureSize) : textHeight)};
    else if (c.picture)
        c.hit = {x, y, x + kPictureSize, y + kPictureSize};
    return c;
}

const sToolDescriptor CToolText::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolText",
    .headerName = u"Text Tool",
    .nameString = u"TextTool",
    .kindName = u"Text Tool",
    .outputName = u"Text",
    .paramDefault = u"ToolTextParam",
    .appearanceDefault = u"TextAppearance",
    .paramSize = sizeof(sTextParam),
    .appearanceSize = sizeof(COLORREF),
    .nameAfterVersion = 16,
    .sheetCaption = u"Text Tool Settings",
    .command = 33050,
    .ui = ToolCommandUi(120, u"Text Tool", 130, "tool-text"),
};

CToolText::CToolText(IChartHost& host) : CKitTool(host, kDescriptor, &m_param, &m_colour) { Construct(); }

void CToolText::FixParams(CParamFix& fix) const
{
    // The corrections go into the block that fix hands out, which is why the method can be const.
    // Whatever the font's clean-up reports is passed on as notes.
    sTextParam& p = fix.Block<sTextParam>();
    p.price = FixedPrice(fix, p.price, "Price");
    for (const QString& n : p.font.Sanitise())
        fix.Note(n);
    FixText(fix, p.text, "Text");
}

COLORREF CToolText::ColourOf(const CChartObjectView* view) const
{
    COLORREF c = m_colour;
    // A view's block shorter than four bytes is ignored and the tool's own colour stands. The mask
    // drops the top byte, leaving the three colour channels.
    if (view && view->Appearance().size() >= sizeof c)
        std::memcpy(&c, view->Appearance().data(), sizeof c);
    return c & 0xFFFFFF;
}

void CToolText::UpdateCaption() { SetTexts(GetName(), QStringLiteral("Text Tool")); }

bool CToolText::AddPoint(FILETIME time, float value, int)
{
    // One point completes the anchor, and another call would simply overwrite it.
    m_param.time = time;
    m_param.price = SafePrice(value);
    UpdateCaption();
    return true;
}

void CToolText::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    // Cleared before the early return, so a paint that can't place the tool also stops CheckPoint
    // from matching the rectangle of an earlier one.
    m_shown = false;
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    if (!view || !view->GetPane() || !chart || !view->GetScale() || !view->GetScale()->GetRangeLocked())
        return;
    const int y = view->PriceToY(m_param.price);
    const int x = BoundedInt(chart->TimeToBarCentreX(m_param.time, 0));
    const COLORREF colour = ColourOf(view);
    const QFont oldFont = dc.SelectFont(ToQFont(m_param.font));
    const unsigned oldAlign = dc.SetTextAlign(TaLeft | TaTop);
    const COLORREF oldColour = dc.SetTextColor(colour);
    const QString text = Text();
    // Measured after the font is selected, since width and height depend on it; the hit area would
    // otherwise not match the drawn text.
    const QSize extent = dc.GetTextExtent(text);
    const sTextCover cover = TextCover(m_param.content, x, y, extent.width(), dc.TextHeight());
    if (cover.text)
        dc.TextOut(cover.textX, y, text);
    if (cover.picture) {
        const QImage picture = TintedPicture(int(m_param.picture), colour);
        // Null for an index outside 0..31 or a picture that failed to load; the text and the hit
        // area are unaffected.
        if (!picture.isNull())
            dc.Painter().drawImage(x, y, picture);
    }
    dc.SetTextColor(oldColour);
    dc.SetTextAlign(oldAlign);
    dc.SelectFont(oldFont);
    view->ClipToPane(dc);
    m_hit = cover.hit;
    m_plotEnd = view->GetPlotRight();
    m_shown = true;
}

int CToolText::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    // The rectangle isn't cut at the plot's right edge, so a long text may reach beyond it; clicks
    // out there are refused separately.
    if (!m_shown || !view || x > view->GetPlotRight() || !m_hit.Contains(x, y))
        return 0;
    SetHitPart(0);
    return 1;
}

void CToolText::DrawRubberBand(Gdi&, int, int, float, IChartWindow*)
{
    // Draws nothing. The call is used to take over the scale's number of decimals, which
    // GetCursorValueAsText formats the price with.
    if (CChartObjectView* view = GetCurrentView(); view && view->GetScale())
        SetDigits(view->GetScale()->GetDigits());
}

void CToolText::DrawDragPreview(Gdi& dc, int x, int y, float)
{
    // The text string, whatever the content, in the tool's own colour.
    const QFont oldFont = dc.SelectFont(ToQFont(m_param.font));
    // Keeps the chart visible behind the letters. The four previous settings are put back in
    // reverse order at the end.
    const int oldMode = dc.SetBkMode(BkTransparent);
    const unsigned oldAlign = dc.SetTextAlign(TaLeft | TaTop);
    const COLORREF oldColour = dc.SetTextColor(m_colour & 0xFFFFFF);
    dc.TextOut(x, y, Text());
    dc.SetTextColor(oldColour);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SelectFont(oldFont);
}

void CToolText::Drop(int, int, int, FILETIME time, float value, CChartObjectView* view, int)
{
    // The top-left corner goes to the drop, wherever the tool was held.
    if (!view || time == 0)
        return;
    m_param.time = time;
    m_param.price = value;
}

QString CToolText::GetCursorValueAsText(const QString&, FILETIME, CChartObjectView*)
{
    // Shows the tool's own price, not the one under the cursor; all three arguments are unused.
    return QLatin1String("\nPrice: ") + FormatNumber(m_param.price, GetDigits());
}

} // namespace kh

KH_TOOL_KIND(kh::CToolText, kh::CToolText::kTypeId);
