/*
 * Keeps a growing list of labelled points and draws each as a filled circle at its time and price.
 * Clicks append points, and the first one may ask a dialog for the label style and colour. Paint
 * rebuilds the rectangles and gives each point the index of its own; hit testing and the start of
 * a drag turn the mouse position into such an index, by which the drop and the cursor text find
 * their point. A separate two-anchor block supplies the line price and does not follow the points.
 * Save and Load add the point list after the base class's record, so their field order must stay
 * the same.
 */
#include "tools/wave.h"

#include <algorithm>
#include <cstring>

#include <QIODevice>

#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "platform/record.h"
#include "tools/kit/logfont.h"

namespace kh {

namespace {

// A static inside the function is built on first use, so the hook can be set during another
// library's start-up, whatever the order of static initialisation. It is empty until then, which
// AddPoint tests for.
CToolSuperWave::BeginDialog& BeginHook()
{
    static CToolSuperWave::BeginDialog hook;
    return hook;
}

} // namespace

// Counts from zero: n = 0 gives "1", "I", "a" or "A", and n = 3 in Roman gives "IV". An unknown
// style falls back to digits, where n is widened before adding 1 so the sum cannot wrap.
QString WaveLabel(uint32_t style, uint32_t n)
{
    static const char* const kRoman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    switch (style) {
    case kWaveRoman: return QString::fromLatin1(n < 9 ? kRoman[n] : "X");
    case kWaveLower: return QString(QChar(char16_t(u'a' + n)));
    case kWaveUpper: return QString(QChar(char16_t(u'A' + n)));
    default: return QString::number(qulonglong(n) + 1);
    }
}

// Where circles overlap, the lowest index wins, which is the point placed earlier.
int FirstHit(const std::vector<GdiRect>& rects, int x, int y)
{
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(x, y))
            return int(i);
    return -1;
}

const sToolDescriptor CToolSuperWave::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolSuperWave",
    .headerName = u"SuperWave",
    .nameString = u"SuperWave",
    .kindName = u"SuperWave",
    .outputName = u"SuperWave",
    .paramDefault = u"SuperWaveParam",
    // The trend line's 20-byte block under this name is not taken: only 8 bytes or fewer are.
    .appearanceDefault = u"TrendAppearance",
    .paramSize = sizeof(sWaveParam),
    .appearanceSize = sizeof(sWaveAppearance),
    .nameAfterVersion = 16,
    .command = 33051,
};

void CToolSuperWave::SetBeginDialog(BeginDialog dialog) { BeginHook() = std::move(dialog); }

CToolSuperWave::CToolSuperWave(IChartHost& host) : CKitTool(host, kDescriptor, &m_param, &m_appearance) { Construct(); }

// Covers the two-anchor block only; the prices of the wave's points are checked one by one in
// Load.
void CToolSuperWave::FixParams(CParamFix& fix) const
{
    sWaveParam& p = fix.Block<sWaveParam>();
    p.price1 = FixedPrice(fix, p.price1, "Price 1");
    p.price2 = FixedPrice(fix, p.price2, "Price 2");
}

COLORREF CToolSuperWave::GetColor() const
{
    const std::vector<uint8_t> a = AppearanceBlockOf(GetCurrentView());
    COLORREF c;
    // The colour is read from the first four bytes of the block, so circleColor must remain the
    // first field of sWaveAppearance. The mask drops the unused top byte.
    std::memcpy(&c, a.data(), sizeof c);
    return c & 0xFFFFFF;
}

// --- Creation ---

bool CToolSuperWave::AddPoint(FILETIME time, float value, int)
{
    // The empty list marks the first click, so later clicks keep the style and colour chosen then.
    if (m_points.empty()) {
        // Cancel starts the wave too, with what the dialog shows.
        if (const BeginDialog& dialog = BeginHook()) {
            const sBegin begin = dialog(m_appearance.circleColor);
            m_style = begin.style;
            m_appearance.circleColor = begin.colour;
        }
    }
    sWavePoint p;
    p.time = time;
    p.price = SafePrice(value);
    // m_placed is the number of points before this one and goes up only afterwards: the third
    // click in Roman style passes 2 and gets "III".
    SetFixedText(p.label, WaveLabel(m_style, m_placed));
    p.circleColor = m_appearance.circleColor;
    p.labelColor = m_appearance.labelColor;
    m_points.push_back(p);
    ++m_placed;
    // Never complete by clicks: "Complete SuperWave" places it.
    return false;
}

// --- Painting ---

