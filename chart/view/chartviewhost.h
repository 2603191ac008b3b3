#pragma once
// The shell's side of every chart view.

#include <cstdint>

#include <QString>

#include "platform/filetime.h"
#include "platform/threadsafety.h"

class QAction;
class QImage;
class QMenu;
class QPoint;

namespace kh {

using COLORREF = uint32_t;

class CChartObject;
class CChartView;
class CHistory;
class IChartDialogs;
class IChartHost;
class IChartObjectFactory;
class IChartRegistry;

// What a chart view asks of the application: the shell services, the history lock, the account's
// lock levels, the magnet and the other charts (cursor sync, quote-window links).
class IChartViewHost {
public:
    virtual IChartHost& ChartHost() = 0;
    virtual IChartObjectFactory& Factory() = 0;
    virtual IChartRegistry& Registry() = 0;
    // Taken with try_lock only by painting; null: nothing to wait for.
    virtual kh::RecursiveMutex* HistoryLock() = 0;
    virtual CHistory* FindHistory(const QString& symbol, int period, int source) = 0;
    // The level written into what this account locks, and the level it may use.
    virtual uint32_t OwnLockLevel() const = 0;
    virtual uint32_t UsableLockLevel() const = 0;
    virtual bool MagnetOn() const = 0;
    // The cursor of `sender` moved to that bar time: the other charts follow.
    virtual void SyncCursor(FILETIME, const class CChartView* sender) = 0;
    // The colour of the quotes window this chart is linked to; the link comes with those windows.
    virtual bool LinkedQuotesColour(const CChartView*, COLORREF&) const = 0;
    // The background texture of the "Paper" mode; null: none.
    virtual const QImage* PaperImage() const = 0;
    // The data folder, with a trailing '/' (exports and the chart copy's temporary file go
    // there); empty: none.
    virtual QString DataFolder() const = 0;
    // A new floating chart of that symbol, period and continuous mode; null when none opened.
    virtual class CChartView* OpenFloatingChart(const QString& symbol, int period, int source) = 0;
    // Runs a context menu of the chart at that screen point; the chosen action, or null.
    virtual QAction* RunMenu(QMenu& menu, const QPoint& globalPos);
    virtual void ShowHelpContext(int command, int context) = 0;
    // Whether a quotes-window row lies under that screen point, and the link made by a drop there.
    virtual bool HitTestQuotesWindow(const QPoint& globalPos) const = 0;
    virtual void LinkChartToQuotesWindowAt(CChartView* view, const QPoint& globalPos) = 0;
    // The objects, panes or scales of that chart changed: the layers window follows.
    virtual void SetLayersView(CChartView* view) = 0;

    // --- What the chart commands ask of the shell.
    // The dialogs of the chart commands; null: every dialog counts as cancelled.
    virtual IChartDialogs* Dialogs() = 0;
    virtual void AddToTrafficLight(CChartObject*) = 0;
    virtual bool IsLinkedToQuotesWindow(const CChartView*) const = 0;
    virtual void UnlinkFromQuotesWindow(CChartView*) = 0;
    // A copy of the chart (through its chart record) in a new floating or docked frame; false
    // when none was made.
    virtual bool CopyChartToNewFrame(CChartView&, bool floating) = 0;
    // The "DefPeriod" setting: the period offered for a new overlay.
    virtual int DefaultPeriod() const = 0;

protected:
    ~IChartViewHost() = default;
};

} // namespace kh
