/*
 * Maps values to y pixels and back through the root of a master chain. The root's mapping comes
 * from its own range: ResetRange empties the accumulators, callers widen them, and UpdateRange
 * turns them into m_min and m_ppu, which ValueToY and YToValue read.
 */
#include "chart/model/pricescale_standin.h"

#include <cmath>

#include "chart/model/chartio.h"

namespace kh {

int CPriceScale::ValueToY(double v) const
{
    const CPriceScale* r = GetRoot();
    // y grows downwards. With m_bottom 208, m_shift 8, m_min 10, m_ppu 4, zoom 1 and offset 0, the
    // value 12 lands on 208 - 8 - 8 = 192, and YToValue(192) gives 8 / 4 + 10 = 12.
    return int(std::trunc(r->m_bottom - (v - r->m_min) * r->m_ppu * r->m_zoom + r->m_offset - r->m_shift));
}

float CPriceScale::ValueToYF(double v) const { return float(ValueToY(v)); }

float CPriceScale::YToValue(int y) const
{
    const CPriceScale* r = GetRoot();
    const double k = r->m_ppu * r->m_zoom;
    return k == 0 ? 0.f : float((r->m_bottom - r->m_shift - y + r->m_offset) / k + r->m_min);
}

bool CPriceScale::HasDependentScale() const
{
    for (const CPriceScale* s = this; s; s = s->m_master)
        if (s->m_partner)
            return true;
    return false;
}

void CPriceScale::ResetRange()
{
    m_minAcc = 1e6f;
    m_maxAcc = -1e6f;
    m_fed = 0;
}

void CPriceScale::LockRange()
{
    for (CPriceScale* s = this; s; s = s->m_master)
        s->m_fed = 1;
}

void CPriceScale::UpdateRange()
{
    m_dataMin = m_minAcc;
    m_dataMax = m_maxAcc;
    m_min = m_dataMin;
    const double span = double(m_dataMax) - m_dataMin;
    const double h = m_bottom - m_top - m_shift;
    // A range nobody widened has a negative span and gets 0 here, which YToValue checks before it
    // divides.
    m_ppu = span > 0 && h > 0 ? h / span : 0;
}

bool CPriceScale::WriteRange(QIODevice& file) const
{
    return chartio::Put(file, m_log) && chartio::Put(file, m_fed) && chartio::Put(file, m_offset) &&
           chartio::Put(file, m_zoom) && chartio::Put(file, m_shift);
}

bool CPriceScale::ReadRange(QIODevice& file)
{
    // The fields and their order must match WriteRange.
    return chartio::Get(file, m_log) && chartio::Get(file, m_fed) && chartio::Get(file, m_offset) &&
           chartio::Get(file, m_zoom) && chartio::Get(file, m_shift);
}

bool CPriceScale::WriteReference(QIODevice& file) const
{
    return chartio::Put(file, m_refMax) && chartio::Put(file, m_refMin) && chartio::Put(file, m_refPpu);
}

bool CPriceScale::ReadReference(QIODevice& file)
{
    return chartio::Get(file, m_refMax) && chartio::Get(file, m_refMin) && chartio::Get(file, m_refPpu);
}

} // namespace kh
