/*
 * Tracks the highest and lowest value of a sliding window and draws Fibonacci levels across the
 * latest range. Compute() fills the two outputs, then FiboAnchor() finds the bar where either last
 * changed, and Paint() starts the level lines at that bar's time. The levels come from the
 * object's level list, which Save() writes behind the parameter block. On loading,
 * ReadParamRecord() parks that list in m_loadedLevels, and Load() installs it only after the base
 * class has accepted the record.
 */
#include "indicators/structure/hlfibo.h"

#include <cstddef>

#include <QIODevice>

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/textroom.h"
#include "indicators/kit/levellist.h"

namespace kh {

namespace {
constexpr sOutputLine kHLFiboOutputs[] = {
    {u"Highest Line", offsetof(sHLFiboAppearance, highest), eWidth::I32, CIndicator::kLine, u"HLFibo [HL]: "},
    {u"Lowest Line", offsetof(sHLFiboAppearance, lowest), eWidth::I32, CIndicator::kLine, u"HLFibo [LL]: "},
};
} // namespace

const sIndicatorDescriptor CHLFibo::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CHLFibo",
    .displayName = u"High/Low Fibonacci",
    .catalogue = {kCatalogueGeneral, 7, u"High/Low Fibonacci"},
    .key = u"High/Low Fibonacci",
    .stem = u"HLFibo",
    .paramSize = sizeof(sHLFiboParam),
    .appearanceSize = sizeof(sHLFiboAppearance),
    .outputs = kHLFiboOutputs,
    .preferredSourceLine = 1,
    .seriesField = offsetof(sHLFiboParam, high),
    .sheetCaption = u"High-Low Fibonacci Settings",
};

// Scans forward and keeps the latest hit. Highs 5, 5, 7, 7 with lows 3, 3, 3, 2 change at bars 2
// and 3, so the result is 3. Fewer than two bars give -1, as there is nothing to compare.
int FiboAnchor(std::span<const float> highest, std::span<const float> lowest)
{
    const size_t n = std::min(highest.size(), lowest.size());
    int anchor = -1;
    for (size_t i = 1; i < n; ++i)
        if (highest[i] != highest[i - 1] || lowest[i] != lowest[i - 1])
            anchor = int(i);
    return anchor;
}

CHLFibo::CHLFibo(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Labelled)
{
    Construct();
    SetShortName(QStringLiteral("HiLoFibo"));
    // These four are the levels Paint() draws; the ratios in the parameter block play no part in
    // it.
    InitLevels(*this, {0.382f, 0.5f, 0.618f, 1.382f}, QStringLiteral("HLFibo"));
}

void CHLFibo::FixParams(CParamFix& fix) const
{
    sHLFiboParam& p = fix.Block<sHLFiboParam>();
    // ReadParamRecord() rejects a record with any other size, so the field has to hold exactly
    // this value.
    fix.Exactly(p.size, "Record Size", uint32_t(sizeof(sHLFiboParam)));
    fix.Length(p.length, "Length");
    for (float& r : p.ratios)
        fix.Finite(r, "Ratio");
}

void CHLFibo::Compute()
{
    CalcHighest(Input(m_param.high), Output(0), m_param.length);
    CalcLowest(Input(m_param.low), Output(1), m_param.length);
    // Only bars backed by both inputs are searched; output entries beyond them could otherwise
    // pass for a change of range.
    const size_t n = std::min({Input(m_param.high).size(), Input(m_param.low).size(), size_t(GetBarCount())});
    m_anchor = FiboAnchor(OutputValues(0).first(n), OutputValues(1).first(n));
    const std::span<const FILETIME> times = GetTimes();
    m_anchorTime = m_anchor >= 0 && size_t(m_anchor) < times.size() ? times[size_t(m_anchor)] : 0;
}

