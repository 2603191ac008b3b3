/*
 * Maps a masked type id to a maker, flags and an identity function, and answers lookups by id,
 * command or flag from that one hash table. Ids() supplies the ascending order that the command
 * list and the searches by command and flag walk. A lookup that finds nothing gives null, 0 or an
 * empty identity.
 */
#include "chart/model/kinds.h"

#include <algorithm>

#include "chart/model/chartobject.h"

namespace kh {

bool CChartObjectKinds::Add(uint32_t typeId, Maker maker, uint32_t flags, Identity identity)
{
    if (!maker)
        return false;
    // emplace leaves an existing entry alone, and bits above the low 20 do not count: 0x300002 and
    // 2 share key 2, so the second of them to be added returns false.
    return m_kinds.emplace(typeId & kTypeIdMask, sEntry{std::move(maker), flags, identity}).second;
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
    // Hash-map order is unspecified; unsorted, the winner of a shared command or flag could vary.
    std::sort(ids.begin(), ids.end());
    return ids;
}

uint32_t CChartObjectKinds::Flags(uint32_t typeId) const
{
    auto it = m_kinds.find(typeId & kTypeIdMask);
    return it == m_kinds.end() ? 0 : it->second.flags;
}

sKindIdentity CChartObjectKinds::IdentityOf(uint32_t typeId) const
{
    auto it = m_kinds.find(typeId & kTypeIdMask);
    return it == m_kinds.end() || !it->second.identity ? sKindIdentity{} : it->second.identity();
}

uint32_t CChartObjectKinds::KindOfCommand(uint32_t command) const
{
    // Kinds without a command state 0, so a search for 0 would otherwise return one of them.
    if (command == 0)
        return 0;
    for (uint32_t id : Ids())
        if (IdentityOf(id).command == command)
            return id;
    return 0;
}

std::vector<res::sCommand> CChartObjectKinds::Commands() const
{
    std::vector<res::sCommand> commands;
    for (uint32_t id : Ids())
        if (const sKindIdentity identity = IdentityOf(id); identity.command)
            commands.push_back({identity.command, identity.ui});
    return commands;
}

uint32_t CChartObjectKinds::KindWithFlag(uint32_t flag) const
{
    for (uint32_t id : Ids())
        if (Flags(id) & flag)
            return id;
    return 0;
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
