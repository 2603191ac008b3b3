#pragma once
// What the quote and news windows ask of the main frame (IWindowHost), and the page windows: MDI
// children of the active page that write one record each into their kind's page section
// (IPageWindow). The page asks the MDI area for them when it is saved and closes them with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <QPoint>
#include <QSize>
#include <QString>

#include "platform/filetime.h"

class QIODevice;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace kh {

class CAppCore;

class IWindowHost {
public:
    // Null before the start-up made it.
    virtual CAppCore* Core() const = 0;
    virtual QString DataFolder() const = 0;
    virtual QMdiArea* MdiClient() const = 0;
    // The zone of every time the windows show.
    virtual LocalTimeZone TimeZone() const = 0;
    // The new-chart dialog preset with the symbol.
    virtual void OpenChartDialog(const QString& symbol) = 0;
    // "Select Symbol" and "Choose Ticker" preset with `symbol`; true with the choice in it.
    virtual bool SelectSymbol(QString& symbol, QWidget* parent) = 0;
    virtual bool ChooseTicker(QString& symbol, QWidget* parent) = 0;
    // Plays a wave file once and returns at once (the process's sound player, which the
    // windows do not link); a program without it plays nothing.
    virtual void PlaySound(const QString& file) = 0;

protected:
    ~IWindowHost() = default;
};

// A window of a page: its kind's section and its record there.
class IPageWindow {
public:
    virtual int PageSection() const = 0;
    virtual bool WriteState(QIODevice& file) const = 0;

protected:
    ~IPageWindow() = default;
};

// The page windows of `section` in the MDI area, in the order they were opened.
std::vector<const IPageWindow*> PageWindows(const QMdiArea* mdi, int section);
// Closes every page window of the MDI area (the page is closed or unloaded).
void ClosePageWindows(QMdiArea* mdi);
// Adds the window to the MDI area as a page window, shown (a page being read: its record places
// it).
void AddPageWindow(QMdiArea* mdi, QMdiSubWindow* window);
// Adds a window a command opens to the MDI area at `size`, where it overlaps the others least, or
// at `at`; either way wholly inside the area as far as it fits; then shows it. Opened while the
// active window is maximised it is maximised too, as in every MDI program, and restored it comes
// back to that place.
void OpenPageWindow(QMdiArea* mdi, QMdiSubWindow* window, const QSize& size, std::optional<QPoint> at = {});
// Whether the page has room for one more window of a kind that has `open` windows there (`what`
// names it, "market watch"): a page opens no more than kMostPageWindows of a kind, so no more
// are made; false, and the user told.
bool RoomForPageWindow(QMdiArea* mdi, size_t open, const QString& what);
} // namespace kh
