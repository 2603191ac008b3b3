#include "shell/rateshost.h"

#include "core/app/appcore.h"
#include "core/tickers/tickerspool.h"
#include "shell/frame/symboldlgs.h"
#include "shell/frameservices.h"
#include "windows/quotes/timesales.h"

namespace kh {

CTickerProxyPtr CRatesHost::GetTickerProxy(const QString& name)
{
    // An empty name asks the server for nothing: the row stays without prices.
    CAppCore* core = m_shell.Core();
    if (name.isEmpty() || !core || !core->Tickers())
        return nullptr;
    return core->Tickers()->SubscribeProxy(name, nullptr);
}

QString CRatesHost::DataFolder() const { return m_shell.DataFolder(); }

void* CRatesHost::MessageBoxOwner() { return m_shell.MessageBoxOwner(); }

void CRatesHost::OpenChartDialog(const QString& name) { m_frame.OpenChartDialog(name); }

// A new time and sales window of the page, following the symbol.
void CRatesHost::SetTimeSalesSymbol(const QString& name)
{
    if (IWindowHost* host = m_shell.WindowHost())
        OpenTimeSales(*host, name);
}

void CRatesHost::NewPriceAlert(const QString& name)
{
    if (m_newPriceAlert)
        m_newPriceAlert(name);
}

bool CRatesHost::AskTicker(QString& ticker, QString& group, bool groupReadOnly, QWidget* parent)
{
    CRateAddSymbolDlg dlg(ticker, group, groupReadOnly,
                          [this](QString& s, QWidget* p) { return m_shell.SelectSymbol(s, p); }, parent);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace kh
