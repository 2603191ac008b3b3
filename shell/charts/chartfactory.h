#pragma once
// The chart-object factory: kind id -> new object, in two spaces (indicators with the main series
// and the KPaint fiber; drawing tools). It makes whatever kind registered itself under the id
// (chart/model/kinds.h); the registration is the only table of kinds, and an id no kind took
// gives null. The tools' commands, cursors and items come from the same registrations.

#include <cstdint>
#include <memory>

#include "chart/model/chartservices.h"
#include "chart/model/kinds.h"

namespace kh {

class IChartHost;

class CChartFactory final : public IChartObjectFactory {
public:
    // Objects get `host`. The tables default to the kinds built into the program.
    explicit CChartFactory(IChartHost& host, const CChartObjectKinds& objects = BuiltInObjectKinds(),
                           const CChartObjectKinds& tools = BuiltInToolKinds());

    // IChartObjectFactory: the id's low 20 bits name the kind (files keep a category above them).
    std::unique_ptr<CChartObject> CreateChartObject(uint32_t kind) override;
    std::unique_ptr<CChartObject> CreateTool(uint32_t kind) override;
    std::unique_ptr<CChartObject> CreateMainSeries() override;
    std::unique_ptr<CChartObject> CreateFiber() override;
    uint32_t KindFlags(const CChartObject& object) const override;
    std::optional<sToolCommand> ToolOfCommand(uint32_t command) const override;
    std::vector<res::sCommand> ToolCommands() const override { return m_tools.Commands(); }
    uint32_t ToolCommandWithFlag(uint32_t flag) const override;

private:
    IChartHost& m_host;
    const CChartObjectKinds& m_objects;
    const CChartObjectKinds& m_tools;
};

} // namespace kh
