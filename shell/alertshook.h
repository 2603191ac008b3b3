#pragma once
// How the alerts layer, built after the shell, reaches the main frame: the frame hands the
// alerts window what it needs (sAlertsShell) and forwards the chart model's alert calls to it
// (IAlertsWindow). A program that links the alerts registers their maker in one line; without
// it the frame keeps no alerts.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "platform/filetime.h"
#include "shell/services/records.h"

class QWidget;

namespace kh {

class CAppCore;
class CBaseAlert;
class CChartObject;
class CSymbol;

struct sAlertsShell {
    // Owner of boxes and the window an alert brings to the front.
    QWidget* mainWindow = nullptr;
    // The "Alerts" tool window the list fills.
    QWidget* toolWindow = nullptr;
    // Quotes reach the alerts as a market listener of the core (may be null in tests).
    CAppCore* core = nullptr;
    QString dataFolder;
    QString programFolder;
    // The application's registry key ("Mail" under it).
    QString appKey;
    LocalTimeZone zone;
    std::function<FILETIME()> nowUtc;
    std::function<CSymbol*(const QString& name)> findOrCreateSymbol;
    // A symbol the dialogs take (CAppCore::IsKnownSymbol); unset, any name that is not empty.
    std::function<bool(const QString& name)> knownSymbol;
    // The symbol of the first registered chart object on that price scale (empty: none).
    std::function<QString(uint16_t atom)> symbolOfScale;
    // Any thread: writes the order file, reports its own failure.
    std::function<void(const OrderRecord& order)> placeOrder;
    // Any thread, blocking: one e-mail; false with the reason.
    std::function<bool(const QString& body, QString& errorText, const sMailSettings& settings)> sendEMail;
    // "Default" values of the settings store.
    std::function<std::vector<uint8_t>(const QString& name)> readDefault;
    std::function<void(const QString& name, const void* data, size_t size)> writeDefault;
    // "Select Symbol" preset with `symbol`; true with the choice in it.
    std::function<bool(QString& symbol, QWidget* parent)> selectSymbol;
    // The order-folder set-up ("IT Invest Settings...") over `parent`.
    std::function<void(QWidget* parent)> setupTradeFolder;
    std::function<void(const QString& symbol)> openChartDialog;
    // Repaints the charts of a symbol (empty: every chart).
    std::function<void(const QString& symbol)> refreshSymbolCharts;
    std::function<void(int context)> showHelp;
    // A desktop notification beside the pop-up (UI thread); the frame's toasts decide whether
    // one is shown (a session bus, the "Show Toasts notifications" setting).
    std::function<void(const QString& title, const QString& text)> showToast;
};

class IAlertsWindow {
public:
    virtual ~IAlertsWindow() = default;
    // An alert of a chart object joins the list (after its dialog when `ask`).
    virtual void AddAlert(CBaseAlert* alert, bool ask) = 0;
    // It leaves the list; its owner deletes it.
    virtual void ForgetAlert(CBaseAlert* alert) = 0;
    // The alert an object's record holds, of the kind its owner takes (alerts/objectalerts.h);
    // null until that kind is built.
    virtual std::unique_ptr<CBaseAlert> CreateObjectAlert(CChartObject* owner) = 0;
    // A new price alert for the symbol, after its dialog.
    virtual void NewPriceAlert(const QString& symbol) = 0;
    // The alert's row shows its texts again; the whole list is repainted.
    virtual void UpdateAlertRow(CBaseAlert* alert) = 0;
    virtual void RedrawAlertsWindow() = 0;
    // A window's sound (the time and sales trade sound): played once on the process's player.
    virtual void PlaySound(const QString& file) = 0;
    // The frame goes: the store is written.
    virtual void Save() = 0;
};

using AlertsWindowMaker = std::unique_ptr<IAlertsWindow> (*)(const sAlertsShell& shell);

// The maker the program links (null: none). Registration keeps the first.
AlertsWindowMaker RegisteredAlertsWindow();
bool RegisterAlertsWindow(AlertsWindowMaker maker);

} // namespace kh

#define KH_ALERTS_WINDOW(maker)                                                                                      \
    namespace {                                                                                                      \
    [[maybe_unused]] const bool kh_alerts_window_registered = ::kh::RegisterAlertsWindow(maker);                     \
    }                                                                                                                \
    static_assert(true)
