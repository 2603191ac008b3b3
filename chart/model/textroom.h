#pragma once
// The text of one chart paint. The drawing helper writes down every text it draws here (its
// cell: advance width by ascent + descent) and painters reserve the boxes text must keep off
// (value labels); a painter that places a label asks first and leaves the label out, or moves
// it, when the room is taken, so no text overprints another. Labels that belong above every
// object (Fibonacci levels over the bars) are queued and drawn once the objects are painted.
// Value labels on the price scales are placed here too: while a chart's objects paint they wait,
// and each pane's own value (the main series' current price, an oscillator's value) is then
// drawn on its level and above the others, which step aside at most their own height, never
// past another label's level, or are left out; a drawn line's price keeps its frame on its line.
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

    // A value label as it was placed: its box (the percent's with it), its value's y and the y
    // it was drawn at.
    struct sLabel {
        GdiRect pane;
        GdiRect box;
        int level = 0;
        int at = 0;
        int reach = 0;  // its frame's reach above and below the y it was drawn at
        QString text;
        bool own = false;  // its pane's own value, drawn on its level and over the others
    };
    // A value label that asks for its place: `box` is what it covers centred on `level`, its
    // frame reaches `reach` pixels above and below that, and `draw` paints it that many pixels
    // lower. A drawn line's price (`onLevel`) steps aside only as far as its frame still spans its
    // level; where that is not enough beside its pane's own value, the own value gives way as far
    // (its frame on its level too), so both show whole.
    struct sLabelAsk {
        GdiRect pane;
        GdiRect box;
        int level = 0;
        int reach = 0;
        QString text;
        std::function<void(Gdi&, int shift)> draw;
        bool onLevel = false;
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

    // A value label: placed and drawn at once, or, while the objects of a chart paint, kept for
    // PlaceLabels.
    void AddLabel(Gdi& dc, sLabelAsk ask);
    // Labels added from now on are kept for PlaceLabels, with the object view that draws them
    // (null: none) and whether they are its own values or those of its levels.
    void KeepLabels(bool keep) { m_keepLabels = keep; }
    void SetLabelSource(const void* source, bool own)
    {
        m_source = source;
        m_sourceOwn = own;
    }
    // Places and draws the kept labels: the first own label of each source in `owners` on its
    // level, the rest around them, and those on top.
    void PlaceLabels(Gdi& dc, const std::vector<const void*>& owners);
    const std::vector<sLabel>& Labels() const { return m_labels; }
    // How far left `r` must move to end where the value labels it meets begin.
    int LeftOfLabels(const GdiRect& r) const;
    // A line or tick drawn where text may go (a price scale's ticks and edge): no text may meet
    // it, which is for its drawer to keep.
    void AddMark(const GdiRect& r) { m_marks.push_back(r); }
    const std::vector<GdiRect>& Marks() const { return m_marks; }

    // Drawn by DrawQueued, in the order queued, after every object of the chart.
    void Queue(std::function<void(Gdi&)> draw);
    void DrawQueued(Gdi& dc);

    const std::vector<sText>& Texts() const { return m_texts; }

    // The chart's background, under labels drawn over the objects.
    void SetBackground(COLORREF c) { m_background = c; }
    COLORREF Background() const { return m_background; }

private:
    struct sKept {
        sLabelAsk ask;
        const void* source;
        bool own;
    };
    // Where a label that is not its pane's own value goes: the nearest free place within its own
    // height (a line's price: its reach) and its pane that keeps it on its side of every label
    // placed; none when there is none.
    std::optional<int> LabelShift(const sLabelAsk& ask) const;
    struct sOwnPlaced {
        const sLabelAsk* ask;
        int shift;
        size_t label;  // its entry in m_labels
    };
    // A line's price beside its pane's own value, both moved within their reach, the line's
    // first: drawn there, with the own value's place changed, or false when there is no room.
    bool PlaceBesideOwn(Gdi& dc, const sLabelAsk& ask, std::vector<sOwnPlaced>& own);
    // Reserves its box where it goes and draws it there.
    void DrawLabel(Gdi& dc, const sLabelAsk& ask, int shift);

    COLORREF m_background = 0xFFFFFF;
    std::vector<sText> m_texts;
    std::vector<GdiRect> m_taken;
    std::vector<std::function<void(Gdi&)>> m_queued;
    std::vector<sLabel> m_labels;
    std::vector<GdiRect> m_marks;
    std::vector<sKept> m_kept;
    bool m_keepLabels = false;
    const void* m_source = nullptr;
    bool m_sourceOwn = false;
};

// A label over the chart's objects (a Fibonacci level's over the bars): `text` at (x, y) with the
// context's font, text colour and alignment as they are now. With a text room it is queued and
// drawn after the objects on the chart's background, moved sideways into `area` (the plot, so
// it stays off the price scale) and left of the value labels that reach into it, and left out
// when `area` cannot hold it or it would meet another text or value label. Without one it is drawn at once.
void DrawLabelOverObjects(Gdi& dc, int x, int y, const QString& text, const GdiRect& area);

// Whether `inner` lies wholly in `outer`.
inline bool RectInside(const GdiRect& inner, const GdiRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

} // namespace kh
