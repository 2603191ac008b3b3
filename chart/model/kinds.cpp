#include "chart/model/kinds.h"

#include "chart/model/chartobject.h"

namespace kh {

bool CChartObjectKinds::Add(uint32_t typeId, Maker maker)
{
    if (!maker)
        return false;
    return m_makers.emplace(typeId & kTypeIdMask, std::move(maker)).second;
}

std::unique_ptr<CChartObject> CChartObjectKinds::Create(uint32_t typeId, IChartHost& host) const
{
    auto it = m_makers.find(typeId & kTypeIdMask);
    return it == m_makers.end() ? nullptr : it->second(host);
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
