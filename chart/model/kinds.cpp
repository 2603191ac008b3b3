#include "chart/model/kinds.h"

#include <algorithm>

#include "chart/model/chartobject.h"

namespace kh {

bool CChartObjectKinds::Add(uint32_t typeId, Maker maker, uint32_t flags)
{
    if (!maker)
        return false;
    return m_kinds.emplace(typeId & kTypeIdMask, sEntry{std::move(maker), flags}).second;
}

std::unique_ptr<CChartObject> CChartObjectKinds::Create(uint32_t typeId, IChartHost& host) const
{
    auto it = m_kinds.find(typeId & kTypeIdMask);
    return it == m_kinds.end() ? nullptr : it->second.maker(host);
}

std::vector<uint32_t> CChartObjectKinds::Ids() const
{
    std::vector<uint32_t> ids;
    ids.reserve(m_kinds.size());
    for (const auto& [id, entry] : m_kinds)
        ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

uint32_t CChartObjectKinds::Flags(uint32_t typeId) const
{
    auto it = m_kinds.find(typeId & kTypeIdMask);
    return it == m_kinds.end() ? 0 : it->second.flags;
}

// Function statics: a registrar in another file may run first, during static initialisation.
CChartObjectKinds& BuiltInObjectKinds()
{
    static CChartObjectKinds kinds;
    return kinds;
}

CChartObjectKinds& BuiltInToolKinds()
{
    static CChartObjectKinds kinds;
    return kinds;
}

} // namespace kh
