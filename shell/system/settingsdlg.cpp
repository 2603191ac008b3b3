/*
 * Builds a settings sheet with four tabs, connection, charts, LCD keyboard and trading, over
 * m_edit, a copy of the caller's settings. The constructor makes the pages with their validate and
 * apply steps, and the Create functions fill the controls from m_edit. Validation refuses a field
 * that does not read; the apply steps read the controls back into m_edit. The LCD lines, their
 * symbols and the trade folder skip that path and go into m_edit as soon as they are chosen. The
 * Enable functions grey dependent controls, and for the ports that also decides whether they are
 * validated.
 */
#include "shell/system/settingsdlg.h"

#include "core/feed/feedsettings.h"
#include "core/login/login.h"
#include "core/kit/helpers.h"
#include "resources/resource.h"
#include "shell/services/setupitdlg.h"
#include "shell/settings/settings.h"
#include "ui/dialogkit.h"
#include "ui/numberfield.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace kh {

namespace {

template <class W>
W* Named(W* w, int id)
{
    Name(w, id);
    return w;
}

QCheckBox* Check(QWidget* page, uint32_t dialog, int id, bool checked)
{
    auto* c = Named(new QCheckBox(DialogText(dialog, uint32_t(id)), page), id);
    c->setChecked(checked);
    return c;
}

QRadioButton* Radio(QWidget* page, uint32_t dialog, int id, QButtonGroup* group)
{
    auto* r = Named(new QRadioButton(DialogText(dialog, uint32_t(id)), page), id);
    // The group keeps each choice apart. The Connection page has two pairs of radio buttons under
    // one parent, and Qt's exclusivity by parent would otherwise let a click on SOCKS4 uncheck the
    // manual server.
    group->addButton(r, id);
    return r;
}

// A stored text longer than maxChars is cut when shown, and the apply steps read the cut text
// back.
QLineEdit* Edit(QWidget* page, int id, int maxChars, const QString& text)
{
    auto* e = Named(new QLineEdit(page), id);
    e->setMaxLength(maxChars);
    e->setText(text);
    return e;
}

std::optional<uint16_t> ReadPort(const QLineEdit* edit)
{
    // Port 0, or one cut to 16 bits, would point the feed at a server nobody chose.
    const std::optional<int32_t> v = ReadInt(edit);
    // The range is tested before the cast: five characters still allow 99999, which as 16 bits
    // would become 34463.
    return v && *v >= 1 && *v <= 65535 ? std::optional<uint16_t>(uint16_t(*v)) : std::nullopt;
}

// Parsed in 64 bits and tested before narrowing, so 4294967296 is refused rather than wrapping to
// 0; negative numbers are refused too, while 0 passes.
std::optional<uint32_t> ReadCount(const QLineEdit* edit)
{
    const std::optional<int64_t> v = ParseWholeNumber(edit->text());
    return v && *v >= 0 && *v <= UINT32_MAX ? std::optional<uint32_t>(uint32_t(*v)) : std::nullopt;
}

// Numbers out of range are pulled to the nearest limit instead of refused, so only text that does
// not parse as a whole number gives nullopt. The clamp runs in 64 bits, before the cast could
// change the value.
std::optional<int32_t> ReadMaxBars(const QLineEdit* edit)
{
    const std::optional<int64_t> v = ParseWholeNumber(edit->text());
    if (!v)
        return std::nullopt;
    return int32_t(std::clamp<int64_t>(*v, CSettingsStore::kMinChartBars, CSettingsStore::kMaxChartBars));
}

} // namespace

