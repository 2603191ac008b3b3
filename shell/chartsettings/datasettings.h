#pragma once
// "Data Settings", the property sheet of a main price series: the style parameters, the
// appearance of the view it was opened from, the series' levels and alerts (the pages every
// indicator sheet shares, which change the series at once) and the footprint settings, each
// page of its own with its own copy of the values. A page writes its copy to the series when the sheet applies it (OK or
// Apply, for every page that was shown); "Save as Default" applies the page and stores its block
// as the default of new charts. Typed numbers are checked first: a value the builds cannot use is
// refused with a message and nothing of that sheet is applied.

#include <cstdint>
#include <functional>
#include <optional>

#include <QDialog>
#include <QString>
#include <QWidget>

#include "chart/model/basedata.h"
#include "ui/propertysheet.h"
#include "ui/sheetmakers.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;

namespace kh {

class CChartObjectView;
class CColourSwatch;
class CLevelsIndicator;

// What applying asks of the main frame.
struct sDataSettingsServices {
    // Every main series is built again (the registry's recalculation of every symbol and period).
    std::function<void()> recalcAll;
    // Every chart of that symbol repaints.
    std::function<void(const QString& symbol)> refreshSymbolCharts;
    // The footprint bars take the new footprint settings.
    std::function<void(CBaseData& series)> reattachTickProfile;
    // The help file at a context id.
    std::function<void(uint32_t context)> showHelp;
    // What the shared Levels and Alerts pages ask of the application.
    sSheetServices shared;
};

// Pages by number, as the start page names them.
enum { kDataPageParameters = 0, kDataPageAppearance = 1, kDataPageLevels = 2, kDataPageAlerts = 3, kDataPageTicks = 4 };

// The page a request opens: footprint charts add 4, and anything but 1, 4 and 5 is page 0.
int DataSheetStartPage(int requested, int chartStyle);

// Built-in colour schemas of the appearance page (combo entry 1 on; 0 "Custom" changes nothing).
struct sColourSchema {
    COLORREF up, down, shadow, text, priceLine;
    bool bicolor;
};
inline constexpr int kColourSchemaCount = 7;
const sColourSchema& ColourSchema(int entry);

class CDataSettingsSheet;

// A page of the sheet: its copy, its controls, apply (the controls into the copy, the copy to
// the series) and "Save as Default". Validate refuses typed values the builds cannot use, after
// telling the user and focusing the control.
class CDataSettingsPage : public CPropertyPage {
    Q_OBJECT
public:
    CDataSettingsPage(CDataSettingsSheet& sheet, uint32_t dialog);
    virtual void SaveAsDefault() = 0;
    // The sheet's Help button stays enabled on every page.
    bool HasHelp() const override { return true; }

protected:
    void Changed() { SetChanged(true); }
    void AddSaveAsDefault(QBoxLayout* layout);
    CDataSettingsSheet& m_sheet;
    uint32_t m_dialog;
};

class CParamData final : public CDataSettingsPage {
    Q_OBJECT
public:
    explicit CParamData(CDataSettingsSheet& sheet);
    bool Validate() override;
    void Apply() override;
    void SaveAsDefault() override;
    const sBaseDataParam& Copy() const { return m_param; }

private:
    void EnableSession(bool on);
    sBaseDataParam m_param;
    int32_t m_maxBars;
    bool m_hide;
    SYSTEMTIME m_from, m_to;
    QLineEdit* m_lines;
    QLineEdit* m_renko;
    QLineEdit* m_maxBarsEdit;
    QLineEdit* m_box;
    QLineEdit* m_reverse;
    QLineEdit* m_kagi;
    QComboBox* m_mode;
    QCheckBox* m_inverted;
    QCheckBox* m_hideBox;
    QTimeEdit* m_fromEdit;
    QTimeEdit* m_toEdit;
};

class CAppearanceData final : public CDataSettingsPage {
    Q_OBJECT
public:
    CAppearanceData(CDataSettingsSheet& sheet, const sBaseDataAppearance& block);
    void Apply() override;
    void SaveAsDefault() override;
    void Help() override;
    const sBaseDataAppearance& Copy() const { return m_block; }
    void ChooseSchema(int entry);

private:
    void Repaint();
    sBaseDataAppearance m_block;
    COLORREF m_delimiter;
    CColourSwatch* m_up;
    CColourSwatch* m_down;
    CColourSwatch* m_shadow;
    CColourSwatch* m_text;
    CColourSwatch* m_line;
    CColourSwatch* m_delimiterSwatch;
    QCheckBox* m_show;
    QCheckBox* m_gradient;
    QCheckBox* m_bicolor;
    QCheckBox* m_autoShadow;
    QCheckBox* m_delimiterBox;
    QCheckBox* m_highLow;
    QCheckBox* m_percent;
    QComboBox* m_schema;
};

class CTickData final : public CDataSettingsPage {
    Q_OBJECT
public:
    explicit CTickData(CDataSettingsSheet& sheet);
    bool Validate() override;
    void Apply() override;
    void SaveAsDefault() override { Apply(); }  // the footprint settings have no stored default

private:
    std::optional<double> TickSize() const;
    sFootprintSettings m_settings;
    QLineEdit* m_tick;
    QComboBox* m_type;
    QLineEdit* m_filter;
    QLineEdit* m_width;
    QCheckBox* m_composite;
    QCheckBox* m_values;
};

class CDataSettingsSheet final : public CPropertySheet {
    Q_OBJECT
public:
    // `view`: the view the sheet was opened from (its appearance block is the page's copy).
    CDataSettingsSheet(CBaseData& series, CChartObjectView* view, sDataSettingsServices services,
                       int startPage = kDataPageParameters, QWidget* parent = nullptr);

    CBaseData& Series() const { return m_series; }
    const sDataSettingsServices& Services() const { return m_services; }
    CParamData* Parameters() const { return m_params; }
    CAppearanceData* Appearance() const { return m_appearance; }
    CLevelsIndicator* Levels() const { return m_levels; }
    CPropertyPage* Alerts() const { return m_alerts; }
    CTickData* Ticks() const { return m_ticks; }
    // The page of that number (kDataPage…; others: Parameters).
    CPropertyPage* PageNumber(int page) const;
    // The page number of the page shown.
    int CurrentPage() const;

private:
    void ShowPageNumber(int page);
    CBaseData& m_series;
    sDataSettingsServices m_services;
    CParamData* m_params;
    CAppearanceData* m_appearance;
    CLevelsIndicator* m_levels;
    CPropertyPage* m_alerts;
    CTickData* m_ticks;
};

// Runs the sheet modally over `parent` (the active window when null); true when it ended with OK.
bool RunDataSettingsSheet(CBaseData& series, CChartObjectView* view, int startPage,
                          const sDataSettingsServices& services, QWidget* parent = nullptr);

} // namespace kh
