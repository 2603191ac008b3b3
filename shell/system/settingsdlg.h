#pragma once
// The "System Settings" sheet: four pages (connection and login, charts, LCD keyboard, trading)
// over one block of values. The command fills the block, runs the sheet and applies what changed
// afterwards; the pages write the block back only on OK. Each control's objectName is its id,
// each page's its dialog id.

#include <cstdint>
#include <functional>

#include <QString>
#include <QStringList>

#include "shell/settings/lcdsettings.h"
#include "ui/propertysheet.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kh {

struct sSystemSettings {
    // Connection: the data feed's values and the server list.
    QString login;
    bool manualServer = false;
    QString serverAddress;
    uint16_t serverPort = 0;
    QStringList servers;  // "address : port", in list order
    int currentServer = 0;
    bool savePassword = false;
    bool useProxy = false;
    QString proxyAddress;
    uint16_t proxyPort = 0;
    uint32_t proxyType = 1;  // 1 Socks4, 2 Socks5
    bool showToasts = true;
    // Charts: the main frame's settings and the MetaStock export's.
    int processorCount = 1;
    uint32_t useProcessors = 0;
    int32_t maxBars = 2500;
    bool magnet = true;
    bool syncCrossHairs = true;
    bool msExport = false;
    bool msEachQuote = false;
    QString msFolder;
    // LCD keyboard.
    sLcdSettings lcd;
    // Trading.
    bool enableTrade = true;
    uint32_t tradeCompany = 1;
    QString tradeFolder;

    bool operator==(const sSystemSettings&) const = default;
};

class CSettingsDlg : public CPropertySheet {
    Q_OBJECT
public:
    static constexpr int kMSFolderChars = 255;
    static constexpr uint32_t kChartHelp = 126;
    static constexpr uint32_t kLcdHelp = 127;

    // "Change" on the LCD page: asks for a ticker preset with `symbol`; true with the choice in it.
    using ChooseTickerFn = std::function<bool(QString& symbol, QWidget* parent)>;
    // Help of a page at its context id.
    using HelpFn = std::function<void(uint32_t context)>;
    // The trading page's "Setup…": edits the order folder in place; true on OK.
    using EditFolderFn = std::function<bool(QString& folder, QWidget* parent)>;

    // `values` is read now and written back on OK only.
    CSettingsDlg(sSystemSettings& values, ChooseTickerFn chooseTicker, HelpFn help, QWidget* parent = nullptr);

    QTabWidget* Pages() const { return Tabs(); }
    // Tests answer in place of the order-folder dialog.
    EditFolderFn EditFolder;

protected:
    // OK: every page read its controls into the sheet's block (no page refuses); it is handed over.
    void OnApplied() override { m_values = m_edit; }

private:
    // A number field that does not read refuses its page with its message.
    bool ValidateConnection();
    bool ValidateChart();
    void ApplyConnection();
    void ApplyChart();
    void ApplyTrade();
    void CreateConnectionPage(QWidget* page);
    void CreateChartPage(QWidget* page);
    void CreateLcdPage(QWidget* page);
    void CreateTradePage(QWidget* page);
    void EnableServerControls();
    void EnableProxyControls();
    void EnableExportControls();
    void OnLcdLines(uint32_t lines);
    void OnLcdChange();
    void FillLcdList();
    void OnTradeSetup();

    sSystemSettings& m_values;
    // What the pages show until OK; the LCD and trading pages change it as the user works.
    sSystemSettings m_edit;
    ChooseTickerFn m_chooseTicker;
    HelpFn m_help;

    QRadioButton* m_manual = nullptr;
    QRadioButton* m_auto = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QListWidget* m_servers = nullptr;
    QCheckBox* m_useProxy = nullptr;
    QLineEdit* m_proxy = nullptr;
    QLineEdit* m_proxyPort = nullptr;
    QRadioButton* m_socks4 = nullptr;
    QRadioButton* m_socks5 = nullptr;
    QLabel* m_proxyLabel = nullptr;
    QLabel* m_proxyPortLabel = nullptr;
    QLineEdit* m_login = nullptr;
    QCheckBox* m_savePassword = nullptr;
    QCheckBox* m_toasts = nullptr;

    QCheckBox* m_magnet = nullptr;
    QCheckBox* m_sync = nullptr;
    QLineEdit* m_processors = nullptr;
    QLineEdit* m_maxBars = nullptr;
    QCheckBox* m_export = nullptr;
    QLabel* m_msFolderLabel = nullptr;
    QLineEdit* m_msFolder = nullptr;
    QCheckBox* m_eachQuote = nullptr;

    QRadioButton* m_lines3 = nullptr;
    QRadioButton* m_lines4 = nullptr;
    QListWidget* m_lcdList = nullptr;

    QCheckBox* m_trade = nullptr;
    QComboBox* m_company = nullptr;
};

} // namespace kh