CSettingsDlg::CSettingsDlg(sSystemSettings& values, ChooseTickerFn chooseTicker, HelpFn help, QWidget* parent)
    : CPropertySheet(QString(), kWithHelp | kApplyEveryPage, parent)
    , m_values(values)
    , m_edit(values)
    , m_chooseTicker(std::move(chooseTicker))
    , m_help(std::move(help))
{
    using res::IDD_SYSTEM_SETTINGS;
    Caption(this, IDD_SYSTEM_SETTINGS);
    for (int id : {kOk, kCancel, kHelp})
        ButtonById(id)->setText(DialogText(IDD_SYSTEM_SETTINGS, uint32_t(id)));
    EditFolder = [](QString& folder, QWidget* parent) { return EditTradeFolder(folder, parent) == 1; };

    // Only the charts and LCD pages have help; the LCD page edits the block as the user works.
    auto helpAt = [this](uint32_t context) {
        // The context is captured by value because it is helpAt's parameter, gone by the time help
        // is asked for.
        return [this, context] {
            if (m_help)
                m_help(context);
        };
    };
    // Order here is the order the pages are added in, and the indexes below depend on it. The LCD
    // page has an empty apply step and no validation; the trading page has an apply step only.
    const std::pair<CPropertyPage*, uint32_t> pages[] = {
        {new CSteppedPage(int(res::IDD_SYSTEM_CONNECTION), [this] { ApplyConnection(); }, [this] { return ValidateConnection(); }),
         res::IDD_SYSTEM_CONNECTION},
        {new CSteppedPage(int(res::IDD_SYSTEM_CHART), [this] { ApplyChart(); }, [this] { return ValidateChart(); },
                          helpAt(kChartHelp)),
         res::IDD_SYSTEM_CHART},
        {new CSteppedPage(int(res::IDD_SYSTEM_LCD), [] {}, {}, helpAt(kLcdHelp)), res::IDD_SYSTEM_LCD},
        {new CSteppedPage(int(res::IDD_SYSTEM_TRADE), [this] { ApplyTrade(); }), res::IDD_SYSTEM_TRADE}};
    // The steps above use the control members these functions set, so all four must have run
    // before the sheet calls a step.
    CreateConnectionPage(pages[0].first);
    CreateChartPage(pages[1].first);
    CreateLcdPage(pages[2].first);
    CreateTradePage(pages[3].first);
    for (auto [page, dialog] : pages)
        AddPage(page, DialogText(dialog, 0));
}

// ---------------------------------------------------------------- Connection

void CSettingsDlg::CreateConnectionPage(QWidget* page)
{
    constexpr uint32_t dlg = res::IDD_SYSTEM_CONNECTION;
    auto* choice = new QButtonGroup(page);
    m_manual = Radio(page, dlg, 1115, choice);
    m_auto = Radio(page, dlg, 1116, choice);
    m_server = Edit(page, 1118, CFeedSettings::kMaxAddressChars, m_edit.serverAddress);
    m_port = Edit(page, 1120, 5, QString::number(m_edit.serverPort));
    m_servers = Named(new QListWidget(page), 1019);
    m_servers->addItems(m_edit.servers);
    // A stored index outside the list, -1 or one past a shortened list, selects no row;
    // ApplyConnection then keeps the stored index while no row is current.
    if (m_edit.currentServer >= 0 && m_edit.currentServer < m_servers->count())
        m_servers->setCurrentRow(m_edit.currentServer);

    m_useProxy = Check(page, dlg, 1121, m_edit.useProxy);
    m_proxyLabel = Named(new QLabel(DialogText(dlg, 1124), page), 1124);
    m_proxy = Edit(page, 1125, CFeedSettings::kMaxAddressChars, m_edit.proxyAddress);
    m_proxyPortLabel = Named(new QLabel(DialogText(dlg, 1126), page), 1126);
    m_proxyPort = Edit(page, 1127, 5, QString::number(m_edit.proxyPort));
    auto* type = new QButtonGroup(page);
    m_socks4 = Radio(page, dlg, 1128, type);
    m_socks5 = Radio(page, dlg, 1129, type);
    (m_edit.proxyType == 1 ? m_socks4 : m_socks5)->setChecked(true);

    // The login field of the login dialog and of the feed's record: 14 characters.
    m_login = Edit(page, 1000, login::kMaxLoginChars, m_edit.login);
    m_savePassword = Check(page, dlg, 1123, m_edit.savePassword);
    m_toasts = Check(page, dlg, 1716, m_edit.showToasts);
    (m_edit.manualServer ? m_manual : m_auto)->setChecked(true);

    auto* grid = new QGridLayout(page);
    int row = 0;
    grid->addWidget(Label(page, dlg, res::IDC_LABEL + 0), row++, 0, 1, 4);
    grid->addWidget(m_manual, row, 0);
    grid->addWidget(Label(page, dlg, res::IDC_LABEL + 1), row, 1);
    grid->addWidget(m_server, row, 2);
    grid->addWidget(Label(page, dlg, res::IDC_LABEL + 2), row, 3);
    grid->addWidget(m_port, row++, 4);
    grid->addWidget(m_auto, row, 0);
    grid->addWidget(m_servers, row++, 1, 1, 4);
    grid->addWidget(m_useProxy, row++, 0, 1, 5);
    grid->addWidget(m_proxyLabel, row, 1);
    grid->addWidget(m_proxy, row, 2);
    grid->addWidget(m_proxyPortLabel, row, 3);
    grid->addWidget(m_proxyPort, row++, 4);
    grid->addWidget(m_socks4, row, 1);
    grid->addWidget(m_socks5, row++, 2);
    grid->addWidget(Label(page, dlg, res::IDC_LABEL + 3), row, 0);
    grid->addWidget(m_login, row, 1, 1, 2);
    grid->addWidget(m_savePassword, row++, 3, 1, 2);
    grid->addWidget(m_toasts, row++, 0, 1, 5);

    connect(m_manual, &QRadioButton::clicked, this, &CSettingsDlg::EnableServerControls);
    connect(m_auto, &QRadioButton::clicked, this, &CSettingsDlg::EnableServerControls);
    connect(m_useProxy, &QCheckBox::clicked, this, &CSettingsDlg::EnableProxyControls);
    // The connections react to clicks alone, which setChecked does not cause, so the first state
    // has to be set here.
    EnableServerControls();
    EnableProxyControls();
}

