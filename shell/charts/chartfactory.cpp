/*
 * Turns kind ids, flags and commands into chart objects or kind data by asking two registration
 * tables, one for indicators and series, one for tools. The factory keeps references only, so host
 * and tables must outlive it.
 */
#include "shell/charts/chartfactory.h"

#include "chart/model/chartobject.h"

namespace kh {

namespace {

// Finds the kind carrying the flag, then creates it; kind 0 means no kind has it and gives null.
std::unique_ptr<CChartObject> CreateOfFlag(const CChartObjectKinds& kinds, uint32_t flag, IChartHost& host)
{
    const uint32_t kind = kinds.KindWithFlag(flag);
    return kind ? kinds.Create(kind, host) : nullptr;
}

} // namespace

CChartFactory::CChartFactory(IChartHost& host, const CChartObjectKinds& objects, const CChartObjectKinds& tools)
    : m_host(host), m_objects(objects), m_tools(tools)
{
}

std::unique_ptr<CChartObject> CChartFactory::CreateChartObject(uint32_t kind) { return m_objects.Create(kind, m_host); }

std::unique_ptr<CChartObject> CChartFactory::CreateTool(uint32_t kind) { return m_tools.Create(kind, m_host); }

std::unique_ptr<CChartObject> CChartFactory::CreateMainSeries() { return CreateOfFlag(m_objects, kKindMainSeries, m_host); }

std::unique_ptr<CChartObject> CChartFactory::CreateFiber() { return CreateOfFlag(m_objects, kKindFiber, m_host); }

uint32_t CChartFactory::KindFlags(const CChartObject& object) const
{
    // The two tables number their kinds separately, so the object itself must say which one its id
    // belongs to.
    return (object.IsTool() ? m_tools : m_objects).Flags(object.GetTypeId());
}

std::optional<IChartObjectFactory::sToolCommand> CChartFactory::ToolOfCommand(uint32_t command) const
{
    const uint32_t kind = m_tools.KindOfCommand(command);
    // 0 is no kind, so the command belongs to no tool.
    if (kind == 0)
        return std::nullopt;
    return sToolCommand{kind, m_tools.IdentityOf(kind).cursor};
}

uint32_t CChartFactory::ToolCommandWithFlag(uint32_t flag) const
{
    const uint32_t kind = m_tools.KindWithFlag(flag);
    return kind ? m_tools.IdentityOf(kind).command : 0;
}

} // namespace kh
