#pragma once
// An object's Fibonacci level list (sLevelLine records) in a class record — a u32 count, then
// the records — and replaced whole, for the kinds and pages that carry one.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <QIODevice>

#include "chart/model/chartio.h"
#include "chart/model/chartobject.h"
#include "chart/model/paramfix.h"

namespace kh {

// False on a short read, or a count past what any list holds (a damaged record, not a reason to
// read on); `out` then holds what was read so far.
inline bool ReadLevelList(QIODevice& file, std::vector<sLevelLine>& out)
{
    out.clear();
    uint32_t count = 0;
    if (!chartio::Get(file, count) || count > uint32_t(CChartObject::kMaxDefaultLevels))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        sLevelLine l;
        if (!l.Read(file))
            return false;
        out.push_back(l);
    }
    return true;
}

// Ratios beyond this are no level of a drawing.
constexpr float kMaxLevelRatio = 1e6f;

// Levels read from a record, made usable: a ratio that is not a number is dropped, one beyond
// ±`maxRatio` brought to the bound, and (for lists drawn with float widths) a width that is not
// a finite number of at least 0 becomes 1. What changed, one line per level.
inline QStringList FixLevelList(std::vector<sLevelLine>& levels, float maxRatio, bool floatWidths)
{
    QStringList notes;
    std::vector<sLevelLine> kept;
    for (size_t i = 0; i < levels.size(); ++i) {
        sLevelLine l = levels[i];
        const QString which = QStringLiteral("Level %1").arg(i + 1);
        if (l.value != l.value) {
            notes << which + QStringLiteral(" Ratio NaN \u2192 left out");
            continue;
        }
        if (!(std::abs(l.value) <= maxRatio)) {
            const float was = l.value;
            l.value = was > 0 ? maxRatio : -maxRatio;
            notes << which + QStringLiteral(" Ratio %1 \u2192 %2").arg(NoteNumber(was), NoteNumber(l.value));
        }
        if (const float w = l.line.WidthF(); floatWidths && !(w >= 0 && std::isfinite(w))) {
            l.line.SetWidthF(1.0f);
            notes << which + QStringLiteral(" Width %1 \u2192 1").arg(NoteNumber(w));
        }
        kept.push_back(l);
    }
    levels = std::move(kept);
    return notes;
}

// The count and every record; false on a short write (a page or template written short is not
// saved). A list that changes under the write cannot happen: levels change on the UI thread.
inline bool WriteLevelList(QIODevice& file, const CChartObject& object)
{
    const int count = object.GetLevelCount();
    if (!chartio::Put(file, uint32_t(count)))
        return false;
    for (int i = 0; i < count; ++i) {
        const sLevelLine* l = object.GetLevel(i);
        if (!l || !l->Write(file))
            return false;
    }
    return true;
}

inline void ReplaceLevels(CChartObject& object, const std::vector<sLevelLine>& levels)
{
    while (object.GetLevelCount() > 0)
        object.RemoveLevel(object.GetLevel(object.GetLevelCount() - 1));
    for (const sLevelLine& l : levels)
        object.AddLevel(std::make_unique<sLevelLine>(l));
}

// Every level after the first takes the first one's pen style and line colour ("same style for
// all levels").
inline void CopyFirstLevelStyle(std::span<sLevelLine> levels)
{
    for (size_t i = 1; i < levels.size(); ++i) {
        levels[i].line.penStyle = levels[0].line.penStyle;
        levels[i].line.lineColor = levels[0].line.lineColor;
    }
}

// The built-in ratios, then the stored default list of `key` when there is one.
inline void InitLevels(CChartObject& object, std::initializer_list<float> ratios, const QString& key)
{
    for (float r : ratios) {
        auto level = std::make_unique<sLevelLine>();
        level->Init(r);
        object.AddLevel(std::move(level));
    }
    object.LoadDefaultLevels(key);
}

} // namespace kh
