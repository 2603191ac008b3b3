#pragma once
// The table of chart-object kinds: type id -> maker. The shell owns one and fills it at start
// by calling each layer's registration function, where a new kind is one line:
//
//     kinds.Add<CMovingAverage>(CMovingAverage::kTypeId);
//
// Registration runs from code, not from static initialisers, so it survives static linking.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace kh {

class CChartObject;

class CChartObjectKinds {
public:
    using Maker = std::function<std::unique_ptr<CChartObject>()>;
    // Files keep flags above the type id; the reader looks at the low 20 bits only.
    static constexpr uint32_t kTypeIdMask = 0xFFFFF;

    // False when the id is taken (the first registration stays).
    bool Add(uint32_t typeId, Maker maker);
    template <class Kind>
    bool Add(uint32_t typeId)
    {
        return Add(typeId, [] { return std::unique_ptr<CChartObject>(new Kind()); });
    }
    // A new object of that kind with its constructor defaults; null when no kind has the id.
    std::unique_ptr<CChartObject> Create(uint32_t typeId) const;
    bool Has(uint32_t typeId) const { return m_makers.count(typeId & kTypeIdMask) != 0; }
    size_t Count() const { return m_makers.size(); }

private:
    std::unordered_map<uint32_t, Maker> m_makers;
};

} // namespace kh
