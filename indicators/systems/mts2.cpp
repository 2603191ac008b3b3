/*
 * Draws four moving averages of one price series and marks where they cross as buys and sells.
 * Compute fills only the averages; the signals are not stored, but worked out by MTS2Signals from
 * the outputs at each Paint, for the visible bars alone. Paint then draws an arrow and a word per
 * signal and, after the loop, one box for the rightmost, so that the box lies over the arrows.
 */
#include "indicators/systems/mts2.h"

#include <algorithm>

#include <QTimeZone>

#include "chart/model/charthost.h"
#include "chart/model/gdi.h"
#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "chart/model/signal.h"
#include "core/kit/datetext.h"
#include "core/kit/helpers.h"

namespace kh {

namespace {
// The numbers are the byte offsets of lines[0] to lines[3] in sMTS2Appearance: 4 bytes of
// reserved, then 20 for each sLineI.
constexpr sOutputLine kMTS2Outputs[] = {
    {u"MA 1", 4, eWidth::I32, CIndicator::kLine, nullptr, u"MA1"},
    {u"MA 2", 24, eWidth::I32, CIndicator::kLine, nullptr, u"MA2"},
    {u"MA 3", 44, eWidth::I32, CIndicator::kLine, nullptr, u"MA3"},
    {u"MA 4", 64, eWidth::I32, CIndicator::kLine, nullptr, u"MA4"},
};
} // namespace

std::vector<sMTS2Signal> MTS2Signals(std::span<const float> ma1, std::span<const float> ma2, std::span<const float> ma3,
                                     std::span<const float> ma4, int first, int last)
{
    std::vector<sMTS2Signal> signals;
    const int n = int(std::min({ma1.size(), ma2.size(), ma3.size(), ma4.size()}));
    bool buyAllowed = true, sellAllowed = true;
    // Bar 0 has no earlier bar to compare with, so the loop starts at 1 at the earliest.
    // Alternation is counted from first: with buy crossings at bars 10 and 20 and no sell between,
    // a range from 1 yields only bar 10, while a range from 15 yields bar 20.
    for (int i = std::max(first, 1); i <= last && i < n; ++i) {
        const size_t c = size_t(i), p = c - 1;
        // The earlier bar must be strictly below but the current one may be level, so a touch
        // counts: MA 1 going from 1.10 to 1.20 while MA 2 goes from 1.15 to 1.20 is a crossing.
        // The other pair must be strictly apart.
        if (buyAllowed && ((ma2[p] > ma1[p] && ma1[c] >= ma2[c] && ma3[c] > ma4[c]) ||
                           (ma4[p] > ma3[p] && ma3[c] >= ma4[c] && ma1[c] > ma2[c]))) {
            signals.push_back({i, true});
            buyAllowed = false;
            sellAllowed = true;
        }
        // No else is needed: a buy leaves one pair strictly above and the other at least level,
        // which rules out both sell forms on the same bar.
        if (sellAllowed && ((ma1[p] > ma2[p] && ma2[c] >= ma1[c] && ma4[c] > ma3[c]) ||
                            (ma3[p] > ma4[p] && ma4[c] >= ma3[c] && ma2[c] > ma1[c]))) {
            signals.push_back({i, false});
            sellAllowed = false;
            buyAllowed = true;
        }
    }
    return signals;
}

const sIndicatorDescriptor CMTS2MA::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMTS2MA",
    .displayName = u"MTS: 2: Moving Averages",
    .key = u"MTS: 2: Moving Averages",
    .stem = u"MTS2MA",
    .paramSize = sizeof(sMTS2Param),
    .appearanceSize = sizeof(sMTS2Appearance),
    .outputs = kMTS2Outputs,
    .ui = eUi::None,
    .nameAtom = u"MTS: : Stochastic",
};

CMTS2MA::CMTS2MA(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_appearance)
{
    Construct();
    SetDigits(4);
}

void CMTS2MA::FixParams(CParamFix& fix) const
{
    for (int32_t& l : fix.Block<sMTS2Param>().length)
        fix.Length(l, "Length", INT32_MIN);
}

QString CMTS2MA::MakeLabel() const
{
    return QString::asprintf("%d, %d, %d, %d", m_param.length[0], m_param.length[1], m_param.length[2], m_param.length[3]);
}

// Lengths the kernel refuses leave their line 0.
void CMTS2MA::Compute()
{
    const std::span<const float> x = SeriesInput();
    for (int l = 0; l < 4; ++l) {
        // Cleared first, so a refused length does not leave the values of an earlier run.
        std::ranges::fill(Output(l), 0.0f);
        CalcMovingAverage(x, Output(l), float(m_param.length[l]), 0, 0.0f, 0);
    }
}

