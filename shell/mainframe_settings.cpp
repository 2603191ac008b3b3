// The "System Settings" command of the main frame.

#include "shell/mainframe.h"

#include "ui/dialogkit.h"
#include "shell/frame/symboldlgs.h"
#include "shell/frame/frameui.h"
#include "shell/frameoutputs.h"
#include "shell/system/systemsettings.h"

#include <QThread>

namespace kh {

namespace {

// HTML Help's context command.
constexpr uint32_t kHelpContext = 15;

} // namespace

void CMainFrame::OnSystemSettings()
{
    if (!m_core)
        return;
    // The LCD keyboard's lines live in its own file; the display reads them from there.
    sLcdSettings lcd;
    LoadLcdSettings(m_dataFolder, lcd);
    const sSystemSettings before =
        CollectSystemSettings(*m_core, m_settings.Settings(), lcd, QThread::idealThreadCount());
    sSystemSettings values = before;

    auto chooseTicker = [this](QString& symbol, QWidget* parent) { return ChooseTicker(symbol, parent); };
    auto help = [this](uint32_t context) {
        if (m_ui)
            m_ui->ShowHelpContext(kHelpContext, context);
    };
    QWidget* owner = ActiveWindow();
    CSettingsDlg sheet(values, chooseTicker, help, owner ? owner : this);
    if (sheet.exec() != QDialog::Accepted)
        return;
    ApplySystemSettings(before, values, *m_core, m_settings.Settings());
    if (m_outputs)
        m_outputs->ApplySettings();
}

bool CMainFrame::ChooseTicker(QString& symbol, QWidget* parent)
{
    QString group;
    CRateAddSymbolDlg dlg(symbol, group, true, [this](QString& s, QWidget* p) { return SelectSymbol(s, p); }, parent);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace kh