// The typed server and the list exclude each other. The enabled state of the port is also what
// ValidateConnection goes by, so a port in automatic mode is not checked.
void CSettingsDlg::EnableServerControls()
{
    const bool manual = m_manual->isChecked();
    m_server->setEnabled(manual);
    m_port->setEnabled(manual);
    m_servers->setEnabled(!manual);
}

// The proxy port's state here likewise decides whether ValidateConnection reads it.
void CSettingsDlg::EnableProxyControls()
{
    const bool on = m_useProxy->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_socks4), static_cast<QWidget*>(m_socks5), static_cast<QWidget*>(m_proxy),
                       static_cast<QWidget*>(m_proxyPort), static_cast<QWidget*>(m_proxyLabel),
                       static_cast<QWidget*>(m_proxyPortLabel)})
        w->setEnabled(on);
}

// ---------------------------------------------------------------- Charts

void CSettingsDlg::CreateChartPage(QWidget* page)
{
    constexpr uint32_t dlg = res::IDD_SYSTEM_CHART;
    m_magnet = Check(page, dlg, 1431, m_edit.magnet);
    m_sync = Check(page, dlg, 1287, m_edit.syncCrossHairs);
    // A %d in the resource text is replaced as plain text, not through a format call, so a text
    // without it is shown unchanged.
    auto* count = Named(new QLabel(DialogText(dlg, 1433).replace(QStringLiteral("%d"), QString::number(m_edit.processorCount)), page), 1433);
    m_processors = Edit(page, 1432, 9, QString::number(m_edit.useProcessors));
    m_maxBars = Edit(page, 1635, 9, QString::number(m_edit.maxBars));
    m_export = Check(page, dlg, 1651, m_edit.msExport);
    m_msFolderLabel = Named(new QLabel(DialogText(dlg, 1652), page), 1652);
    m_msFolder = Edit(page, 1575, kMSFolderChars, m_edit.msFolder);
    m_eachQuote = Check(page, dlg, 1539, m_edit.msEachQuote);

    auto* grid = new QGridLayout(page);
    int row = 0;
    grid->addWidget(m_magnet, row++, 0, 1, 2);
    grid->addWidget(m_sync, row++, 0, 1, 2);
    grid->addWidget(count, row++, 0, 1, 2);
    grid->addWidget(Label(page, dlg, res::IDC_LABEL + 0), row, 0);
    grid->addWidget(m_processors, row++, 1);
    grid->addWidget(Label(page, dlg, res::IDC_LABEL + 1), row, 0);
    grid->addWidget(m_maxBars, row++, 1);
    grid->addWidget(m_export, row++, 0, 1, 2);
    grid->addWidget(m_msFolderLabel, row, 0);
    grid->addWidget(m_msFolder, row++, 1);
    grid->addWidget(m_eachQuote, row++, 0, 1, 2);
    // The row counter is 8 here, one past the last control; the empty row takes the spare height
    // and keeps the controls at the top.
    grid->setRowStretch(row, 1);

    connect(m_export, &QCheckBox::clicked, this, &CSettingsDlg::EnableExportControls);
    EnableExportControls();
}

// Only greys the controls: ApplyChart still reads the folder and the each-quote box, so they
// survive while the export is off.
void CSettingsDlg::EnableExportControls()
{
    const bool on = m_export->isChecked();
    m_msFolderLabel->setEnabled(on);
    m_msFolder->setEnabled(on);
    m_eachQuote->setEnabled(on);
}

