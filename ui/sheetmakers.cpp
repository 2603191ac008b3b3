/*
 * Maps a chart object's space and kind to the function that opens its sheet; registrars fill the
 * table through Register, and Open looks up the request's object in it.
 */
#include "ui/sheetmakers.h"

#include "chart/model/chartobject.h"
#include "chart/model/kinds.h"

namespace kh {

namespace {

uint64_t Key(CSheetMakers::Space space, uint32_t kind)
{
    // The space fills the upper half, so masked kind 1 gives 1 for an object and 0x100000001 for a
    // tool.
    return (uint64_t(space) << 32) | (kind & CChartObjectKinds::kTypeIdMask);
}

} // namespace

bool CSheetMakers::Add(Space space, uint32_t kind, SheetMaker maker)
{
    // A null maker is refused before it can occupy the kind's place.
    return maker && m_makers.emplace(Key(space, kind), maker).second;
}

SheetMaker CSheetMakers::Find(Space space, uint32_t kind) const
{
    const auto it = m_makers.find(Key(space, kind));
    return it == m_makers.end() ? nullptr : it->second;
}

bool CSheetMakers::Open(const sSheetRequest& request) const
{
    const SheetMaker maker = Find(request.object.IsTool() ? kTools : kObjects, request.object.GetTypeId());
    return maker && maker(request);
}

// A function static: a registrar in another file may run first, during static initialisation.
CSheetMakers& BuiltInSheets()
{
    static CSheetMakers sheets;
    return sheets;
}

bool sheets_detail::Register(CSheetMakers::Space space, uint32_t kind, SheetMaker maker)
{
    return BuiltInSheets().Add(space, kind, maker);
}

} // namespace kh
