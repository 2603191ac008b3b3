#pragma once
// The text of one chart paint. The drawing helper writes down every text it draws here (its
// cell: advance width by ascent + descent) and painters reserve the boxes text must keep off
// (value labels); a painter that places a label asks first and leaves the label out, or moves
// it, when the room is taken, so no text overprints another. Labels that belong above every
// object (Fibonacci levels over the bars) are queued and drawn once the objects are painted.
// Tests and the end-to-end run read what was drawn.

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "chart/model/gdi.h"

namespace kh {

class CTextRoom {
public:
    struct sText {
        GdiRect rect;
        QString text;
        bool cut = false;  // the clip took part of it
    };

    void Clear();

    // The drawing helper's record of a text it drew (text wholly clipped away is not drawn).
    void AddText(const GdiRect& rect, const QString& text, bool cut);
    // A box no text may be drawn into afterwards.
    void Reserve(const GdiRect& box);
    // Nothing drawn or reserved meets `r`.
    bool IsFree(const GdiRect& r) const;
    // The smallest vertical shift (0, 1, -1, 2, -2, ...) that puts `r` in free room between
    // `top` and `bottom` (bottom outside); none when there is no such room.
    std::optional<int> FreeShift(const GdiRect& r, int top, int bottom) const;

    // Drawn by DrawQueued, in the order queued, after every object of the chart.
    void Queue(std::function<void(Gdi&)> draw);
    void DrawQueued(Gdi& dc);

    const std::vector<sText>& Texts() const { return m_texts; }

    // The chart's background, under labels drawn over the objects.
    void SetBackground(COLORREF c) { m_background = c; }
    COLORREF Background() const { return m_background; }

private:
    COLORREF m_background = 0xFFFFFF;
    std::vector<sText> m_texts;
    std::vector<GdiRect> m_taken;
    std::vector<std::function<void(Gdi&)>> m_queued;
};

// A label over the chart's objects (a Fibonacci level's over the bars): `text` at (x, y) with the
// context's font, text colour and alignment as they are now. With a text room it is queued and
// drawn after the objects on the chart's background, moved sideways into `area` (the plot, so
// it stays off the value labels on the price scale) and left out when `area` cannot hold it or
// it would meet another text or value label. Without one it is drawn at once.
void DrawLabelOverObjects(Gdi& dc, int x, int y, const QString& text, const GdiRect& area);

// Whether `inner` lies wholly in `outer`.
inline bool RectInside(const GdiRect& inner, const GdiRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

} // namespace kh
