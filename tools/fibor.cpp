/*
 * Draws a swing between two anchors, the horizontals at its two ends and a line per usable ratio
 * in the level list, with optional prices and ratios as text. Line styles for the swing come from
 * the view's appearance block, while the display options and the same-style flag belong to the
 * tool. That split shows in storage too: the options have their own default entry,
 * "FiboRAppearance2", and their own place in the file, after the digits. Paint relies on
 * PlaceAnchors for its pixels and on the fibor functions for where lines end and whether levels
 * appear.
 */
#include "tools/fibor.h"

#include <algorithm>
#include <cstring>

#include <QIODevice>

#include "chart/model/chartio.h"
#include "chart/model/charthost.h"
#include "chart/model/kinds.h"
#include "chart/model/textroom.h"
#include "platform/record.h"
#include "tools/kit/leveltool.h"

namespace kh {

namespace {

// Each constant is the first record version that holds the item, so the loaders compare with "at
// least", and a record of version 88 or 89 has the same-style flag but no options.
constexpr int kLevelsSinceVersion = 38;
constexpr int kSameStyleSinceVersion = 88;
constexpr int kOptionsSinceVersion = 90;

} // namespace

// The entries of table and values pair up by index. Paint takes main and base from this block and
// the level lines from the tool's level list.
sFiboRAppearance::sFiboRAppearance() : main(WholeLine(0x974B00)), base(WholeLine(0x323232))
{
    constexpr float kValues[16] = {0, 0.236f, 0.382f, 0.5f, 0.618f, 0.764f, 1.0f, 1.236f,
                                   1.382f, 1.5f, 1.618f, 2.0f, 2.618f, 3.0f, 3.618f, 4.0f};
    for (int i = 0; i < 16; ++i) {
        table[i] = WholeLine(0xDC0000, i == 9 ? 0 : 1);
        values[i] = kValues[i];
    }
}

const sToolDescriptor CToolFiboR::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolFiboR",
    .headerName = u"Fibonacci Retracement",
    .nameString = u"Fibonacci Retracement",
    .kindName = u"Fibonacci Retracement",
    .paramDefault = u"FiboRParam",
    .appearanceDefault = u"FiboRAppearance",
    .paramSize = sizeof(sFiboRParam),
    .appearanceSize = sizeof(sFiboRAppearance),
    .nameAfterVersion = 16,
    .sheetCaption = u"Fibonacci Retracement Settings",
    .command = 32870,
    .cursor = 289,
    .ui = ToolCommandUi(40, u"Fibonacci Retracement", 80, "tool-fibo-retracement"),
};

CToolFiboR::CToolFiboR(IChartHost& host)
    : CAnchorPairTool(host, kDescriptor, m_param.anchors, &m_param, &m_appearance, {.orderAnchors = true})
{
    Construct();
    // Reads back what WriteAppearanceDefault stores under this name; the options keep their
    // initial values of 1 as the starting point.
    ReadDefaultLeading(Host(), QStringLiteral("FiboRAppearance2"), &m_options, sizeof m_options);
    InitLevels(*this, {0.382f, 0.5f, 0.618f}, QString::fromUtf16(kLevelsKey));
    m_font = MakeGdiFont(QStringLiteral("Segoe UI"), 15);
}

void CToolFiboR::FixParams(CParamFix& fix) const
{
    FixAnchorPrices(fix);
}

void CToolFiboR::SetSameStyle(bool on)
{
    m_sameStyle = on;
    // With fewer than two levels there is nothing to copy. Clearing the flag leaves the levels as
    // they are; their earlier styles are not brought back.
    if (!on || GetLevelCount() < 2)
        return;
    std::vector<sLevelLine> levels;
    for (int i = 0; i < GetLevelCount(); ++i)
        levels.push_back(*GetLevel(i));
    CopyFirstLevelStyle(levels);
    for (int i = 0; i < GetLevelCount(); ++i)
        *GetLevel(i) = levels[size_t(i)];
}

void CToolFiboR::SetPropertiesBlock(const void* block, size_t size)
{
    // The size test keeps the copy from reading past a shorter block.
    if (block && size == sizeof m_appearance)
        std::memcpy(&m_appearance, block, sizeof m_appearance);
}

// The block covers the line styles alone, so the options are written from the tool itself,
// whichever view's block is passed.
void CToolFiboR::WriteAppearanceDefault(std::span<const uint8_t> block) const
{
    CKitTool::WriteAppearanceDefault(block);
    Host().WriteDefaultValue(QStringLiteral("FiboRAppearance2"), &m_options, sizeof m_options);
}

COLORREF CToolFiboR::GetColor() const
{
    const CChartObjectView* view = GetCurrentView();
    if (!view)
        return kNoColor;
    sFiboRAppearance a;
    // The bytes are copied into a struct rather than cast, and the block must hold at least sizeof
    // a bytes.
    std::memcpy(&a, AppearanceBlockOf(view).data(), sizeof a);
    return a.main.lineColor;
}