// ---------------------------------------------------------------- LCD keyboard

void CSettingsDlg::CreateLcdPage(QWidget* page)
{
    constexpr uint32_t dlg = res::IDD_SYSTEM_LCD;
    // A line mode other than 3 shows as 4 lines, but the apply step does not read the radio
    // buttons: the stored mode changes only when one is clicked.
    auto* lines = new QButtonGroup(page);
    m_lines3 = Radio(page, dlg, 1326, lines);
    m_lines4 = Radio(page, dlg, 1328, lines);
    (m_edit.lcd.lineMode == 3 ? m_lines3 : m_lines4)->setChecked(true);
    m_lcdList = Named(new QListWidget(page), 1019);
    auto* change = Named(new QPushButton(DialogText(dlg, 1380), page), 1380);
    // Qt lets Enter press an autoDefault button in a dialog; without this it could open the picker
    // instead of pressing OK.
    change->setAutoDefault(false);
    FillLcdList();

    auto* grid = new QGridLayout(page);
    grid->addWidget(Label(page, dlg, res::IDC_LABEL + 0), 0, 0);
    grid->addWidget(m_lines3, 0, 1);
    grid->addWidget(m_lines4, 0, 2);
    grid->addWidget(m_lcdList, 1, 0, 1, 3);
    grid->addWidget(change, 2, 2);

    connect(m_lines3, &QRadioButton::clicked, this, [this] { OnLcdLines(3); });
    connect(m_lines4, &QRadioButton::clicked, this, [this] { OnLcdLines(4); });
    connect(change, &QPushButton::clicked, this, &CSettingsDlg::OnLcdChange);
    connect(m_lcdList, &QListWidget::itemDoubleClicked, this, &CSettingsDlg::OnLcdChange);
}

void CSettingsDlg::FillLcdList()
{
    // The rows shown are the lines in use, a line without a symbol empty (so a short or damaged
    // "LCD.DAT" can be filled again); the fourth symbol is kept while 3 lines are shown.
    m_lcdList->clear();
    // With mode 4 and two symbols stored, the list gets those two and two empty rows; with mode 3
    // and four stored, it gets the first three.
    const qsizetype shown = m_edit.lcd.lineMode == 3 ? 3 : 4;
    for (qsizetype i = 0; i < shown; ++i)
        m_lcdList->addItem(i < m_edit.lcd.symbols.size() ? m_edit.lcd.symbols.at(i) : QString());
    if (m_lcdList->count() > 0)
        m_lcdList->setCurrentRow(0);
}

void CSettingsDlg::OnLcdLines(uint32_t lines)
{
    m_edit.lcd.lineMode = lines;
    FillLcdList();
}

// Offers the ticker of the current row for change. The picker edits a local copy, so a pick given
// up leaves the line as it was. A chosen one goes straight into m_edit and the row.
void CSettingsDlg::OnLcdChange()
{
    const int row = m_lcdList->currentRow();
    if (row < 0 || row >= m_lcdList->count() || !m_chooseTicker)
        return;
    QString symbol = row < m_edit.lcd.symbols.size() ? m_edit.lcd.symbols.at(row) : QString();
    const bool chosen = m_chooseTicker(symbol, this);
    // Trimmed before the cut, so leading spaces do not use up the kNameChars.
    symbol = symbol.trimmed().left(sLcdSettings::kNameChars);
    // An empty ticker is no symbol: the line keeps its own.
    if (chosen && !symbol.isEmpty()) {
        // Fills the gap when fewer symbols are stored than rows shown: with one stored and row 3
        // chosen, three empty strings are added, so that index 3 exists before the assignment.
        while (m_edit.lcd.symbols.size() <= row)
            m_edit.lcd.symbols.append(QString());
        m_edit.lcd.symbols[row] = symbol;
        m_lcdList->item(row)->setText(symbol);
    }
    m_lcdList->setFocus();
}

// ---------------------------------------------------------------- Trading

