/*
 * Computes a moving sum over a source series and draws it as an indicator in its own pane,
 * optionally moved sideways by a number of bars. SyncWithSource takes the bar count from the
 * source and sizes the output buffer, Calculate fills it, and painting, scaling, hit testing and
 * the cursor text read it. Calculate never resizes the buffer, so a sync has to come first after
 * the source's bar count or the shift changes.
 */
#include "testkind.h"

#include <algorithm>
#include <cstring>

#include "chart/model/chartio.h"
#include "chart/model/objectview.h"

namespace kh::test {

// Keeps a running sum instead of adding up each window anew. With in = {1, 2, 3, 4}, length 2,
// shift 1 and five output slots the result is {0, 0, 3, 5, 7}: slots without a full window stay 0.
void TestKindSum(std::span<const float> in, std::span<float> out, int length, int shift)
{
    std::fill(out.begin(), out.end(), 0.f);
    if (length < 1)
        return;
    float sum = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        sum += in[i];
        if (i >= size_t(length))
            sum -= in[i - size_t(length)];
        // Signed 64-bit, so a negative shift gives a negative index that the range test drops
        // instead of a huge unsigned one.
        const int64_t at = int64_t(i) + shift;
        if (i + 1 >= size_t(length) && at >= 0 && at < int64_t(out.size()))
            out[size_t(at)] = sum;
    }
}

CTestKind::CTestKind(IChartHost& host) : CIndicator(host)
{
    SetKind(kTypeId, QStringLiteral("Test Sum"));
    SetTexts(QStringLiteral("Test Sum"), QStringLiteral("Len: %1").arg(m_param.length));
    SetShortName(QStringLiteral("TSum"));
    SetScaleKey(QStringLiteral("ScaleTest"));
    SetLineNames({QStringLiteral("Value")});
    SetOwnPane(true);
    SetDigits(2);
}

QString CTestKind::GetCursorValueAsText(const QString& timeText, FILETIME barTime, CChartObjectView*)
{
    const int bar = FindBar(barTime);
    return timeText + QStringLiteral("\nValue: ") + QString::number(m_out[size_t(bar)], 'f', GetDigits());
}

void CTestKind::SyncWithSource()
{
    auto* src = SourceIndicator();
    if (!src)
        return;
    // Bar count and buffers change together: painting never sees one without the other.
    std::lock_guard g(BufferLock());
    SetBarCount(src->GetBarCount());
    SetPeriod(src->GetPeriod());
    RefreshSourceTexts();
    // Room for the forward shift: the value of bar i + shift is at i + shift.
    m_out.resize(size_t(std::max(m_param.shift, 0)) + size_t(std::max(GetBarCount(), 1)));
}

// Only records the choice; the buffer keeps its old values until the next sync and calculation.
void CTestKind::SetSource(CChartObject* source, int inputSeries)
{
    m_source = source;
    m_param.series = inputSeries;
}

void CTestKind::Calculate()
{
    CChartObject* src = GetSource();
    const float* in = src ? src->GetSeries(m_param.series) : nullptr;
    std::lock_guard g(BufferLock());
    if (!in) {
        std::fill(m_out.begin(), m_out.end(), 0.f);
        return;
    }
    TestKindSum({in, size_t(std::max(GetBarCount(), 0))}, m_out, m_param.length, m_param.shift);
}

// Only widens min and max, so the caller must seed them; without a visible range all three outputs
// stay untouched.
void CTestKind::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
{
    if (auto* src = SourceIndicator())
        src->GetVisibleRange(m_firstVisible, m_lastVisible, first, last);
    if (m_firstVisible < 0 || m_lastVisible < 0)
        return;
    const int end = std::min<int>(m_lastVisible, int(m_out.size()) - 1);
    for (int i = m_firstVisible; i <= end; ++i) {
        min = std::min(min, m_out[size_t(i)]);
        max = std::max(max, m_out[size_t(i)]);
    }
    digits = GetDigits();
}

void CTestKind::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    sLineAppearance line;
    if (view->Appearance().size() >= sizeof line)
        std::memcpy(&line, view->Appearance().data(), sizeof line);
    const GdiPen pen = GdiPen::Geometric(line.penStyle, std::max(1, line.WidthI()), line.lineColor);
    const GdiPen old = dc.SelectPen(pen);
    DrawSeries(dc, m_out.data(), view, m_param.plotStyle, pen, 3, line.lineColor, line.markerTextColor, 0, m_param.shift);
    if (view->IsSelected())
        DrawPointMarkers(dc, m_out.data(), view, line.lineColor);
    // The old pen goes back before `pen` is destroyed, as GDI must not lose a pen that is still
    // selected.
    dc.SelectPen(old);
}

int CTestKind::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    if (m_param.plotStyle == kHistogram)
        return IsInHistogramBar(bar, view->PriceToY(m_out[size_t(std::clamp(bar, 0, GetBarCount() - 1))]), 0, y, view);
    return IsNearLine(bar, m_out.data(), x, y) ? 1 : 0;
}

// The block grew from 16 to 20 bytes at file version 30 (the line colour came last).
uint32_t CTestKind::GetAppearanceSize(int version) const { return version != 0 && version < 30 ? 16 : 20; }

std::vector<uint8_t> CTestKind::NewAppearance(int version) const
{
    sLineAppearance line;
    line.markerTextColor = 0xF0F0F0;
    line.SetWidthI(1);
    line.lineColor = 0x0000DC;
    std::vector<uint8_t> block(sizeof line);
    std::memcpy(block.data(), &line, sizeof line);
    block.resize(GetAppearanceSize(version));
    return block;
}

// Keeps the stored bytes and appends only the missing tail from the defaults: a 16-byte block
// gains bytes 16 to 19, the line colour. Version 0 asks for the full current size.
void CTestKind::UpgradeAppearance(int, std::vector<uint8_t>& block)
{
    if (block.size() >= 20)
        return;
    const std::vector<uint8_t> fresh = NewAppearance(0);
    const size_t had = block.size();
    block.resize(fresh.size());
    std::copy(fresh.begin() + long(had), fresh.end(), block.begin() + long(had));
}

// A block of the wrong size or with a disallowed shift is ignored without notice, and the current
// parameters stay.
void CTestKind::SetPropertiesBlock(const void* block, size_t size)
{
    sTestKindParam p;
    if (size != sizeof p)
        return;
    std::memcpy(&p, block, size);
    if (IsShiftAllowed(p.shift))
        m_param = p;
}

bool CTestKind::Save(QIODevice& file) const { return chartio::Put(file, m_param); }

bool CTestKind::Load(QIODevice& file, int)
{
    // Read into a local first, so a failed load leaves m_param as it was.
    sTestKindParam p;
    if (!chartio::Get(file, p) || !IsShiftAllowed(p.shift))
        return false;
    m_param = p;
    return true;
}

} // namespace kh::test