void CToolSuperWave::DrawPoints(Gdi& dc, const CChartObjectView* view, COLORREF circle, std::vector<GdiRect>* rects)
{
    const unsigned oldAlign = dc.SetTextAlign(TaCenter | TaTop);
    const int oldMode = dc.SetBkMode(BkTransparent);
    const GdiBrush oldBrush = dc.SelectBrush(GdiBrush::Solid(circle & 0xFFFFFF));
    // The null pen leaves the circles without an outline.
    const GdiPen oldPen = dc.SelectPen(GdiPen::Null());
    const COLORREF oldColour = dc.TextColor();
    for (sWavePoint& p : m_points) {
        const double x = view->TimeToX(p.time, 0), y = view->PriceToYf(p.price);
        // An 18-pixel square around the point: a centre at 100, 50 gives 91 to 109 across and 41
        // to 59 down.
        const GdiRect r{BoundedInt(x - 9), BoundedInt(y - 9), BoundedInt(x + 9), BoundedInt(y + 9)};
        // The index is taken before the push, so it names the rectangle about to be added. A null
        // list, as during placing, leaves the indexes of the last paint alone.
        if (rects) {
            p.hitIndex = int(rects->size());
            rects->push_back(r);
        }
        dc.Ellipse(r.left, r.top, r.right, r.bottom);
        dc.SetTextColor(p.labelColor & 0xFFFFFF);
        // The last of the 16 units is forced to zero before the label is read as text.
        p.label[std::size(p.label) - 1] = 0;
        dc.TextOut(BoundedInt(x), BoundedInt(y - 8), FixedText(p.label));
    }
    dc.SetTextColor(oldColour);
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    dc.SetBkMode(oldMode);
    dc.SetTextAlign(oldAlign);
}

void CToolSuperWave::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    // Emptied before the early return, so points that were not drawn cannot be hit, and so the
    // indexes start again from 0.
    m_rects.clear();
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    if (!view || !view->GetPane() || !chart)
        return;
    m_x1 = chart->TimeToBarCentreX(m_param.time1, 0);
    m_x2 = chart->TimeToBarCentreX(m_param.time2, 0);
    DrawPoints(dc, view, GetColor(), &m_rects);
}

int CToolSuperWave::CheckPoint(int, int x, int y, CChartObjectView* view)
{
    // The index is kept after the call because GetCursorValueAsText uses it to choose the point it
    // describes.
    m_hitIndex = view ? FirstHit(m_rects, x, y) : -1;
    if (m_hitIndex < 0)
        return 0;
    SetHitPart(0);
    return 1;
}

void CToolSuperWave::BeginDrag(int x, int y)
{
    CKitTool::BeginDrag(x, y);
    // Looked up again at the press, since the index may be left from an earlier CheckPoint
    // elsewhere; Drop moves the point found here.
    m_hitIndex = FirstHit(m_rects, x, y);
}

void CToolSuperWave::DrawRubberBand(Gdi& dc, int, int, float, IChartWindow* chart)
{
    CChartObjectView* view = GetCurrentView();
    if (!view || !view->GetPane() || !chart)
        return;
    // Shows the points placed so far and ignores the mouse. The colour comes from m_appearance,
    // where AddPoint put the dialog's choice.
    DrawPoints(dc, view, m_appearance.circleColor, nullptr);
}

void CToolSuperWave::DrawDragPreview(Gdi& dc, int x, int y, float)
{
    // The held point's circle at the mouse.
    const GdiBrush old = dc.SelectBrush(GdiBrush::Hollow());
    dc.Ellipse(x - 9, y - 9, x + 9, y + 9);
    dc.SelectBrush(old);
}

// --- Drop ---

void CToolSuperWave::Drop(int, int, int, FILETIME time, float value, CChartObjectView* view, int)
{
    // A point not yet painted has index -1, so without the test for a negative index a miss would
    // match and move all such points. A zero time leaves the point where it was.
    if (!view || !view->GetChart() || m_hitIndex < 0 || time == 0)
        return;
    for (sWavePoint& p : m_points)
        if (p.hitIndex == m_hitIndex) {
            p.time = time;
            p.price = value;
        }
}

// --- The two-anchor block ---

void CToolSuperWave::FinishCreation()
{
    // The parameters go into the anchors, are refitted there and are copied back, so m_param holds
    // the result that the price and end time are read from. The wave's points are not touched.
    m_anchors[0].time = m_param.time1, m_anchors[0].price = m_param.price1;
    m_anchors[1].time = m_param.time2, m_anchors[1].price = m_param.price2;
    RefitAnchors(GetCurrentView(), GetScaleAtom(), m_anchors);
    m_param.time1 = m_anchors[0].time, m_param.price1 = SafePrice(m_anchors[0].price);
    m_param.time2 = m_anchors[1].time, m_param.price2 = SafePrice(m_anchors[1].price);
}

float CToolSuperWave::GetPriceAtCurrentTime(int) const
{
    // From the two-anchor block's times and prices, counted in bars: painted or not.
    const FILETIME times[2] = {m_param.time1, m_param.time2};
    double at[2], last = 0;
    if (!AnchorBarPositions(GetCurrentView(), GetScaleAtom(), times, at, last))
        return 0.0f;
    // Slope in price per bar. With price 10 at bar 5, price 14 at bar 7 and the last bar at 10, k
    // is 2 and the result is (10 - 5) * 2 + 10 = 20. Anchors on the same bar would divide by zero,
    // so k is 1 there.
    const double k = at[0] == at[1] ? 1.0 : (double(m_param.price2) - m_param.price1) / (at[1] - at[0]);
    return SafePrice(float((last - at[0]) * k + m_param.price1));
}

