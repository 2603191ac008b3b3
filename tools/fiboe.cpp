#include "tools/fiboe.h"

#include <cmath>
#include <cstring>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "core/kit/helpers.h"
#include "tools/kit/anchorpair.h"
#include "tools/kit/leveltool.h"

namespace kh {

namespace {

constexpr int kPeriodsAfterVersion = 55;

} // namespace

const sToolDescriptor CToolFiboE::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolFiboE",
    .headerName = u"Fibonacci Extension",
    .nameString = u"Fibonacci Extension",
    .kindName = u"Fibonacci Extension",
    .paramDefault = u"FiboEParam",
    .appearanceDefault = u"FiboEAppearance",
    .paramSize = sizeof(sAnchorTrio),
    .appearanceSize = sizeof(sLineF),
    .nameAfterVersion = -1,
    .sheetCaption = u"Fibonacci Extension Settings",
    .command = 33001,
    .cursor = 289,
};

CToolFiboE::CToolFiboE(IChartHost& host) : CAnchorTrioTool(host, kDescriptor, m_param, &m_param, &m_appearance)
{
    Construct();
    InitLevels(*this, {0.382f, 0.5f, 0.618f, 1.0f, 1.382f}, QString::fromUtf16(kLevelsKey));
    m_font = MakeGdiFont(QStringLiteral("Book Antiqua"), 15);
}

void CToolFiboE::FixParams(CParamFix& fix) const
{
    FixTrio(fix, fix.Block<sAnchorTrio>());
}

FILETIME CToolFiboE::GetEndTime() const
{
    const FILETIME a = m_param.time1, b = m_param.time2;
    const int64_t t1 = int64_t(std::min<FILETIME>(a, INT64_MAX / 4)), t2 = int64_t(std::min<FILETIME>(b, INT64_MAX / 4));
    return FILETIME(std::max<int64_t>(0, t2 + (t2 - t1)));
}

QString CToolFiboE::GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view)
{
    const int x = view ? BoundedInt(view->TimeToX(time, 0)) : m_x[0];
    const float price = SafePrice(float(PairLinePrice(x, m_x[0], m_x[1], m_param.price1, m_param.price2)));
    return text + QStringLiteral("\n") + FormatNumber(price, GetDigits());
}

void CToolFiboE::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    m_shown = false;
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    if (!view || !view->GetPane() || !chart || !AnchorsOnChart(chart))
        return;
    const sLineAppearance a = AppearanceOf(view);
    for (int n = 1; n <= 3; ++n) {
        m_x[n - 1] = BoundedInt(view->TimeToX(Time(n), 0));
        m_y[n - 1] = view->PriceToY(Price(n));
    }
    m_slope = m_x[0] == m_x[1] ? 1.0 : (double(m_y[1]) - m_y[0]) / (double(m_x[1]) - m_x[0]);
    m_shown = true;

    dc.SaveDC();
    dc.SelectPen(GdiPen::Cosmetic(LineStyle(a.penStyle), PenWidth(a.WidthF(), view), a.lineColor));
    const int end = fiboe::EndX(m_x[0], m_x[1], m_x[2], chart->GetPlotRight());
    const QPoint legs[4] = {{m_x[0], m_y[0]}, {m_x[1], m_y[1]}, {m_x[2], m_y[2]}, {end, m_y[2]}};
    dc.Polyline(legs);
    if (view->IsSelected())
        for (int n = 0; n < 3; ++n)
            view->DrawSquareMarker(dc, m_x[n], m_y[n], a.lineColor);
    dc.SelectFont(m_font);
    dc.SetTextAlign(TaLeft | TaTop);
    dc.SetBkMode(BkTransparent);
    for (int i = 0; i < GetLevelCount(); ++i) {
        const sLevelLine& l = *GetLevel(i);
        if (!UsableRatio(l.value))
            continue;
        const float price = SafePrice(float(fiboe::LevelPrice(m_param.price1, m_param.price2, m_param.price3, l.value)));
        const int y = view->PriceToY(price);
        dc.SelectPen(LevelPen(l));
        dc.Line(m_x[2], y, end, y);
        dc.SetTextColor(l.line.lineColor);
        dc.TextOut(m_x[2], y - 13, FormatNumber(l.value, 3));
        dc.TextOut(m_x[2], y, FormatNumber(price, GetDigits()));
    }
    dc.RestoreDC();
}

int CToolFiboE::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    if (!m_shown || !view || x > view->GetPlotRight())
        return 0;
    constexpr int tol = kHitTolerance;
    int part = -1;
    for (int n = 0; n < 3 && part < 0; ++n)
        if (std::abs(x - m_x[n]) <= tol && std::abs(y - m_y[n]) <= tol)
            part = n + 1;
    if (part < 0 && std::abs(BoundedInt((x - m_x[0]) * m_slope) + m_y[0] - y) <= tol)
        part = 0;
    if (part < 0)
        return 0;
    SetHitPart(part);
    return 1;
}

void CToolFiboE::DrawRubberBand(Gdi& dc, int x, int, float value, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    if (CreationStage() == 0 || !view || !view->GetPane() || !chart)
        return;
    const int y = view->PriceToY(value);
    dc.MoveTo(BoundedInt(chart->TimeToBarCentreX(m_param.time1, 0)), view->PriceToY(m_param.price1));
    if (CreationStage() == 2)
        dc.LineTo(BoundedInt(chart->TimeToBarCentreX(m_param.time2, 0)), view->PriceToY(m_param.price2));
    dc.LineTo(x + 1, y);
}

void CToolFiboE::DrawDragPreview(Gdi& dc, int x, int y, float)
{
    switch (HitPart()) {
    case 1:
        dc.Line(x, y, m_x[1], m_y[1]);
        break;
    case 2:
        dc.Line(m_x[0], m_y[0], x, y);
        dc.LineTo(m_x[2], m_y[2]);
        break;
    case 3:
        dc.Line(m_x[1], m_y[1], x, y);
        break;
    default: {
        const int dx = x - m_dragX, dy = y - m_dragY;
        dc.Line(m_x[0] + dx, m_y[0] + dy, m_x[1] + dx, m_y[1] + dy);
        break;
    }
    }
}

void CToolFiboE::Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap)
{
    if (!view || !view->GetChart())
        return;
    if (DropAnchor(part, time, value, snap))
        return;
    // The first move travels; anchor 3 stays where it is.
    const int dx = x - m_dragX, dy = y - m_dragY;
    const FILETIME t1 = BarTimeAt(view, BoundedInt(view->TimeToX(Time(1), 0) + dx));
    const FILETIME t2 = BarTimeAt(view, BoundedInt(view->TimeToX(Time(2), 0) + dx));
    const bool onBars = t1 && t2;
    SetAnchor(1, onBars ? t1 : Time(1), SafePrice(view->YToPrice(view->PriceToY(Price(1)) + dy)));
    SetAnchor(2, onBars ? t2 : Time(2), SafePrice(view->YToPrice(m_y[1] + dy)));
    m_attach = {-1, -1, -1};
}

bool CToolFiboE::SaveExtras(QIODevice& file) const { return SavePeriods(file) && WriteLevelList(file, *this); }

bool CToolFiboE::LoadExtras(QIODevice& file, int version)
{
    if (version > kPeriodsAfterVersion && !LoadPeriods(file))
        return false;
    return LoadToolLevels(file, *this);
}

} // namespace kh

KH_TOOL_KIND(kh::CToolFiboE, kh::CToolFiboE::kTypeId);
