/*
 * Connects the KPaint sheet to the frame, the object registry and a chart. The two sheet functions
 * copy the fiber's conditions, read its line through a CKPaintHost and run the sheet on those
 * copies; while the sheet is open, its applied edits reach the fiber and its current view through
 * the same host. A small command object does the adding, editing and deleting for the conditions
 * dialog by driving the chart's own commands. The hosts and command objects hold references only
 * and live no longer than the call that makes them.
 */
#include "shell/kpaint/fiberhost.h"

#include <cstring>


#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/objectview.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartview.h"
#include "shell/charts/registries.h"
#include "shell/chartsettings/selectindicator.h"
#include "shell/chartsettings/viewdlgs.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/frameservices.h"
#include "ui/swatch.h"

namespace kh {

namespace {

// Null when the object does not implement IFiberLinks, so callers test the result before using it.
IFiberLinks* LinksOf(CChartObject& fiber) { return dynamic_cast<IFiberLinks*>(&fiber); }

// The help file's command that takes a context id.
constexpr uint32_t kHelpCommand = 15;

// The fiber's own line record in a view's appearance: plot style, then the line (f32 width).
struct sFiberLineRecord {
    uint32_t plotStyle;
    int32_t showMarker;
    uint32_t markerTextColor;
    int32_t penStyle;
    float width;
    uint32_t lineColor;
};
// The record is copied byte for byte to and from the start of the appearance bytes, so its six
// 4-byte fields must stay unpadded and in this order.
static_assert(sizeof(sFiberLineRecord) == 24);

} // namespace

// ---------------------------------------------------------------- the sheet's host

void CKPaintHost::ReleaseSourceRefs()
{
    if (IFiberLinks* links = LinksOf(m_fiber))
        links->ReleaseSourceRefs();
}

bool CKPaintHost::SetConditionBlock(const sKPaintConditions& block)
{
    IFiberLinks* links = LinksOf(m_fiber);
    return links && links->SetConditionBlock(block, m_frame.Registries());
}

// Reads the current view's appearance or, when the fiber has no view yet, a new one made by the
// fiber. Bytes too short for the record give a default line instead of a read past their end.
sKPaintLine CKPaintHost::Line() const
{
    sKPaintLine line;
    const CChartObjectView* view = m_fiber.GetCurrentView();
    std::vector<uint8_t> bytes = view ? view->Appearance() : m_fiber.NewAppearance(93);
    if (bytes.size() < sizeof(sFiberLineRecord))
        return line;
    sFiberLineRecord r;
    std::memcpy(&r, bytes.data(), sizeof r);
    return {r.width, r.penStyle, r.lineColor, int32_t(r.plotStyle)};
}

void CKPaintHost::SetLineAppearance(const sKPaintLine& line)
{
    CChartObjectView* view = m_fiber.GetCurrentView();
    if (!view || view->Appearance().size() < sizeof(sFiberLineRecord))
        return;
    // The existing bytes are read, patched and written back whole, so the two marker fields and
    // whatever follows the record keep their values.
    std::vector<uint8_t> bytes = view->Appearance();
    sFiberLineRecord r;
    std::memcpy(&r, bytes.data(), sizeof r);
    r.plotStyle = uint32_t(line.showAs);
    r.penStyle = line.style;
    r.width = line.width;
    r.lineColor = line.colour;
    std::memcpy(bytes.data(), &r, sizeof r);
    view->SetAppearance(bytes.data(), uint32_t(bytes.size()));
}

void CKPaintHost::RecalcAllCharts() { m_frame.RecalcSymbol(QString(), -10); }

void CKPaintHost::RefreshSymbolCharts() { m_frame.Charts().RefreshCharts(m_fiber.GetSymbolName(), -10); }

// Gives the object's name with the line's name in brackets, such as "Name [Line]", or an empty
// string when the registry has no object at that index.
QString CKPaintHost::OperandText(const sKPaintOperand& operand) const
{
    const CChartObject* o = m_frame.Registries().GetChartObjectAt(operand.object);
    if (!o)
        return {};
    return o->GetName() + QStringLiteral(" [") + o->GetLineName(operand.line) + QLatin1Char(']');
}

// False means the picker was cancelled. True with `chosen` false means it was accepted with no
// object picked. In both cases `operand` keeps its old value.
bool CKPaintHost::PickIndicator(sKPaintOperand& operand, bool& chosen, int objectCount, QWidget* parent)
{
    CSelectIndicatorDlg dlg(m_frame.Registries(), m_chart, operand.object, operand.line, objectCount, parent);
    if (dlg.exec() != 1)
        return false;
    chosen = dlg.chosen != nullptr;
    if (chosen)
        operand = {dlg.objectIndex, dlg.line};
    return true;
}

bool CKPaintHost::ChooseColour(uint32_t& colour, QWidget* parent) { return PickColour(colour, parent); }

void CKPaintHost::ShowHelp(uint32_t context) { m_frame.Ui().ShowHelpContext(kHelpCommand, context); }

// ---------------------------------------------------------------- commands

bool RunNewFiberSheet(IChartShell& frame, CChartView& chart, CChartObject& fiber, int objectCount,
                      std::vector<uint8_t>& block)
{
    IFiberLinks* links = LinksOf(fiber);
    if (!links || !links->Conditions())
        return false;
    CChartRegistries& registry = frame.Registries();
    // The sheet works on a copy, because the fiber's own block is to change only through the host
    // when a page is applied.
    auto conditions = std::make_unique<sKPaintConditions>(*links->Conditions());
    // Every operand reads the chart's first object, the target is the selected one.
    const int first = registry.IndexOfViewObject(&chart);
    const CChartObject* firstObject = registry.GetChartObjectAt(first);
    const sKPaintOperand everywhere{first, firstObject ? firstObject->GetDefaultLine() : 0};
    for (sKPaintOperand& o : conditions->operands)
        o = everywhere;
    conditions->target = everywhere;
    // With nothing selected, or a selected object the registry does not know (a negative index),
    // the target stays on the first object.
    if (CChartObjectView* selected = chart.MouseController().Selected())
        if (const int at = registry.IndexOfChartObject(selected->GetObject()); at >= 0)
            conditions->target = {at, selected->GetObject()->GetDefaultLine()};
    CKPaintHost host(frame, &chart, fiber);
    sKPaintLine line = host.Line();
    if (!ShowKPaintSheet(host, *conditions, line, objectCount, &chart))
        return false;
    // The condition leaves as raw bytes, so `block` ends up exactly sizeof(sKPaintConditions)
    // long. A cancelled sheet returns earlier and leaves `block` as it was.
    block.assign(reinterpret_cast<const uint8_t*>(conditions.get()),
                 reinterpret_cast<const uint8_t*>(conditions.get()) + sizeof *conditions);
    return true;
}

bool EditFiberSheet(IChartShell& frame, CChartView* chart, CChartObject& fiber)
{
    IFiberLinks* links = LinksOf(fiber);
    if (!links || !links->Conditions())
        return false;
    CChartRegistries& registry = frame.Registries();
    auto conditions = std::make_unique<sKPaintConditions>(*links->Conditions());
    CKPaintHost host(frame, chart, fiber);
    sKPaintLine line = host.Line();
    // Only objects before the fiber may be read.
    const int before = std::max(registry.IndexOfChartObject(&fiber), 0);
    const bool ok = ShowKPaintSheet(host, *conditions, line, before, chart);
    if (ok)
        frame.RecalcSymbol(QString(), -10);
    return ok;
}

namespace {

class CFiberCommands final : public IFiberCommands {
public:
    CFiberCommands(IChartShell& frame, CChartView& chart) : m_frame(frame), m_chart(chart) {}
    QString ConditionName(const CChartObject* fiber) const override { return fiber ? fiber->GetName() : QString(); }
    CChartObject* AddFiber() override
    {
        CChartRegistries& registry = m_frame.Registries();
        const int before = registry.GetChartObjectCount();
        m_chart.OnCommand(chartcmd::kApplyKPaint);
        // The command returns no object, so the new fiber is found by comparing counts. With 5
        // objects before and 7 after, indices 6 and 5 are tried, newest first; this relies on new
        // objects being added at the end. Null means that no fiber appeared.
        for (int i = registry.GetChartObjectCount() - 1; i >= before; --i)
            if (CChartObject* o = registry.GetChartObjectAt(i); o && o->IsFiber())
                return o;
        return nullptr;
    }
    bool EditFiber(CChartObject* fiber) override { return fiber && EditFiberSheet(m_frame, &m_chart, *fiber); }
    void DeleteObject(CChartObjectView* view) override
    {
        // The delete command is given no object and works on the selection, so the view has to be
        // selected first.
        m_chart.MouseController().Select(view);
        m_chart.OnCommand(chartcmd::kDelete);
    }
    void RefreshLayers() override { m_frame.SetLayersView(&m_chart); }

private:
    IChartShell& m_frame;
    CChartView& m_chart;
};

} // namespace

void RunFibersCommands(IChartShell& frame, CChartView& chart)
{
    // The command object lives on this stack frame, so the dialog must not use it after
    // RunFibersDialog returns.
    CFiberCommands commands(frame, chart);
    RunFibersDialog(chart, commands, &chart);
}

} // namespace kh
