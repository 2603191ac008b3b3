#pragma once
// The chart-object factory: kind id -> new object. It knows every kind id of the program with
// its class and display name, in two spaces (indicators with the main series and the KPaint
// fiber; drawing tools), and makes an object only for a kind that is built and has registered
// itself (chart/model/kinds.h). An id without a class, or of a kind not built yet, gives null.

#include <cstdint>
#include <memory>
#include <span>

#include "chart/model/chartservices.h"
#include "chart/model/kinds.h"

namespace kh {

class IChartHost;

struct sKindInfo {
    uint32_t id;
    const char* className;
    const char* displayName;  // as the kind's constructor writes it; empty for the tools
};

class CChartFactory final : public IChartObjectFactory {
public:
    // Objects get `host`. The tables default to the kinds built into the program.
    explicit CChartFactory(IChartHost& host, const CChartObjectKinds& objects = BuiltInObjectKinds(),
                           const CChartObjectKinds& tools = BuiltInToolKinds());

    // IChartObjectFactory: the id's low 20 bits name the kind (files keep a category above them).
    std::unique_ptr<CChartObject> CreateChartObject(uint32_t kind) override;
    std::unique_ptr<CChartObject> CreateTool(uint32_t kind) override;
    uint32_t KindFlags(const CChartObject& object) const override;

    // The id tables, in id order; null for an id without a class.
    static std::span<const sKindInfo> ObjectKindTable();
    static std::span<const sKindInfo> ToolKindTable();
    static const sKindInfo* FindObjectKind(uint32_t kind);
    static const sKindInfo* FindToolKind(uint32_t kind);

private:
    IChartHost& m_host;
    const CChartObjectKinds& m_objects;
    const CChartObjectKinds& m_tools;
};

} // namespace kh
