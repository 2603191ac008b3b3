#pragma once
// The charts of the main window: opens chart frames in the MDI area (or floating), gives their
// views the shell services, the history lock and the account's lock levels, and passes the
// registries' news (objects dropped, recalculations, history data) and cursor syncs to them.
// The workspaces take this over when they come; until then the page is the open frames.

#include <vector>

#include <QPointer>

#include "chart/view/chartframe.h"
#include "shell/charts/registries.h"
#include "shell/chartdialogopener.h"
#include "shell/frameservices.h"
#include "shell/framepacer.h"

namespace kh {


class CChartWindows final : public IChartViewHost, public IChartFrameHost, public IChartWindows {
public:
    explicit CChartWindows(IChartShell& frame);
    ~CChartWindows();

    // A new chart of the symbol and period in an MDI frame (floating: a top-level frame).
    CChartView* OpenChart(const QString& symbol, int period, bool floating = false);
    // Empty chart frames for a page to read its records into (floating: a top-level frame). A
    // `rect` given (MDI-area coordinates; the screen's for a floating one) is taken before the
    // frame shows.
    CChartFrame* NewChartFrame(const QRect& rect = QRect());
    CChartFrameFloat* NewFloatingChart(const QRect& rect = QRect());
    // Where a new chart opens, as an MDI program opens its children: the next step of a cascade
    // down the MDI area, each window a title bar's height below and right of the one before,
    // as large as the area leaves room for the steps; `size` given, that size within the area.
    QRect NewChartRect(const QSize& size = QSize()) const;
    // The same for a floating chart, on the screen over the MDI area: its title bar inside it.
    QRect NewFloatingRect(const QSize& size) const;
    // Every chart closes, locked ones too (the main window goes, or the page closes).
    void CloseAll();
    // Docked charts first, then floating ones, each in the order they opened.
    std::vector<CChartView*> Views() const;
    std::vector<CChartFrame*> DockedFrames() const;
    // The docked frames from the back to the front of the MDI area: the order a page keeps
    // them in, so that reading them opens the front one last, in front again.
    std::vector<CChartFrame*> DockedFramesBackToFront() const;
    std::vector<CChartFrameFloat*> FloatingFrames() const;

    // --- IChartViewHost
    IChartHost& ChartHost() override;
    IChartObjectFactory& Factory() override;
    IChartRegistry& Registry() override;
    kh::RecursiveMutex* HistoryLock() override;
    CHistory* FindHistory(const QString& symbol, int period, int source) override;
    uint32_t OwnLockLevel() const override;
    uint32_t UsableLockLevel() const override;
    void SyncCursor(FILETIME barTime, const CChartView* sender) override;
    QString DataFolder() const override;
    CChartView* OpenFloatingChart(const QString& symbol, int period, int source) override;
    bool MagnetOn() const override;
    bool CopyChartToNewFrame(CChartView& chart, bool floating) override;
    int DefaultPeriod() const override;
    IChartDialogs* Dialogs() override { return &m_dialogs; }
    void ShowHelpContext(int command, int context) override;
    // The paper texture comes with its window.
    const QImage* PaperImage() const override { return nullptr; }
    void AddToTrafficLight(CChartObject* object) override { m_frame.AddToTrafficLight(object); }
    // The rates windows of the page.
    bool LinkedQuotesColour(const CChartView*, COLORREF&) const override;
    bool HitTestQuotesWindow(const QPoint&) const override;
    void LinkChartToQuotesWindowAt(CChartView*, const QPoint&) override;
    bool IsLinkedToQuotesWindow(const CChartView*) const override;
    void UnlinkFromQuotesWindow(CChartView*) override;

    // A symbol dragged over the screen: the chart or rates window shown at a screen point (not
    // one behind it) takes it. A chart asks how (a new series or its symbol replaced), a rates
    // window adds a row or replaces the row under the point.
    bool CanDropSymbolAt(const QPoint& global) const;
    void DropSymbolAt(const QPoint& global, const QString& symbol);

    // --- IChartFrameHost
    void RemoveWindowFromPage(QWidget* frame) override;
    void SetLayersView(CChartView* view) override;
    void ClearLayersView() override;
    bool AreaShowingFirstTime() const override;

    // --- IChartWindows
    void DropObject(CChartObject* object) override;
    bool ShowsObject(const CChartObject* object) const override;
    void RefreshCharts(const QString& symbol, int period) override;
    void OnHistoryUpdated(const CHistory& history) override;
    CFramePacer& PricePacer() { return m_pacer; }
    void OnHistorySnapshot(const CHistory& history) override;
    void* MessageBoxOwner() override;

private:
    // The chart whose view is shown at a screen point; null when none.
    CChartView* ChartAt(const QPoint& global) const;

    IChartShell& m_frame;
    CChartDialogs m_dialogs;
    std::vector<QPointer<QWidget>> m_frames;
    // Live prices repaint the charts at most once a frame of the screen.
    CFramePacer m_pacer;
};

} // namespace kh
