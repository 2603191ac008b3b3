/*
 * Runs the dialogs a chart asks for and hands the results back through bool returns and reference
 * arguments. The chart is passed along as the parent widget, while symbol choice, fiber sheets,
 * recalculation and stored dialog values go through m_frame. The objects manager works the other
 * way round: its buttons come back through an adapter as commands of the same chart. A false
 * return mostly leaves the caller's arguments alone, but LinkPriceScale and ChooseData can set
 * theirs to null.
 */
#include "shell/chartdialogopener.h"
#include "windows/rates/addsymboldlg.h"

#include <algorithm>

#include <QFileDialog>

#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartview.h"
#include "shell/chartsettings/chartsettings.h"
#include "shell/chartsettings/objectsmanager.h"
#include "shell/chartsettings/viewdlgs.h"
#include "shell/chartwindows.h"
#include "shell/frame/symboldlgs.h"
#include "shell/frame/exchangeswnd.h"
#include "shell/frame/frameui.h"
#include "shell/frameservices.h"
#include "shell/kpaint/fiberhost.h"
#include "shell/settings/settings.h"
#include "ui/sheetmakers.h"

namespace kh {

namespace {

// The help command that opens the help file at a context id.
constexpr uint32_t kHelpContextCommand = 15;

// The manager's buttons run the chart's own commands, refusals and all.
class CManagerCommands final : public IObjectsManagerCommands {
public:
    explicit CManagerCommands(CChartView& chart) : m_chart(chart) {}
    void AddStudy() override { m_chart.OnCommand(chartcmd::kAddStudy); }
    void ObjectProperties(CChartObjectView* view) override
    {
        // OnCommand receives just a command id, so the view reaches it through the selection. With
        // the two calls swapped, the command would meet the earlier selection.
        m_chart.MouseController().Select(view);
        m_chart.OnCommand(chartcmd::kProperties);
    }
    void DeleteObject(CChartObjectView* view) override
    {
        // Selecting comes first here too, or the delete would meet another object. Do not use the
        // view after the command, as it may be gone.
        m_chart.MouseController().Select(view);
        m_chart.OnCommand(chartcmd::kDelete);
    }
    void RemoveRemovableObjects() override { m_chart.Commands().RemoveRemovableObjects(); }

private:
    CChartView& m_chart;
};

} // namespace

bool CChartDialogs::ChartSettings(CChartView& chart) { return RunChartSettingsDialog(chart, &chart); }

void CChartDialogs::ObjectsManager(CChartView& chart, bool locked)
{
    // The adapter lives on this stack frame and holds a reference to the chart, so it must not be
    // used once RunObjectsManager has returned.
    CManagerCommands commands(chart);
    RunObjectsManager(chart, commands, locked, &chart);
}

bool CChartDialogs::RenameArea(CChartView& chart, QString& name) { return RunRenameAreaDialog(name, &chart); }

bool CChartDialogs::GoToDate(CChartView& chart, FILETIME& localTime)
{
    // The chart converts the local time itself: the dialog hands back what was picked.
    CGoToDlg dlg(localTime, [](FILETIME t) { return t; }, &chart);
    return dlg.exec() == QDialog::Accepted;
}

bool CChartDialogs::LinkPriceScale(CChartView& chart, CChartObjectView* selected, CPriceScale*& partner)
{
    // With no selection or no scale no dialog opens and partner keeps the caller's value; past
    // this check it is overwritten, with null when nothing was picked.
    if (!selected || !selected->GetScale())
        return false;
    CChartObjectView* other = RunLinkPriceScaleDialog(chart, selected, selected->GetScale()->GetRoot(), &chart);
    partner = other ? other->GetScale() : nullptr;
    return partner != nullptr;
}

bool CChartDialogs::ChooseData(CChartView& chart, const std::vector<CChartObjectView*>& candidates,
                               CChartObjectView*& chosen)
{
    CChartObject* object = RunChooseDataDialog(candidates, &chart);
    // The dialog answers with an object, but the caller needs its view. The first candidate
    // showing that object wins, and the null test keeps an empty answer from matching a view that
    // has no object.
    const auto it = std::find_if(candidates.begin(), candidates.end(),
                                 [object](CChartObjectView* v) { return object && v->GetObject() == object; });
    chosen = it != candidates.end() ? *it : nullptr;
    return chosen != nullptr;
}

void CChartDialogs::AddIndicator(CChartView& chart) { m_frame.AddIndicatorDialog(chart); }

bool CChartDialogs::SymbolAndPeriod(CChartView& chart, QString& symbol, int& period, int& continuous)
{
    CAddSymbolDlg dlg([this](QString& s, QWidget* owner) { return m_frame.SelectSymbol(s, owner); }, &chart);
    dlg.symbol = symbol;
    dlg.period = period;
    // The dialog's field is unsigned, so negatives are raised to 0 first: -1 becomes 0 instead of
    // 4294967295, and 2 stays 2.
    dlg.continuation = uint32_t(std::max(0, continuous));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    symbol = dlg.symbol;
    period = dlg.period;
    continuous = int(dlg.continuation);
    return true;
}

bool CChartDialogs::DropSymbol(CChartView& chart, const QString&, bool& newSeries)
{
    CDragToChartDlg dlg(&chart);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Reached after acceptance alone, so a cancelled drop leaves newSeries unchanged.
    newSeries = dlg.Overlay() != 0;
    return true;
}

bool CChartDialogs::PictureFile(CChartView& chart, QString& path)
{
    // The incoming path is the dialog's starting proposal. Qt returns an empty string on cancel,
    // and path then stays as it was.
    const QString chosen = QFileDialog::getSaveFileName(&chart, QStringLiteral("Save Chart as Image"), path,
                                                        QStringLiteral("PNG Files (*.png)"));
    if (chosen.isEmpty())
        return false;
    path = chosen;
    return true;
}

void CChartDialogs::Fibers(CChartView& chart) { RunFibersCommands(m_frame, chart); }

bool CChartDialogs::KPaintSheet(CChartView& chart, CChartObject* fiber, int objectCount, std::vector<uint8_t>& block)
{
    // The null test must stay on the left: && stops there, before fiber is dereferenced.
    return fiber && RunNewFiberSheet(m_frame, chart, *fiber, objectCount, block);
}

bool CChartDialogs::ObjectProperties(CChartView& chart, CChartObjectView& view, bool canChooseSource, int startPage)
{
    CChartObject* object = view.GetObject();
    if (!object)
        return false;
    // A fiber's properties are its KPaint condition sheet.
    if (object->IsFiber())
        return EditFiberSheet(m_frame, &chart, *object);
    // The services start empty and are filled in below. Their lambdas capture this, so they must
    // not be called after this object is destroyed.
    sSheetRequest request{*object, &view, canChooseSource, startPage, &chart, {}};
    request.services.recalc = [this](const QString& symbol, int period) { m_frame.RecalcSymbol(symbol, period); };
    request.services.refreshSymbolCharts = [this](const QString& symbol) { m_frame.Charts().RefreshCharts(symbol, -10); };
    request.services.showHelp = [this](uint32_t context) { m_frame.Ui().ShowHelpContext(kHelpContextCommand, context); };
    request.services.readDialogValue = [this](const QString& name) { return m_frame.SettingsStore().ReadDialogValue(name); };
    request.services.writeDialogValue = [this](const QString& name, uint32_t value) {
        m_frame.SettingsStore().WriteDialogValue(name, value);
    };
    return BuiltInSheets().Open(request);
}

} // namespace kh
