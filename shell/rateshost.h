#pragma once
// What the rates windows get of the main window: ticker proxies from the core's pool, the data
// folder, the chart and ticker dialogs, new price alerts and new time and sales windows.

#include <functional>

#include "windows/rates/ratesview.h"

namespace kh {

class IChartShell;
class IFrameUiHost;

class CRatesHost final : public IRatesHost {
public:
    // `newPriceAlert`: the alerts window's new price alert for a symbol.
    CRatesHost(IChartShell& shell, IFrameUiHost& frame, std::function<void(const QString&)> newPriceAlert)
        : m_shell(shell), m_frame(frame), m_newPriceAlert(std::move(newPriceAlert))
    {
    }

    CTickerProxyPtr GetTickerProxy(const QString& name) override;
    QString DataFolder() const override;
    void* MessageBoxOwner() override;
    void OpenChartDialog(const QString& name) override;
    void SetTimeSalesSymbol(const QString& name) override;
    void NewPriceAlert(const QString& name) override;
    bool AskTicker(QString& ticker, QString& group, bool groupReadOnly, QWidget* parent) override;

private:
    IChartShell& m_shell;
    IFrameUiHost& m_frame;
    std::function<void(const QString&)> m_newPriceAlert;
};

} // namespace kh
