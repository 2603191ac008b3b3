#include "chart/model/textroom.h"

#include <algorithm>
#include <cstdint>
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
    // Each box taken across r's columns rules out the shifts s that make r meet it,
    // t.top - r.bottom < s < t.bottom - r.top: the free shifts lie between those spans, so a
    // pane full of labels is not tried shift by shift against every box.
    std::vector<std::pair<int64_t, int64_t>> blocked;
    for (const GdiRect& t : m_taken) {
        if (!(r.left < t.right && t.left < r.right))
            continue;
        const int64_t from = int64_t(t.top) - r.bottom + 1, to = int64_t(t.bottom) - r.top - 1;
        if (from <= to && to >= lo && from <= hi)
            blocked.emplace_back(from, to);
    }
    std::sort(blocked.begin(), blocked.end());
    // The first free shift at or above s, and the last at or below s.
    auto up = [&](int64_t s) {
        for (const auto& [a, b] : blocked)
            if (a <= s && s <= b)
                s = b + 1;
        return s;
    };
    auto down = [&](int64_t s) {
        // By the spans' ends, from the highest: a span ending below s cannot hold it.
        std::vector<std::pair<int64_t, int64_t>> byEnd = blocked;
        std::sort(byEnd.begin(), byEnd.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
        for (const auto& [a, b] : byEnd)
            if (a <= s && s <= b)
                s = a - 1;
        return s;
    };
    const int64_t above = up(std::max(lo, 0)), below = down(std::min(hi, 0));
    const bool aboveOk = above <= hi, belowOk = below >= lo;
    // The smaller shift, downwards only when it is strictly smaller (0, 1, -1, 2, -2, ...).
    if (aboveOk && (!belowOk || above <= -below))
        return int(above);
    if (belowOk)
        return int(below);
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
