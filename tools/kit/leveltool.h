#pragma once
// The level list of the tools that carry one (retracement, fan, extension, channel): the block
// of their class records, refused whole when it does not hold together, and the pen of a level.

#include <cmath>
#include <vector>

#include <QIODevice>

#include "chart/model/gdi.h"
#include "chart/model/level.h"
#include "indicators/kit/levellist.h"

namespace kh {

// The u32 count and its 24-byte records. False, and the tool's levels untouched, on a short read
// or a count past the cap; what the tool cannot draw is mended by `mend` (it returns the notes)
// and said in the load's notes.
template <class Mend>
bool LoadToolLevels(QIODevice& file, CChartObject& tool, Mend&& mend)
{
    std::vector<sLevelLine> levels;
    if (!ReadLevelList(file, levels))
        return false;
    CLoadNotesScope::Add(tool.GetName(), mend(levels));
    ReplaceLevels(tool, levels);
    return true;
}

// Levels as ratios: a ratio or width the tool cannot draw is mended by FixLevelList.
inline bool LoadToolLevels(QIODevice& file, CChartObject& tool)
{
    return LoadToolLevels(file, tool, [](std::vector<sLevelLine>& levels) { return FixLevelList(levels, kMaxLevelRatio, true); });
}

// A line record of the whole-pixel blocks (retracement, DiNapoli, channel): white marker text,
// solid, one pixel wide.
inline sLineAppearance WholeLine(COLORREF colour, int32_t show = 1)
{
    sLineAppearance l;
    l.showMarker = show;
    l.markerTextColor = 0xFFFFFF;
    l.penStyle = PenSolid;
    l.SetWidthI(1);
    l.lineColor = colour;
    return l;
}

// The level's pen: its style (solid when out of range), the whole part of its width, its colour.
inline GdiPen LevelPen(const sLevelLine& l)
{
    return GdiPen::Cosmetic(PenStyleOf(l.line.penStyle), std::max(CLevel::PenWidth(l.line.WidthF()), 1), l.line.lineColor);
}

// A ratio a drawing can use (stored defaults are not checked when read).
inline bool UsableRatio(float ratio) { return std::abs(ratio) <= kMaxLevelRatio; }

} // namespace kh