QString CToolFiboR::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    return QStringLiteral("Fibonacci Retracement\n\n") + text + QStringLiteral("\n\n") + BaseLinePriceText(time, view);
}

void CToolFiboR::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    if (!PlaceAnchors(view))
        return;
    sFiboRAppearance a;
    std::memcpy(&a, AppearanceBlockOf(view).data(), sizeof a);
    const int w = PenWidth(float(a.main.WidthI()), view);
    const int plotRight = view->GetPlotRight();
    // With anchors at x 100 and 200 and lines not extended, the end is 2 * 200 - 100 = 300, or the
    // plot's right if that is nearer.
    const int end = fibor::EndX(X(1), X(2), plotRight, m_options.extendLines);

    dc.SaveDC();
    dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(a.base.penStyle), 1, a.base.lineColor));
    dc.Line(X(1), Y(1), X(2), Y(2));
    // The 0 and 100 % lines run from anchor 1; with it at or past their end (the chart scrolled
    // back, or both anchors on one bar of a chart whose bars are not spaced by time) they are
    // not drawn, and their prices, which would be pulled into the plot, go with them.
    const bool swingLines = X(1) < end;
    if (swingLines) {
        dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(a.main.penStyle), w, a.main.lineColor));
        dc.Line(X(1), Y(2), end, Y(2));
        dc.Line(X(1), Y(1), end, Y(1));
    }

    dc.SelectFont(m_font);
    dc.SetTextAlign(TaLeft | TaTop);
    dc.SetBkMode(BkTransparent);
    // The labels go over the bars, in the plot: off the value labels of the price scale.
    const GdiRect plot = GdiRect::FromQRect(view->GetPlotArea());
    if (m_options.showPrices && swingLines) {
        dc.SetTextColor(a.main.lineColor);
        DrawLabelOverObjects(dc, X(2), Y(1) + 1, FormatNumber(Price(1), GetDigits()), plot);
        DrawLabelOverObjects(dc, X(2), Y(2) + 1, FormatNumber(Price(2), GetDigits()), plot);
    }
    if (view->IsSelected()) {
        view->DrawSquareMarker(dc, X(1), Y(1), a.main.lineColor);
        view->DrawSquareMarker(dc, X(2), Y(2), a.main.lineColor);
    }
    // Anchors at x 100 and 200 give a limit of 350, cut at the plot's right, against a start of
    // 200, so the levels show. Two anchors on one x give a limit equal to x2, which is never right
    // of the start, so they do not.
    if (fibor::LevelsShown(X(1), X(2), plotRight)) {
        // An anchor 2 scrolled off to the left still leaves its levels starting at pixel 1, with
        // their labels in view.
        const int xa = std::max(1, X(2));
        // A level's ratio sits above its line, its price below it: their ground leaves the line whole.
        const int above = std::max(13, dc.TextHeight());
        for (int i = 0; i < GetLevelCount(); ++i) {
            const sLevelLine& l = *GetLevel(i);
            if (!UsableRatio(l.value))
                continue;
            const float price = SafePrice(float(RetracePrice(Price(1), Price(2), l.value)));
            const int y = view->PriceToY(price);
            dc.SelectPen(LevelPen(l));
            dc.Line(xa, y, end, y);
            dc.SetTextColor(l.line.lineColor);
            if (m_options.showPrices)
                DrawLabelOverObjects(dc, xa, y + 1, FormatNumber(price, GetDigits()), plot);
            if (m_options.showValues)
                DrawLabelOverObjects(dc, xa, y - above, FormatNumber(l.value, 3), plot);
        }
    }
    dc.RestoreDC();
}

// --- Class record ---

bool CToolFiboR::SaveExtras(QIODevice& file) const { return WriteLevelList(file, *this); }

bool CToolFiboR::LoadExtras(QIODevice& file, int version)
{
    // A record older than the level list counts as loaded without a read, and the levels set up by
    // the constructor stay.
    return version < kLevelsSinceVersion || LoadToolLevels(file, *this);
}

bool CToolFiboR::SaveAfterDigits(QIODevice& file) const
{
    // The flag goes first, then the three option bytes; LoadAfterDigits reads in this order.
    return chartio::Put(file, m_sameStyle) && WriteExact(file, &m_options, sizeof m_options);
}

bool CToolFiboR::LoadAfterDigits(QIODevice& file, int version)
{
    if (version >= kSameStyleSinceVersion) {
        uint32_t same = 0;
        if (!chartio::Get(file, same))
            return false;
        // Just the flag is taken over. SetSameStyle is not called, so loading does not restyle the
        // levels.
        m_sameStyle = same ? 1 : 0;
    }
    if (version >= kOptionsSinceVersion) {
        // Read into a local first, so a failed read leaves m_options untouched.
        sFiboROptions o;
        if (!ReadExact(file, &o, sizeof o))
            return false;
        m_options = o;
    }
    return true;
}

} // namespace kh

KH_TOOL_KIND(kh::CToolFiboR, kh::CToolFiboR::kTypeId);
