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

// False when the count is not written (the records' writes are not checked, as files have it).
inline bool WriteLevelList(QIODevice& file, const CChartObject& object)
{
    if (!chartio::Put(file, uint32_t(object.GetLevelCount())))
        return false;
    // A short write (a full disk) fails the save.
    for (int i = 0; i < object.GetLevelCount(); ++i)
        if (const sLevelLine* l = object.GetLevel(i); l && !l->Write(file))
            return false;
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
