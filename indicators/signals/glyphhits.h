#pragma once
// The hit rectangles of the glyphs a signal kind's last paint drew; the hit test reads them.
// Both run on the UI thread.

#include <vector>

namespace kh {

class CGlyphHits {
public:
    void Clear() { m_rects.clear(); }
    void Add(int left, int top, int right, int bottom) { m_rects.push_back({left, top, right, bottom}); }
    // As PtInRect: the right and bottom edges are outside.
    bool Contains(int x, int y) const
    {
        for (const sRect& r : m_rects)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return true;
        return false;
    }

private:
    struct sRect {
        int left, top, right, bottom;
    };
    std::vector<sRect> m_rects;
};

} // namespace kh