void CSettingsDlg::CreateTradePage(QWidget* page)
{
    constexpr uint32_t dlg = res::IDD_SYSTEM_TRADE;
    m_trade = Check(page, dlg, 1472, m_edit.enableTrade);
    m_company = Named(new QComboBox(page), 1146);
    m_company->addItem(DialogText(dlg, res::IDC_LABEL + 1));
    // Companies count from 1 and items from 0. With the single item here, company 1 gives index 0,
    // while 0 and 2 both give -1, no selection.
    m_company->setCurrentIndex(int(m_edit.tradeCompany) - 1 < m_company->count() ? int(m_edit.tradeCompany) - 1 : -1);
    auto* setup = Named(new QPushButton(DialogText(dlg, 1048), page), 1048);
    setup->setAutoDefault(false);

    auto* grid = new QGridLayout(page);
    grid->addWidget(m_trade, 0, 0, 1, 3);
    grid->addWidget(Label(page, dlg, res::IDC_LABEL + 0), 1, 0);
    grid->addWidget(m_company, 1, 1);
    grid->addWidget(setup, 1, 2);
    grid->setRowStretch(2, 1);
    connect(setup, &QPushButton::clicked, this, &CSettingsDlg::OnTradeSetup);
}

// EditFolder works on a copy, which replaces the stored folder only when accepted. With no
// EditFolder set, the button does nothing.
void CSettingsDlg::OnTradeSetup()
{
    // The folder waits for the sheet's OK like every other value of it.
    QString folder = m_edit.tradeFolder;
    if (EditFolder && EditFolder(folder, this))
        m_edit.tradeFolder = folder;
}

// ---------------------------------------------------------------- OK and help

bool CSettingsDlg::ValidateConnection()
{
    // A port the user cannot edit (manual server or proxy off) keeps what it had.
    constexpr uint32_t dlg = res::IDD_SYSTEM_CONNECTION;
    if (m_port->isEnabled() && !ReadPort(m_port))
        return RefuseField(this, m_port, WholeNumberMessage(DialogText(dlg, res::IDC_LABEL + 2), 1, 65535));
    if (m_proxyPort->isEnabled() && !ReadPort(m_proxyPort))
        return RefuseField(this, m_proxyPort, WholeNumberMessage(DialogText(dlg, 1126), 1, 65535));
    return true;
}

// Neither edit is disabled on this page, so both must read. A bar count out of range passes here,
// since ReadMaxBars clamps it.
bool CSettingsDlg::ValidateChart()
{
    constexpr uint32_t dlg = res::IDD_SYSTEM_CHART;
    if (!ReadCount(m_processors))
        return RefuseField(this, m_processors, WholeNumberMessage(DialogText(dlg, res::IDC_LABEL + 0)));
    if (!ReadMaxBars(m_maxBars))
        return RefuseField(this, m_maxBars, WholeNumberMessage(DialogText(dlg, res::IDC_LABEL + 1)));
    return true;
}

void CSettingsDlg::ApplyConnection()
{
    sSystemSettings& v = m_edit;
    v.manualServer = m_manual->isChecked();
    v.serverAddress = m_server->text();
    // A disabled port was not validated and may be empty or unreadable; value_or then keeps the
    // stored port.
    v.serverPort = ReadPort(m_port).value_or(v.serverPort);
    if (m_servers->currentRow() >= 0)
        v.currentServer = m_servers->currentRow();
    v.useProxy = m_useProxy->isChecked();
    v.proxyAddress = m_proxy->text();
    v.proxyPort = ReadPort(m_proxyPort).value_or(v.proxyPort);
    // Only 1 or 2 is written. The page shows any stored type but 1 as SOCKS5, so a stored 7 comes
    // out as 2.
    v.proxyType = m_socks4->isChecked() ? 1 : 2;
    v.login = m_login->text();
    v.savePassword = m_savePassword->isChecked();
    v.showToasts = m_toasts->isChecked();
}

void CSettingsDlg::ApplyChart()
{
    sSystemSettings& v = m_edit;
    v.useProcessors = ReadCount(m_processors).value_or(v.useProcessors);
    // Applying also brings a stored bar count that lay outside the limits inside them, even if the
    // field was not touched.
    v.maxBars = ReadMaxBars(m_maxBars).value_or(v.maxBars);
    v.magnet = m_magnet->isChecked();
    v.syncCrossHairs = m_sync->isChecked();
    v.msExport = m_export->isChecked();
    v.msEachQuote = m_eachQuote->isChecked();
    v.msFolder = m_msFolder->text();
}

// The trade folder is not read here; OnTradeSetup has already put it into m_edit. The company is
// the item index plus 1, so index 0 stores 1.
void CSettingsDlg::ApplyTrade()
{
    sSystemSettings& v = m_edit;
    v.enableTrade = m_trade->isChecked();
    // A stored company the list does not show stays as it is.
    if (m_company->currentIndex() >= 0)
        v.tradeCompany = uint32_t(m_company->currentIndex() + 1);
}

} // namespace kh