// The caller already holds BufferLock(), as the declaration demands, so the outputs are read here
// without taking it.
void CHLFibo::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    CFamilyKind::Paint(dc, first, last, view);  // both lines and their last-value labels
    // A range that never changed has no starting bar: the two lines are drawn, the levels are not.
    if (m_anchor < 0)
        return;
    const sHLFiboAppearance a = LookOf<sHLFiboAppearance>(view);
    // The first ratio record styles every level line.
    const sLineI& pen = a.ratioLines[0];
    const int x2 = view->GetPlotRight();
    int x1 = int(view->TimeToX(m_anchorTime, GetPeriod()));
    // Keeps the level lines at least 100 pixels long when the anchor is close to the right edge:
    // with x2 = 800 and x1 = 750 they start at 700.
    if (x2 - x1 < 100)
        x1 = x2 - 100;
    const float hi = OutputValues(0)[size_t(n - 1)], lo = OutputValues(1)[size_t(n - 1)];
    view->ClipToPlotArea(dc);
    const GdiPen old = dc.SelectPen(GdiPen::Cosmetic(PenStyleOf(pen.penStyle), std::clamp(pen.width, 0, 100), pen.lineColor));
    const QFont oldFont = dc.SelectFont(MakeGdiFont(QStringLiteral("Book Antiqua"), 13));
    const COLORREF oldText = dc.SetTextColor(a.labelColour);
    const unsigned oldAlign = dc.SetTextAlign(TaRight | TaTop);
    const int oldMode = dc.SetBkMode(BkTransparent);
    // The labels go over the bars at the plot's right end, off the value labels of the scale.
    const GdiRect plot = GdiRect::FromQRect(view->GetPlotArea());
    for (int i = 0; i < GetLevelCount(); ++i) {
        const sLevelLine* level = GetLevel(i);
        if (!level)
            continue;
        // Ratio 0 is the low and 1 the high. With 110 and 100, 0.618 gives 106.18, and 1.382 gives
        // 113.82, above the range.
        const float value = (hi - lo) * level->value + lo;
        const int y = view->PriceToY(value);
        dc.Line(x1, y, x2, y);
        // The text is right-aligned at x2, so the trailing space keeps the digits off the edge.
        DrawLabelOverObjects(dc, x2, y, FormatNumber(value, GetDigits()) + QLatin1Char(' '), plot);
    }
    // The drawing state goes back to what the caller had selected, and the clip is widened to the
    // pane again last.
    dc.SetBkMode(oldMode);
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldText);
    dc.SelectFont(oldFont);
    dc.SelectPen(old);
    view->ClipToPane(dc);
}

QString CHLFibo::GetCursorValueAsText(const QString&, FILETIME barTime, CChartObjectView* view)
{
    const int bar = FindBar(barTime);
    if (view && view->IsChartLocked())
        SetLabel(QStringLiteral("Locked"));
    std::lock_guard g(BufferLock());
    return GetLabel() + QLatin1Char('\n') + ValueAt(0, bar) + QLatin1Char('\n') + ValueAt(1, bar);
}

bool CHLFibo::Save(QIODevice& file) const
{
    sHLFiboParam p = m_param;
    // Set on a copy because Save() is const; the reader depends on this field.
    p.size = sizeof p;
    if (file.write(reinterpret_cast<const char*>(&p), sizeof p) != qint64(sizeof p))
        return false;
    return WriteLevelList(file, *this);
}

bool CHLFibo::ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block)
{
    // Cleared before anything can fail, so that a list left by an earlier load is not taken for
    // this record's.
    m_levelsLoaded = false;
    m_loadedLevels.clear();
    if (!CFamilyKind::ReadParamRecord(file, version, block))
        return false;
    // The record says its own size: another one is a layout this reader does not know, and
    // nothing after it can be found.
    if (BlockOf<sHLFiboParam>(block).size != sizeof(sHLFiboParam))
        return false;
    // Older records end after the block. m_levelsLoaded stays false, so Load() keeps the levels
    // the object already has.
    if (version < kFirstLevelVersion)
        return true;
    // From this version on the list is required: a failed read rejects the whole record.
    m_levelsLoaded = ReadLevelList(file, m_loadedLevels);
    return m_levelsLoaded;
}

bool CHLFibo::Load(QIODevice& file, int version)
{
    if (!CFamilyKind::Load(file, version))
        return false;
    // The record's list replaces the object's only once the whole record was read and accepted.
    if (m_levelsLoaded) {
        // The list is checked before it is installed, and what the check reports goes into the
        // load notes under the object's name.
        CLoadNotesScope::Add(GetName(), FixLevelList(m_loadedLevels, kMaxLevelRatio, false));
        ReplaceLevels(*this, m_loadedLevels);
    }
    m_loadedLevels.clear();
    return true;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CHLFibo, kh::CHLFibo::kTypeId);