// --- Texts and times ---

QString CToolSuperWave::GetCursorValueAsText(const QString& text, FILETIME, CChartObjectView*)
{
    for (const sWavePoint& p : m_points)
        if (m_hitIndex >= 0 && p.hitIndex == m_hitIndex)
            return QStringLiteral("SuperWave\n\n") + text + QLatin1String("\n\nPoint: ") + FixedText(p.label);
    return {};
}

FILETIME CToolSuperWave::GetLastTime()
{
    // The earliest point: the unused anchor block would pull the chart back to its first bar.
    if (m_points.empty())
        return FileTimeNow();
    FILETIME t = m_points.front().time;
    // All points are compared because dragging can put them out of time order.
    for (const sWavePoint& p : m_points)
        t = std::min(t, p.time);
    return t;
}

FILETIME CToolSuperWave::GetEndTime() const
{
    const FILETIME t1 = m_param.time1, t2 = m_param.time2;
    // Taken from the anchor block and not from the points; rightOpen is 1 by default, which gives
    // the present time.
    return m_param.rightOpen ? FileTimeNow() : std::max(t1, t2);
}

// --- Class record ---

bool CToolSuperWave::SaveExtras(QIODevice& file) const
{
    using chartio::Put;
    // No trend alert: its flag is always 0.
    return Put(file, m_anchors[0].period) && Put(file, m_anchors[1].period) && Put(file, int32_t(m_anchors[0].attach)) &&
           Put(file, int32_t(m_anchors[1].attach)) && Put(file, uint32_t(0));
}

// Reads what SaveExtras writes, less what older versions lack. Version 30 holds the alert flag
// alone, version 50 adds the first period and both attach codes, and version 51 adds the second
// period.
bool CToolSuperWave::LoadExtras(QIODevice& file, int version)
{
    using chartio::Get;
    if (version >= 50 && !Get(file, m_anchors[0].period))
        return false;
    if (version > 50 && !Get(file, m_anchors[1].period))
        return false;
    // Files older than version 50 hold no attach codes, so both anchors get -1.
    int32_t a1 = -1, a2 = -1;
    if (version >= 50 && (!Get(file, a1) || !Get(file, a2)))
        return false;
    m_anchors[0].attach = a1;
    m_anchors[1].attach = a2;
    uint32_t alert = 0;
    // The flag is read only to move past it in the file; its value is dropped.
    return version < 26 || Get(file, alert);
}

bool CToolSuperWave::Save(QIODevice& file) const
{
    if (!CKitTool::Save(file) || !chartio::Put(file, uint32_t(m_points.size())))
        return false;
    for (const sWavePoint& p : m_points) {
        sWavePointRecord r;
        r.time = p.time;
        r.price = p.price;
        std::copy(std::begin(p.label), std::end(p.label), r.label);
        r.circleColor = p.circleColor;
        r.labelColor = p.labelColor;
        r.word = p.word;
        r.hitIndex = p.hitIndex;
        if (!WriteExact(file, &r, sizeof r))
            return false;
    }
    return true;
}

bool CToolSuperWave::Load(QIODevice& file, int version)
{
    if (!CKitTool::Load(file, version))
        return false;
    uint32_t count = 0;
    if (!chartio::Get(file, count))
        return false;
    // A count the file cannot hold fails the tool before anything is made of it.
    if (count > kMaxPoints || qint64(count) * qint64(sizeof(sWavePointRecord)) > chartio::Remaining(file))
        return false;
    // Points are read into a local list and moved in at the end, so a record that fails halfway
    // leaves the old list in place.
    std::vector<sWavePoint> points(count);
    QStringList notes;
    for (sWavePoint& p : points) {
        sWavePointRecord r;
        if (!ReadExact(file, &r, sizeof r))
            return false;
        p.time = r.time;
        // A fresh collector for each point keeps its notes apart, so each can be given the point's
        // number, counted from 1.
        CParamFix fix({}, {});
        p.price = FixedPrice(fix, r.price, "Price");
        for (const QString& n : fix.Notes())
            notes << QStringLiteral("Point %1 ").arg(&p - points.data() + 1) + n;
        std::copy(std::begin(r.label), std::end(r.label), p.label);
        p.label[std::size(p.label) - 1] = 0;
        p.circleColor = r.circleColor;
        p.labelColor = r.labelColor;
        p.word = r.word;
        // The stored index belonged to rectangles of an earlier paint; -1 holds until the next
        // Paint gives a new one.
        p.hitIndex = -1;
    }
    CLoadNotesScope::Add(GetName(), notes);
    m_points = std::move(points);
    // The old rectangles belong to the replaced points and must go with them, or a click could hit
    // a point that is no longer there.
    m_rects.clear();
    m_hitIndex = -1;
    return true;
}

} // namespace kh

KH_TOOL_KIND(kh::CToolSuperWave, kh::CToolSuperWave::kTypeId);
