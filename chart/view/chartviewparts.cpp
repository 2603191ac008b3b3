// What the chart view does for its parts: it routes the commands to its handler, edits its
// object list for the handler and the record, and hands them the mouse controller's and the
// record's operations through their interfaces (commandview.h, recordview.h).

#include <algorithm>

#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartview.h"

namespace kh {

using namespace chartcmd;

namespace {

// 0 stands for no period: a null object or one that is no indicator. The cast is valid only after
// IsIndicator has answered true.
int PeriodOf(const CChartObject* o)
{
    return o && o->IsIndicator() ? static_cast<const CIndicator*>(o)->GetPeriod() : 0;
}

} // namespace

// The conversion to the public base lets a caller use overrides that are private in CChartView.
IRecordView& RecordViewOf(CChartView& chart) { return chart; }

// ---------------------------------------------------------------- commands

bool CChartView::OnCommand(uint32_t id) { return m_commands.OnCommand(id); }

sChartUiState CChartView::ChartUiState() const
{
    sChartUiState st;
    st.digitalZoom = m_look.digitalZoom;
    st.cropping = m_mouseCtl.Mouse().cropPhase != 0;
    st.toolsShown = m_look.toolsShown;
    st.pipsMeter = m_look.pipsMeter;
    // The deselect command counts as no tool, so it is reported as 0 like an empty choice.
    st.toolCommand = m_mouseCtl.Mouse().toolCommand == kDeselectTool ? 0 : m_mouseCtl.Mouse().toolCommand;
    return st;
}

// ---------------------------------------------------------------- the object list

void CChartView::TakeOutView(CChartObjectView* v)
{
    // The list owns its views, so the raw pointer is matched against each owner; a view not in the
    // list changes nothing.
    auto it = std::find_if(m_s.views.begin(), m_s.views.end(), [v](const auto& own) { return own.get() == v; });
    if (it == m_s.views.end())
        return;
    // The pane, object and axis links are undone while the view still exists, since the erase
    // below destroys it.
    if (CChartArea* p = PaneOf(v))
        p->DetachScale(v->GetScale());
    CChartObject* o = v->GetObject();
    // Another view of the same object may be the current one and then stays so.
    if (o && o->GetCurrentView() == v)
        o->SetCurrentView(nullptr);
    if (m_axis.ReferenceSeries() && static_cast<CChartObject*>(m_axis.ReferenceSeries()) == o)
        m_axis.SetReferenceSeries(nullptr);
    m_s.views.erase(it);
    // Runs after the erase, so the mouse controller meets the list without this view.
    m_mouseCtl.ForgetGone();
}

void CChartView::AddObjectView(std::unique_ptr<CChartObjectView> view)
{
    if (view)
        m_s.views.push_back(std::move(view));
}

CChartArea* CChartView::AddArea(double weight)
{
    // Without a main series PricePane is null, and the pane is added with no price pane to spare.
    CChartArea* pane = m_panes.AddPane(weight, PricePane());
    Layout();
    return pane;
}

CChartArea* CChartView::PricePane() const
{
    // Goes in drawing order, so with several main series a reordering can change which pane is
    // found.
    for (const auto& v : m_s.views)
        if (v->IsBaseData())
            return PaneOf(v.get());
    return nullptr;
}

// Unlike TakeOutView, this gives back one use per view: an object with two views here is released
// twice.
void CChartView::DetachAllViews()
{
    // The selection goes first, while the selected view is still alive.
    m_mouseCtl.Select(nullptr);
    while (!m_s.views.empty()) {
        if (CChartArea* p = PaneOf(m_s.views.back().get()))
            p->DetachScale(m_s.views.back()->GetScale());
        // Read before the pop, which destroys the view; the use is released only afterwards, so
        // the object is not given up under a living view.
        CChartObject* o = m_s.views.back()->GetObject();
        m_s.views.pop_back();
        if (o)
            o->ReleaseUse();
    }
    m_mouseCtl.ForgetGone();
    m_axis.SetReferenceSeries(nullptr);
}

// Acts only when the chart has exactly one main series; with none or several the target would be
// unclear. Period 0 keeps the present one: a series of period 60 is passed on with 60. The
// continuous mode is kept too.
void CChartView::SetSymbol(const QString& symbol, int period)
{
    const std::vector<CChartObjectView*> mains = m_commands.MainSeriesViews();
    if (mains.size() != 1)
        return;
    CChartObjectView* view = mains.front();
    CChartObject* series = view->GetObject();
    m_host.Registry().ChangeDataSymbol(series, view, symbol, period ? period : PeriodOf(series),
                                       series->GetContinuousMode());
    // Read after the change, so the view takes the scale key the series has now.
    view->SetScaleAtom(series->GetScaleAtom());
    UpdateTitle();
    update();
}

// ---------------------------------------------------------------- the parts' operations

void CChartView::Select(CChartObjectView* view) { m_mouseCtl.Select(view); }
void CChartView::ArmCrop(bool armed) { m_mouseCtl.ArmCrop(armed); }
void CChartView::ResetPipsMeter() { m_mouseCtl.ResetPipsMeter(); }
void CChartView::OnSelectObjectItem(int index) { m_mouseCtl.OnSelectObjectItem(index); }
void CChartView::SetToolChoice(uint32_t command, uint16_t key) { m_mouseCtl.SetToolChoice(command, key); }
void CChartView::PendTool(std::shared_ptr<CChartObject> tool, int cursor) { m_mouseCtl.PendTool(std::move(tool), cursor); }
void CChartView::DropPendingTool() { m_mouseCtl.DropPendingTool(); }
// Ownership passes to the caller, who must add the view to the list or let it be destroyed.
std::unique_ptr<CChartObjectView> CChartView::TakePendingView() { return m_mouseCtl.TakePendingView(); }
void CChartView::ForgetGone() { m_mouseCtl.ForgetGone(); }
void CChartView::OnApplyTemplate() { m_record.OnApplyTemplate(); }
void CChartView::OnSaveTemplate() { m_record.OnSaveTemplate(); }
void CChartView::OnReplicate() { m_record.OnReplicate(); }

} // namespace kh
