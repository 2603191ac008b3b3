/*
 * Ties one chart object to the window, pane and price scale it is shown with. The object, chart
 * and pane are borrowed pointers, while the scale belongs to the view and is made by SetPane and
 * dropped by ReleaseScale. Most calls are passed on to one of these four, with a neutral result
 * when it is missing. Painting, hit tests and range scans hold the object's buffer lock while they
 * use its data. The view also keeps its own appearance block and record, which Save and Load move
 * to and from files.
 */
#include "chart/model/objectview.h"

#include <algorithm>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/gdi.h"
#include "chart/model/indicator.h"
#include "chart/model/pricescale.h"
#include "chart/model/textroom.h"
#include "platform/codepage.h"

namespace kh {

// --- sViewRecord ---

void sViewRecord::Init()
{
    // Write stores the struct as raw bytes, so clearing the whole of it gives unused bytes and
    // padding a fixed value in the file too.
    std::memset(this, 0, sizeof *this);
    colour = 0x00DC00;
}

QString sViewRecord::Text() const
{
    // The search ends at the array's end, so a text that fills the field without a zero is taken
    // whole.
    const char16_t* end = std::find(std::begin(text), std::end(text), u'\0');
    return cp::Utf16Units(std::u16string_view(text, size_t(end - text)));
}

bool sViewRecord::Write(QIODevice& file) const { return WriteExact(file, this, sizeof *this); }
bool sViewRecord::Read(QIODevice& file) { return ReadExact(file, this, sizeof *this); }

// --- CChartObjectView ---

CChartObjectView::CChartObjectView(CChartObject* object, IChartWindow* chart) : m_object(object), m_chart(chart)
{
    m_record.Init();
}

CChartObjectView::~CChartObjectView()
{
    // Another view of the same object may be the current one by now; its registration must survive
    // this view's end.
    if (m_object && m_object->GetCurrentView() == this)
        m_object->SetCurrentView(nullptr);
    // A later view at this address must not take this one's pixels for its own.
    if (m_object && m_object->GetPaintedView() == this)
        m_object->SetPaintedView(nullptr);
}

void CChartObjectView::ResetRange()
{
    if (!m_object || !m_scale)
        return;
    m_object->ResetVisibleRange();
    m_scale->ResetRange();
}

void CChartObjectView::UpdateScaleRange()
{
    if (!m_object || !m_chart || !m_scale)
        return;
    // A scale with a master does not gather a range of its own: the object's extremes go into the
    // master's accumulators, so objects sharing a scale are fitted together.
    CPriceScale* fed = m_scale->Master() ? m_scale->Master() : m_scale.get();
    const int capacity = m_chart->GetBarCapacity();
    if (capacity != 0) {
        const int visible = m_chart->GetVisibleBarCount();
        const int extra = m_chart->GetExtraLeftBars();
        // The last slot is bounded by the window's capacity and by the visible count. With 100
        // visible bars and a capacity of 500, no extra bars give 99; 5 extra give 104, then 103,
        // then 99. With a capacity of 50 and no extra bars it is 49.
        int last = std::min(extra - 1 + visible, capacity - 1);
        if (extra > 0)
            --last;
        last = std::min(last, visible - 1);
        if (!m_object->IsTool())
            fed->LockRange();
        const FILETIME first = m_chart->GetVisibleBarTime(extra);
        const FILETIME lastTime = m_chart->GetVisibleBarTime(last);
        std::lock_guard g(m_object->BufferLock());
        m_object->GetMinMax(first, lastTime, fed->MinAccumulator(), fed->MaxAccumulator(), fed->Digits());
    }
    // Footprint bars keep room under the lowest price for their volume row.
    constexpr int kFootprintStyle = 13;
    if (m_object->IsBaseData() && m_object->GetChartStyle() == kFootprintStyle && m_pane)
        if (CPriceScale* paneScale = m_pane->GetPriceScale())
            paneScale->SetVerticalShift(45);
}

void CChartObjectView::DrawSelectionMarks(int, int x, FILETIME barTime, Gdi& dc)
{
    if (!m_object || m_object->IsTool() || !m_object->IsIndicator() || !m_object->DrawsSelectionMarks())
        return;
    auto* ind = static_cast<CIndicator*>(m_object);
    for (int i = 0; i < m_object->GetLineCount(); ++i) {
        const float* series = m_object->GetSeries(i);
        if (!series)
            continue;
        // The indicator's bars need not line up with the chart's, so the bar is looked up by time;
        // one outside the line's data gets no mark.
        const int bar = ind->FindBar(barTime);
        if (bar < 0 || bar >= m_object->GetBarCount())
            continue;
        const int y = m_scale ? m_scale->ValueToY(series[bar]) : 0;
        const int style = m_object->GetPlotStyle(i, this);
        if (style == 1 || style == 2)
            return;
        if (style == 0)
            dc.Rectangle(x - 3, y - 3, x + 4, y + 4);
    }
}

// --- Forwarders to the object ---

QString CChartObjectView::GetName() const { return m_object ? m_object->GetName() : QString(); }
QString CChartObjectView::GetDisplayName() const { return m_object ? m_object->GetDisplayName() : QString(); }
QString CChartObjectView::GetLongDescription() const { return m_object ? m_object->GetLongDescription() : QString(); }
int CChartObjectView::GetDigits() const { return m_object ? m_object->GetDigits() : 1; }
bool CChartObjectView::IsBaseData() const { return m_object && m_object->IsBaseData(); }
bool CChartObjectView::IsIndicator() const { return m_object && m_object->IsIndicator(); }
bool CChartObjectView::IsTool() const { return m_object && m_object->IsTool(); }
ATOM CChartObjectView::GetScaleAtom() const { return m_object ? m_object->GetScaleAtom() : 0; }


void CChartObjectView::BeginDrag(int x, int y)
{
    if (m_object)
        m_object->BeginDrag(x, y);
}

int CChartObjectView::DragTo(int part, FILETIME time, float price, int bar, int arg)
{
    return m_object ? m_object->DragTo(part, time, price, bar, this, arg, -1) : 0;
}

int CChartObjectView::SnapToPrice(QPoint& point, FILETIME barTime)
{
    if (!m_object)
        return 0;
    std::lock_guard g(m_object->BufferLock());
    return m_object->SnapToPrice(this, point, barTime);
}

int CChartObjectView::HitTest(int x, int y)
{
    if (!m_chart || !m_object)
        return 0;
    // For an indicator the chart's bar index is turned into the indicator's own by way of the
    // bar's time, since CheckPoint is given an index into the object's data. Other objects get the
    // chart's index unchanged.
    int bar = m_chart->XToBarIndex(x);
    if (m_object->IsIndicator())
        bar = static_cast<CIndicator*>(m_object)->FindBar(m_chart->GetVisibleBarTime(bar));
    std::lock_guard g(m_object->BufferLock());
    // A tool this chart cannot draw is not hit here.
    if (m_object->IsTool() && !PlaceForThisView())
        return 0;
    return m_object->CheckPoint(bar, x, y, this);
}

bool CChartObjectView::PlaceForThisView()
{
    if (!m_chart || !m_object)
        return false;
    // Painting leaves a tool's pixel positions in the object, which several views may share. They
    // are valid for this view only if it painted last; otherwise the tool has to be placed again
    // before it can be hit.
    if (!m_object->IsTool() || m_object->GetPaintedView() == this)
        return true;
    const int n = m_chart->GetVisibleBarCount();
    if (n == 0)
        return false;
    // The tool is painted into a one-pixel image purely for the positions that Paint computes;
    // nothing reaches the screen. It covers the whole visible range, from bar 0 to bar n - 1.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    Gdi dc(painter);
    // HitTest already holds this lock when it calls here, so the mutex has to allow a second lock
    // by the same thread.
    std::lock_guard g(m_object->BufferLock());
    m_object->Paint(dc, m_chart->GetVisibleBarTime(0), m_chart->GetVisibleBarTime(n - 1), this);
    m_object->SetPaintedView(this);
    return true;
}

QString CChartObjectView::GetCursorText(const QString& timeText, FILETIME barTime)
{
    if (!m_object)
        return {};
    std::lock_guard g(m_object->BufferLock());
    return m_object->GetCursorValueAsText(timeText, barTime, this);
}

void CChartObjectView::Paint(Gdi& dc, int firstBar)
{
    if (!m_chart || !m_object)
        return;
    // The room tells the object's own value labels from its levels'.
    CTextRoom* room = dc.TextRoom();
    if (room)
        room->SetLabelSource(this, false);
    // Levels go first so that the object is drawn over them, and they are drawn even when no bar
    // is visible.
    m_object->DrawLinkedObjects(dc, this);
    if (room)
        room->SetLabelSource(this, true);
    // The count is tested before the clamp below because with n = 0 its upper bound would be -1,
    // under the lower one, which std::clamp does not allow. With n = 50, a firstBar of -3 becomes
    // 0 and one of 80 becomes 49.
    const int n = m_chart->GetVisibleBarCount();
    if (n != 0) {
        if (m_pane)
            m_pane->ClipToArea(dc);
        std::lock_guard g(m_object->BufferLock());
        m_object->Paint(dc, m_chart->GetVisibleBarTime(std::clamp(firstBar, 0, n - 1)), m_chart->GetVisibleBarTime(n - 1), this);
        m_object->SetPaintedView(this);
    } else if (m_object->IsBaseData()) {
        m_object->DrawStatusBox(dc, this);
    }
    // The source is cleared so that labels drawn later are not credited to this view.
    if (room)
        room->SetLabelSource(nullptr, false);
}

void CChartObjectView::SetAppearance(const void* block, uint32_t size)
{
    m_appearanceSize = size;
    // The buffer grows but does not shrink here: after a 64-byte block, a 40-byte one sets the
    // size to 40 and leaves the last 24 bytes of the old block in place. A null block is fine when
    // size is 0.
    if (m_appearance.size() < size)
        m_appearance.resize(size);
    if (size)
        std::memcpy(m_appearance.data(), block, size);
    if (m_object)
        m_object->ApplyAppearance(m_appearance);
}

// --- Forwarders to the chart window, the pane and the scale ---

float CChartObjectView::TimeToX(FILETIME time, int period) const
{
    return m_chart ? m_chart->TimeToBarCentreX(time, period) : 0.f;
}

float CChartObjectView::TimeToXEx(FILETIME, int period, int n) const
{
    return m_chart ? m_chart->BarToXForPeriod(period, n) : 0.f;
}

int CChartObjectView::PriceToY(float value) const { return m_scale ? m_scale->ValueToY(value) : 0; }

const float* CChartObjectView::TimesToX(std::span<const FILETIME> times, int period, float* x) const
{
    // x needs room for times.size() floats, as the fallback fills that many. Use the returned
    // pointer for the result.
    if (m_chart)
        return m_chart->TimesToBarCentreX(times, period, x);
    std::fill_n(x, times.size(), 0.f);
    return x;
}

void CChartObjectView::PricesToPoints(std::span<const float> values, const float* x, QPoint* points) const
{
    // points needs room for one point per value. Without a scale the x positions are kept and each
    // y is 0.
    if (m_scale) {
        m_scale->ValuesToPoints(values, x, points);
        return;
    }
    for (size_t i = 0; i < values.size(); ++i)
        points[i] = QPoint(BoundedInt(x[i]), 0);
}
float CChartObjectView::PriceToYf(float value) const { return m_scale ? m_scale->ValueToYF(value) : 0.f; }
float CChartObjectView::YToPrice(int y) const { return m_scale ? m_scale->YToValue(y) : 0.f; }

float CChartObjectView::GetBarWidth() const
{
    if (!m_chart || !m_object)
        return 0.f;
    // The width starts as that of one minute and is multiplied by the indicator's period: 0.5
    // pixels per minute at period 60 gives 30 pixels. For objects that are not indicators it stays
    // the width of one minute.
    float w = m_chart->GetPixelsPerMinute();
    if (m_object->IsIndicator())
        w *= float(static_cast<CIndicator*>(m_object)->GetPeriod());
    return w;
}

FILETIME CChartObjectView::GetFirstVisibleTime() const
{
    return m_chart ? m_chart->GetVisibleBarTime(m_chart->XToBarIndex(0)) : 0;
}

FILETIME CChartObjectView::GetLastBarTime() const { return m_chart ? m_chart->GetLastBarTime() : 0; }
int CChartObjectView::GetScrollOffset() const { return m_chart ? m_chart->GetScrollOffset() : 0; }
int CChartObjectView::GetPlotRight() const { return m_pane ? m_pane->GetPlotEndX() : 0; }
// Despite the name, CLevel::Draw uses this value as an x coordinate, the right end of its line.
int CChartObjectView::GetPlotBottom() const { return m_pane ? m_pane->GetRightLimit() : 0; }

bool CChartObjectView::GetPaneRect(QRect& rect) const
{
    // On false the caller's rect is left as it was.
    if (!m_pane)
        return false;
    rect = m_pane->GetRect();
    return true;
}

QRect CChartObjectView::GetPlotArea() const { return m_pane ? m_pane->GetPlotRect() : QRect(); }

void CChartObjectView::ClipToPane(Gdi& dc) const
{
    if (m_pane)
        m_pane->ClipToArea(dc);
}

void CChartObjectView::ClipToPlotArea(Gdi& dc) const
{
    if (m_pane)
        m_pane->ClipToPlot(dc);
}

bool CChartObjectView::IsChartLocked() const { return m_chart && m_chart->GetLockStamp() != 0; }

QString CChartObjectView::GetScaleTypeText() const
{
    if (!m_scale)
        return {};
    return m_scale->IsLogarithmic() ? QStringLiteral("Log") : QStringLiteral("Linear");
}

bool CChartObjectView::HasLinkedScale() const { return m_scale && m_scale->HasDependentScale(); }
bool CChartObjectView::HasMasterScale() const { return m_scale && m_scale->Master(); }
void CChartObjectView::SetScaleDigits(int digits)
{
    if (m_scale)
        m_scale->Digits() = digits;
}

void CChartObjectView::SetScaleAtom(ATOM key)
{
    if (m_scale)
        m_scale->SetScaleAtom(key);
}

void CChartObjectView::DrawPriceLabel(Gdi& dc, int show, COLORREF box, COLORREF text, float value, int digits,
                                      int arrowKind, int, int percent, float percentValue)
{
    if (show == 0 || !m_scale)
        return;
    // A scale with a master leaves its labels to the master, so labels of objects on a shared
    // scale are all drawn by one scale. The other label methods choose the same way.
    CPriceScale* s = m_scale->Master() ? m_scale->Master() : m_scale.get();
    s->DrawValueLabel(dc, box, text, value, digits, arrowKind, percent != 0, percentValue, 0.0);
}

void CChartObjectView::DrawLinePriceLabel(Gdi& dc, int show, COLORREF box, COLORREF text, float value, int digits)
{
    if (show == 0 || !m_scale)
        return;
    CPriceScale* s = m_scale->Master() ? m_scale->Master() : m_scale.get();
    // The closing true is what sets this call apart from DrawPriceLabel, which leaves that
    // argument at its default; arrow and percent are off here.
    s->DrawValueLabel(dc, box, text, value, digits, 0, false, 0.0, 0.0, true);
}

int CChartObjectView::PriceLabelLeft(Gdi& dc, float value, int digits, int fallback) const
{
    // Without a scale there is no label to measure, so the caller's fallback x comes back.
    if (!m_scale)
        return fallback;
    const CPriceScale* s = m_scale->Master() ? m_scale->Master() : m_scale.get();
    return s->ValueLabelLeft(dc, value, digits);
}

void CChartObjectView::DrawPriceLabelPair(Gdi& dc, COLORREF c1, COLORREF t1, COLORREF c2, COLORREF t2, float v1,
                                          float v2, int digits)
{
    if (!m_scale)
        return;
    CPriceScale* s = m_scale->Master() ? m_scale->Master() : m_scale.get();
    s->DrawValueLabelPair(dc, c1, t1, c2, t2, v1, v2, digits);
}

void CChartObjectView::DrawSquareMarker(Gdi& dc, int x, int y, COLORREF colour) const
{
    // The caller's pen is put back afterwards, so the marker's colour does not leak into later
    // drawing.
    const GdiPen old = dc.SelectPen(GdiPen::Solid(colour));
    dc.Rectangle(x - 3, y - 3, x + 5, y + 5);
    dc.SelectPen(old);
}

void CChartObjectView::UpdateScaleMetrics()
{
    if (m_scale)
        m_scale->ComputeZoom();
}

void CChartObjectView::MatchLinkedScale()
{
    if (m_scale)
        m_scale->MatchDependentZoom();
}

void CChartObjectView::BalanceLinkedOffsets()
{
    if (m_scale)
        m_scale->BalanceDependentOffset();
}

void CChartObjectView::FitLinkedScale()
{
    if (m_scale)
        m_scale->FitDependent();
}

void CChartObjectView::ResetLinkedScale()
{
    if (m_scale)
        m_scale->SyncDependent();
}

void CChartObjectView::UnlinkScale()
{
    // Both partners are reset together; a scale without a partner keeps its zoom.
    if (!m_scale || !m_scale->Partner())
        return;
    m_scale->ResetZoom();
    m_scale->Partner()->ResetZoom();
}

void CChartObjectView::ApplyScaleToPane()
{
    // Only a scale without a master sets the pane's range; a dependent one would overwrite it with
    // its own values. UpdateRange comes first because the minimum, maximum and pixels per unit are
    // read right after it.
    if (!m_scale || m_scale->Master())
        return;
    m_scale->UpdateRange();
    if (m_pane)
        m_pane->SetValueRange(m_scale->DataMinimum(), m_scale->DataMaximum(), m_scale->PixelsPerUnit());
}

CPriceScale* CChartObjectView::SetPane(IChartPane* pane, int digits)
{
    // Null here means that no new scale was made, not that the view has none: with an unchanged
    // pane the present scale stays in use.
    if (pane == m_pane)
        return nullptr;
    m_pane = pane;
    if (!m_chart)
        return nullptr;
    CPriceScale* master = nullptr;
    if (m_object) {
        // A scale already in the pane under the same scale atom becomes the master of the new one;
        // the view passes itself along with the search.
        master = m_chart->FindPriceScaleInArea(pane, m_object->GetScaleAtom(), this);
        // A tool drawn against another object's scale writes prices in that scale's digits.
        if (master && m_object->IsTool()) {
            digits = master->Digits();
            m_object->SetDigits(digits);
        }
    }
    auto scale = std::make_unique<CPriceScale>(digits, master);
    if (m_object)
        scale->SetScaleAtom(m_object->GetScaleAtom());
    // The previous scale is destroyed at this point, so pointers to it from GetScale() or an
    // earlier SetPane must not be used any more.
    m_scale = std::move(scale);
    return m_scale.get();
}

void CChartObjectView::ReleaseScale()
{
    // The pane is cleared along with the scale: if it stayed set, a later SetPane with the same
    // pane would return early and leave the view without a scale.
    m_scale.reset();
    m_pane = nullptr;
}

// --- Files ---

bool CChartObjectView::Save(QIODevice& file) const
{
    // The object's present layout decides the size written; the view's own count serves only when
    // there is no object.
    const uint32_t size = m_object ? m_object->GetAppearanceSize(0) : m_appearanceSize;
    if (!WriteExact(file, m_words, sizeof m_words) || !chartio::Put(file, size))
        return false;
    // The block as the view holds it, cut or zero-filled to the size written.
    std::vector<uint8_t> block(m_appearance);
    block.resize(size);
    if (size && !WriteExact(file, block.data(), size))
        return false;
    return m_record.Write(file);
}

bool CChartObjectView::Load(QIODevice& file, int version)
{
    // The words and the block are read into locals, so a short file leaves the view's own words
    // and appearance untouched.
    int32_t words[3];
    uint32_t stored = 0;
    if (!ReadExact(file, words, sizeof words) || !chartio::Get(file, stored) || !m_object)
        return false;
    // The block starts from the object's defaults for that file version, and bytes the file does
    // not supply keep them.
    std::vector<uint8_t> block = m_object->NewAppearance(version);
    const uint32_t expected = m_object->GetAppearanceSize(version);
    block.resize(expected);
    // The stored size tells how far the block goes; a class whose layout for that version
    // differs takes what fits and the rest of the file stays in step.
    if (qint64(stored) > chartio::Remaining(file))
        return false;
    // With 40 bytes stored and 48 expected, 40 are read and the last 8 stay at their defaults.
    // With 60 stored, 48 are read and the other 12 skipped, so the next piece starts at the right
    // place.
    const uint32_t take = std::min(stored, expected);
    if (take && !ReadExact(file, block.data(), take))
        return false;
    if (stored > take && !file.skip(stored - take))
        return false;
    // Files up to that version have no view record; the one set by Init stays.
    if (version > kViewRecordVersion) {
        if (!m_record.Read(file))
            return false;
        m_recordText = m_record.Text();
    }
    std::memcpy(m_words, words, sizeof words);
    // The upgrade from the file version's layout comes before the fixing, which then checks the
    // upgraded block. Both work on the local copy before the view takes it over.
    m_object->UpgradeAppearance(version, block);
    CLoadNotesScope::Add(m_object->GetName(), m_object->FixAppearance(block));
    m_appearance = std::move(block);
    // The size is taken anew from the vector because the upgrade may have changed its length.
    m_appearanceSize = uint32_t(m_appearance.size());
    return true;
}

// A view without a scale writes nothing and still reports success. LoadScale likewise reads
// nothing then, so a view must have a scale on loading exactly when it had one on saving, or the
// file falls out of step.
bool CChartObjectView::SaveScale(QIODevice& file) const { return !m_scale || m_scale->WriteRange(file); }

bool CChartObjectView::LoadScale(QIODevice& file, int version)
{
    // Older files hold no scale state, so nothing is read and the scale stays as it is.
    if (version < kScaleStateVersion || !m_scale)
        return true;
    return m_scale->ReadRange(file);
}

bool CChartObjectView::SaveScaleRange(QIODevice& file) const { return !m_scale || m_scale->WriteReference(file); }
bool CChartObjectView::LoadScaleRange(QIODevice& file) { return !m_scale || m_scale->ReadReference(file); }

// --- Scale links ---

bool SaveScaleLinks(QIODevice& file, std::span<CChartObjectView* const> views)
{
    // All views are numbered before any link is written, since a partner may come later in the
    // list than the view that refers to it.
    for (size_t i = 0; i < views.size(); ++i)
        views[i]->SetSaveIndex(int(i));
    for (CChartObjectView* v : views) {
        int32_t index = -1;
        const CPriceScale* s = v->GetScale();
        // A link is written once, from the side that has no master. If view 0's scale is the
        // master of view 1's and they are partners, view 0 writes 1 followed by its range, and
        // view 1 writes -1 alone. A partner that belongs to none of the listed views also gives
        // -1.
        if (s && !s->Master() && s->Partner())
            for (CChartObjectView* other : views)
                if (other->GetScale() == s->Partner())
                    index = other->GetSaveIndex();
        if (!chartio::Put(file, index))
            return false;
        if (index != -1 && !v->SaveScaleRange(file))
            return false;
    }
    return true;
}

} // namespace kh