void CMTS2MA::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    CKitIndicator::Paint(dc, first, last, view);
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const std::span<const float> high = Input(1), low = Input(2), price = SeriesInput();
    const std::span<const FILETIME> times = GetTimes();
    // The shortest of the arrays limits the signals, so a signal's bar is a valid index into each
    // of them below.
    const int usable = int(std::min({size_t(n), high.size(), low.size(), price.size(), times.size()}));
    if (usable <= 1)
        return;
    const sMTS2Appearance a = LookOf<sMTS2Appearance>(view);
    const std::vector<sMTS2Signal> signals =
        MTS2Signals(OutputValues(0), OutputValues(1), OutputValues(2), OutputValues(3), m_firstVisible,
                    std::min(m_lastVisible, usable - 1));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setBold(true);
    view->ClipToPlotArea(dc);
    const QFont oldFont = dc.SelectFont(font);
    dc.SetBkMode(BkTransparent);
    struct {
        int x = -1, anchor = 0, top = 0;
        COLORREF colour = 0;
        QString kind, at, price;
    } latest;
    for (const sMTS2Signal& s : signals) {
        const size_t i = size_t(s.bar);
        const int x = int(view->TimeToX(times[i], GetPeriod()));
        const COLORREF colour = s.buy ? a.buy : a.sell;
        int y = s.buy ? view->PriceToY(low[i]) + 5 : view->PriceToY(high[i]) - 5;
        // Draw gets y by address, so the word and the box below are placed from whatever value it
        // leaves there.
        CSignal(s.bar, s.buy ? CSignal::kArrowUp : CSignal::kArrowDown, colour, !s.buy).Draw(dc, s.bar, x, &y, &y);
        dc.SetTextAlign(TaCenter);
        dc.SetTextColor(colour);
        dc.TextOut(x, s.buy ? y - 3 : y - 10, s.buy ? QStringLiteral("Buy") : QStringLiteral("Sell"));
        // Starting from -1, this passes over signals left of x = 0, and of several at one x the
        // first is kept.
        if (x > latest.x) {
            latest.x = x;
            latest.anchor = s.buy ? y + 5 : y;
            // A buy's box hangs below its arrow and a sell's stands above. With y at 200, a buy
            // box spans 240 to 280 and its connecting line runs from 240 up to 205; a sell box
            // spans 140 to 180 with the line from 180 down to 200.
            latest.top = s.buy ? y + 50 : y - 50;
            latest.colour = colour;
            latest.kind = s.buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
            // The host has already shifted the time to local, so it is formatted as UTC to avoid a
            // second shift.
            latest.at = QLatin1String("at ") + FormatDateTime(Host().FileTimeToLocalTime(times[i]), LocalTimeZone(QTimeZone::utc()), QLocale::c());
            latest.price = QLatin1String("on price: ") + FormatNumber(price[i], GetDigits());
        }
    }
    if (latest.x >= 0) {
        const int x = latest.x, top = latest.top;
        const GdiPen pen = GdiPen::Solid(latest.colour, 1);
        const GdiPen oldPen = dc.SelectPen(pen);
        const GdiBrush oldBrush = dc.SelectBrush(GdiBrush::Solid(0xFFFFFF));
        dc.Rectangle(x - 59, top - 10, x + 59, top + 30);
        dc.Line(x, top < latest.anchor ? top + 30 : top - 10, x, latest.anchor);
        dc.SetTextAlign(TaLeft);
        dc.SetTextColor(latest.colour);
        dc.TextOut(x - 57, top - 9, latest.kind);
        dc.TextOut(x - 57, top + 2, latest.at);
        dc.TextOut(x - 57, top + 13, latest.price);
        dc.SelectBrush(oldBrush);
        // The earlier pen goes back before pen is destroyed at the end of this block.
        dc.SelectPen(oldPen);
    }
    dc.SelectFont(oldFont);
    view->ClipToPane(dc);
}

// MA 1, else MA 3; MA 2 and MA 4 are not hit.
int CMTS2MA::CheckPoint(int bar, int x, int y, CChartObjectView*)
{
    std::lock_guard g(BufferLock());
    return IsNearLine(bar, OutputValues(0).data(), x, y) || IsNearLine(bar, OutputValues(2).data(), x, y) ? 1 : 0;
}

// No label and no lock text.
QString CMTS2MA::GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView*)
{
    // As the lookup runs outside the lock, the loop below tests the bar again under it and shows 0
    // when it is out of range.
    const int bar = FindBar(barTime);
    std::lock_guard g(BufferLock());
    QString text = heading + QLatin1Char('\n');
    for (int l = 0; l < 4; ++l)
        text += QStringLiteral("\nMA%1: ").arg(l + 1) +
                FormatNumber(bar >= 0 && bar < GetBarCount() ? OutputValues(l)[size_t(bar)] : 0.0f, GetDigits());
    return text;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CMTS2MA, kh::CMTS2MA::kTypeId);
