#pragma once
// What the rates windows get of the main window: ticker proxies from the core's pool, the data
// folder, the chart and ticker dialogs, and the status-bar word for windows not built yet.

#include "windows/rates/ratesview.h"

namespace kh {

class IChartShell;
class IFrameUiHost;

class CRatesHost final : public IRatesHost {
public:
    CRatesHost(IChartShell& shell, IFrameUiHost& frame) : m_shell(shell), m_frame(frame) {}

    CTickerProxyPtr GetTickerProxy(const QString& name) override;
    QString DataFolder() const override;
    void* MessageBoxOwner() override;
    void OpenChartDialog(const QString& name) override;
    void SetTimeSalesSymbol(const QString& name) override;
    void NewPriceAlert(const QString& name) override;
    bool AskTicker(QString& ticker, QString& group, bool groupReadOnly, QWidget* parent) override;

private:
    void NotAvailable();

    IChartShell& m_shell;
    IFrameUiHost& m_frame;
};

} // namespace kh
