#include "chart/model/textroom.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kh {

namespace {

bool Meet(const GdiRect& a, const GdiRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

void CTextRoom::Clear()
{
    m_texts.clear();
    m_taken.clear();
    m_queued.clear();
}

void CTextRoom::AddText(const GdiRect& rect, const QString& text, bool cut)
{
    m_texts.push_back({rect, text, cut});
    m_taken.push_back(rect);
}

void CTextRoom::Reserve(const GdiRect& box)
{
    if (!box.IsEmpty())
        m_taken.push_back(box);
}

bool CTextRoom::IsFree(const GdiRect& r) const
{
    return std::none_of(m_taken.begin(), m_taken.end(), [&](const GdiRect& t) { return Meet(r, t); });
}

std::optional<int> CTextRoom::FreeShift(const GdiRect& r, int top, int bottom) const
{
    // The shifts that keep it between top and bottom.
    const int lo = top - r.top, hi = bottom - r.bottom;
    if (lo > hi)
        return std::nullopt;
    const int far = std::max(std::abs(lo), std::abs(hi));
    for (int d = 0; d <= far; ++d)
        for (const int shift : {d, -d}) {
            if (shift >= lo && shift <= hi && IsFree({r.left, r.top + shift, r.right, r.bottom + shift}))
                return shift;
            if (d == 0)
                break;
        }
    return std::nullopt;
}

void CTextRoom::Queue(std::function<void(Gdi&)> draw) { m_queued.push_back(std::move(draw)); }

void CTextRoom::DrawQueued(Gdi& dc)
{
    // A queued label queues nothing more; taken out first so the list cannot change under it.
    std::vector<std::function<void(Gdi&)>> queued = std::move(m_queued);
    m_queued.clear();
    for (auto& draw : queued) {
        dc.SaveDC();
        draw(dc);
        dc.RestoreDC();
    }
}

void DrawLabelOverObjects(Gdi& dc, int x, int y, const QString& text, const GdiRect& area)
{
    CTextRoom* room = dc.TextRoom();
    if (!room) {
        dc.TextOut(x, y, text);
        return;
    }
    room->Queue([room, x, y, text, area, font = dc.Font(), colour = dc.TextColor(), align = dc.TextAlign()](Gdi& d) {
        d.SelectFont(font);
        d.SetTextColor(colour);
        d.SetTextAlign(align);
        GdiRect cell = d.TextOutRect(x, y, text);
        int dx = 0;
        if (cell.right > area.right)
            dx = area.right - cell.right;
        if (cell.left + dx < area.left)
            dx = area.left - cell.left;
        cell.left += dx;
        cell.right += dx;
        if (!RectInside(cell, area) || !room->IsFree(cell))
            return;
        d.SelectClipNone();
        d.SetBkMode(BkOpaque);
        d.SetBkColor(room->Background());
        d.TextOut(x + dx, y, text);
    });
}

} // namespace kh
