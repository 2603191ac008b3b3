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

// The pane's own value: on its level, moved only as far as keeps its box in the pane, and never
// so far that its box leaves the level.
int OwnLabelShift(const CTextRoom::sLabelAsk& ask)
{
    const GdiRect& box = ask.box;
    int shift = 0;
    if (box.top < ask.pane.top)
        shift = ask.pane.top - box.top;
    else if (box.bottom > ask.pane.bottom)
        shift = ask.pane.bottom - box.bottom;
    return std::clamp(shift, -ask.reach, ask.reach);
}

} // namespace

void CTextRoom::Clear()
{
    m_texts.clear();
    m_taken.clear();
    m_queued.clear();
    m_labels.clear();
    m_marks.clear();
    m_kept.clear();
    m_keepLabels = false;
    m_source = nullptr;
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
    // The thread's lists, kept from call to call: a paint asks this for every label.
    thread_local std::vector<std::pair<int64_t, int64_t>> blocked, byEnd;
    blocked.clear();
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
        byEnd.assign(blocked.begin(), blocked.end());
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

int CTextRoom::LeftOfLabels(const GdiRect& r) const
{
    int64_t right = r.right;
    for (const sLabel& l : m_labels)
        if (Meet(r, l.box))
            right = std::min<int64_t>(right, l.box.left);
    return int(r.right - right);
}

void CTextRoom::AddLabel(Gdi& dc, sLabelAsk ask)
{
    if (m_keepLabels) {
        m_kept.push_back({std::move(ask), m_source, m_sourceOwn});
        return;
    }
    if (const std::optional<int> shift = LabelShift(ask))
        DrawLabel(dc, ask, *shift);
}

std::optional<int> CTextRoom::LabelShift(const sLabelAsk& ask) const
{
    const GdiRect& pane = ask.pane;
    // A label whose value the pane does not show has no level to sit on.
    if (ask.level < pane.top || ask.level >= pane.bottom)
        return std::nullopt;
    // At most its own height away, so it still reads as the value of its line; a line's price
    // keeps its frame on the line.
    const int64_t height = ask.onLevel ? ask.reach : ask.box.Height();
    int64_t lo = std::max<int64_t>(-height, int64_t(pane.top) - ask.box.top);
    int64_t hi = std::min<int64_t>(height, int64_t(pane.bottom) - ask.box.bottom);
    // Never past a label placed before it: the higher value stays above.
    for (const sLabel& l : m_labels) {
        if (l.pane != pane || l.level == ask.level)
            continue;
        if (ask.level < l.level)
            hi = std::min<int64_t>(hi, int64_t(l.at) - ask.level - 1);
        else
            lo = std::max<int64_t>(lo, int64_t(l.at) - ask.level + 1);
    }
    if (lo > hi)
        return std::nullopt;
    return FreeShift(ask.box, int(ask.box.top + lo), int(ask.box.bottom + hi));
}

void CTextRoom::DrawLabel(Gdi& dc, const sLabelAsk& ask, int shift)
{
    const GdiRect box{ask.box.left, ask.box.top + shift, ask.box.right, ask.box.bottom + shift};
    Reserve(box);
    m_labels.push_back({ask.pane, box, ask.level, ask.level + shift, ask.reach, ask.text, false});
    dc.SaveDC();
    ask.draw(dc, shift);
    dc.RestoreDC();
}

void CTextRoom::PlaceLabels(Gdi& dc, const std::vector<const void*>& owners)
{
    std::vector<sKept> kept = std::move(m_kept);
    m_kept.clear();
    m_keepLabels = false;
    m_source = nullptr;
    // Each owner's first own label is its pane's value.
    std::vector<bool> isOwn(kept.size(), false);
    std::vector<const void*> seen;
    for (size_t i = 0; i < kept.size(); ++i) {
        const sKept& k = kept[i];
        if (!k.own || !k.source || std::find(seen.begin(), seen.end(), k.source) != seen.end())
            continue;
        seen.push_back(k.source);
        isOwn[i] = std::find(owners.begin(), owners.end(), k.source) != owners.end();
    }
    // Their places first, so the others keep off them; drawn last, so nothing covers them.
    std::vector<sOwnPlaced> own;
    for (size_t i = 0; i < kept.size(); ++i) {
        const sLabelAsk& ask = kept[i].ask;
        if (!isOwn[i] || ask.level < ask.pane.top || ask.level >= ask.pane.bottom)
            continue;
        const int shift = OwnLabelShift(ask);
        const GdiRect box{ask.box.left, ask.box.top + shift, ask.box.right, ask.box.bottom + shift};
        Reserve(box);
        m_labels.push_back({ask.pane, box, ask.level, ask.level + shift, ask.reach, ask.text, true});
        own.push_back({&ask, shift, m_labels.size() - 1});
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        if (isOwn[i])
            continue;
        if (const std::optional<int> shift = LabelShift(kept[i].ask))
            DrawLabel(dc, kept[i].ask, *shift);
        else if (kept[i].ask.onLevel)
            PlaceBesideOwn(dc, kept[i].ask, own);
    }
    for (const sOwnPlaced& p : own) {
        dc.SaveDC();
        p.ask->draw(dc, p.shift);
        dc.RestoreDC();
    }
}

bool CTextRoom::PlaceBesideOwn(Gdi& dc, const sLabelAsk& ask, std::vector<sOwnPlaced>& own)
{
    const GdiRect& pane = ask.pane;
    if (ask.level < pane.top || ask.level >= pane.bottom)
        return false;
    auto moved = [](const GdiRect& r, int dy) { return GdiRect{r.left, r.top + dy, r.right, r.bottom + dy}; };
    for (sOwnPlaced& o : own) {
        const sLabelAsk& value = *o.ask;
        if (value.pane != pane)
            continue;
        const GdiRect placed = moved(value.box, o.shift);
        // The higher price stays above; on one level the line's tries both sides.
        for (const bool above : {true, false}) {
            if (ask.level > value.level && above)
                continue;
            if (ask.level < value.level && !above)
                break;
            // The line's label as far out as its frame stays on its level, the own value the rest.
            int shift = 0, ownShift = 0;
            if (above) {
                shift = std::max(-ask.reach, pane.top - ask.box.top);
                ownShift = std::max(o.shift, ask.box.bottom + shift - value.box.top);
                if (ownShift > std::min(value.reach, pane.bottom - value.box.bottom))
                    continue;
            } else {
                shift = std::min(ask.reach, pane.bottom - ask.box.bottom);
                ownShift = std::min(o.shift, ask.box.top + shift - value.box.bottom);
                if (ownShift < std::max(-value.reach, pane.top - value.box.top))
                    continue;
            }
            const GdiRect line = moved(ask.box, shift), ownBox = moved(value.box, ownShift);
            // Tried without the own value's box where it stands.
            const auto old = std::find(m_taken.begin(), m_taken.end(), placed);
            if (old == m_taken.end())
                break;
            const auto at = old - m_taken.begin();
            m_taken.erase(old);
            if (IsFree(line) && IsFree(ownBox) && !Meet(line, ownBox)) {
                Reserve(ownBox);
                o.shift = ownShift;
                m_labels[o.label].box = ownBox;
                m_labels[o.label].at = value.level + ownShift;
                DrawLabel(dc, ask, shift);
                return true;
            }
            m_taken.insert(m_taken.begin() + at, placed);
        }
    }
    return false;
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
        // A value label reaches a few pixels into the plot: the label steps left off it.
        const int off = room->LeftOfLabels(cell);
        cell.left -= off;
        cell.right -= off;
        dx -= off;
        if (!RectInside(cell, area) || !room->IsFree(cell))
            return;
        d.SelectClipNone();
        d.SetBkMode(BkOpaque);
        d.SetBkColor(room->Background());
        d.TextOut(x + dx, y, text);
    });
}

} // namespace kh
