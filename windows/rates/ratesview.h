#pragma once
// The view of a rates window: its list of rows in named groups, one ticker proxy per row, the
// cell texts set from the proxies' events, the settings it stores (colours, font, digits, colored
// rows), the charts linked to it, its context menu and its stored record.
//
// Ticker events may arrive on any thread: a paced listener takes them, notes which proxies
// changed and wakes the view on the UI thread, where it reads the proxies and sets the cells (a
// full quote stream then costs the UI thread a few updates a second, not one per quote). The
// rows and the list are touched on the UI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/kit/kvobject.h"
#include "core/tickers/tickerproxy.h"
#include "windows/kit/pacedlistener.h"
#include "windows/rates/rateslist.h"
#include "windows/rates/ratesrecord.h"

class QMenu;

namespace kh {

class CChartView;

// What a rates window asks of the application.
class IRatesHost {
public:
    // The proxy of that symbol (an existing one when the symbol has one); null when none can be had.
    virtual CTickerProxyPtr GetTickerProxy(const QString& name) = 0;
    // With a trailing '/'.
    virtual QString DataFolder() const = 0;
    virtual void* MessageBoxOwner() = 0;
    virtual void OpenChartDialog(const QString& name) = 0;
    virtual void SetTimeSalesSymbol(const QString& name) = 0;
    virtual void NewPriceAlert(const QString& name) = 0;
    // "Choose Ticker" preset with the ticker and group; true on OK with both set.
    virtual bool AskTicker(QString& ticker, QString& group, bool groupReadOnly, QWidget* parent) = 0;

protected:
    ~IRatesHost() = default;
};

// Commands of the list's context menu.
namespace ratescmd {
inline constexpr uint32_t kOpenChart = 32784;
inline constexpr uint32_t kTimeSales = 33021;
inline constexpr uint32_t kToggleCaption = 32981;
inline constexpr uint32_t kRenameGroup = 33027;
inline constexpr uint32_t kAddTicker = 32785;
inline constexpr uint32_t kAddTickerNewGroup = 33026;
inline constexpr uint32_t kChangeTicker = 32786;
inline constexpr uint32_t kRemoveTicker = 32787;
inline constexpr uint32_t kSetAlert = 33008;
inline constexpr uint32_t kPlaceToPortfolio = 32909;
inline constexpr uint32_t kSettings = 32788;
inline constexpr uint32_t kSaveAsDefault = 32791;
} // namespace ratescmd

// What the settings dialog edits.
struct sRatesSettings {
    // Odd rows, Even rows, Up, Down, Unchanged, Text, Changed text, Linked Windows.
    std::array<COLORREF, 8> colours{};
    int32_t digits = 2;
    uint32_t layout = 0;  // 0 "None", 1..7 a column layout
    LogFontBytes font{};
    bool coloredRows = true;
};

class CRatesView : public QWidget, private IRatesRowSource {
    Q_OBJECT
public:
    explicit CRatesView(IRatesHost& host, QWidget* parent = nullptr);
    ~CRatesView() override;

    CRatesListView& List() { return *m_list; }
    const std::shared_ptr<CPacedListener>& Listener() const { return m_listener; }

    // --- Groups and rows
    int AddGroup(const QString& header);
    int GroupCount() const { return int(m_groups.size()); }
    QString GroupHeader(int id) const;
    void SetGroupHeader(int id, const QString& header);
    // False (nothing added) when the window holds kMostRatesRows: a page opens no more.
    bool AddRow(const QString& name, int group);
    int RowCount() const { return int(m_rows.size()); }
    QString RowName(int row) const;
    int RowGroup(int row) const;
    QString CellText(int row, int column) const;
    int RowImage(int row) const;
    CTickerProxy* Proxy(int row) const;
    // A row shows another symbol; false (unchanged) when no proxy can be had for it.
    bool ReplaceRowSymbol(int row, const QString& name);
    // Every row showing `oldName` (exactly) shows `newName`.
    void ReplaceSymbol(const QString& oldName, const QString& newName);
    void RemoveRow(int row);
    void RemoveAllRows();
    int SelectedRow() const;
    void SelectRow(int row);

    // --- Stored form
    // Applies a record read from a page or "Rates.dft".
    void ApplyRecord(const sRatesRecord& record);
    sRatesRecord MakeRecord() const;
    // "Defaults/Rates.dft": read into the window, or the two default rows when it is missing; a
    // damaged file leaves the window empty, is set aside and `why` says what was wrong.
    // Mended: read, with values that could not be used changed (`why` says which); Damaged: set
    // aside, with the groups and rows read before the damage kept (`why` says how many).
    enum class eDefaults { Read, Missing, Mended, Damaged };
    eDefaults InitDefaultRows(QString* why = nullptr);
    bool SaveAsDefault(QString* why = nullptr) const;

    // --- Settings
    sRatesSettings Settings() const;
    void ApplySettings(const sRatesSettings& s);
    bool CaptionShown() const { return m_caption != 0; }
    uint32_t Digits() const { return m_digits; }
    bool ColoredRows() const override { return m_coloredRows != 0; }
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, uint32_t width);

    // --- Linked charts
    void LinkChart(CChartView* chart);
    void UnlinkChart(CChartView* chart);
    bool IsLinked(const CChartView* chart) const;
    std::vector<CChartView*> LinkedCharts() const;
    COLORREF LinkedColour() const { return m_linkedColour; }

    // --- Drops and hits, in screen coordinates
    bool HitTestScreenPoint(const QPoint& global) const;
    void DropSymbolAt(const QPoint& global, const QString& name);

    // A context-menu command on the selected row.
    void OnCommand(uint32_t id);
    // The context menu as it is for the selection now (tests look into it).
    std::unique_ptr<QMenu> MakeMenu();

Q_SIGNALS:
    // The caption flag changed; the frame follows.
    void captionChanged(bool shown);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    struct sRow {
        CTickerProxyPtr proxy;
        QTreeWidgetItem* item = nullptr;
        QByteArray raw;  // name bytes of the record it came from, while the name stays
    };
    struct sGroup {
        QTreeWidgetItem* item = nullptr;
        QString header;
        QByteArray raw;
    };

    const CTickerProxy* RowProxy(int row) const override;
    void AttachRow(sRow& row, const CTickerProxyPtr& proxy);
    void Renumber();
    void ApplyColumnWidths();
    void ApplyFont();
    void CopyColoursToList();
    void ApplyRowTexts(sRow& row, uint32_t lo);
    void OnSelectionChanged();
    void OnContextMenu(const QPoint& pos);
    QString SelectedName() const;
    int CurrentGroup() const;
    void Settings_();
    void RenameGroup();
    void AddTickerDialog(bool newGroup);
    // False, and the user told, when the window holds as many rows as a page opens.
    bool RoomForRow();
    void ChangeTicker();
    void RepaintAll();
    void ApplyTickerEvents(const CPacedListener::Pending& pending);

    IRatesHost& m_host;
    CRatesListView* m_list;
    std::shared_ptr<CPacedListener> m_listener;
    std::vector<sRow> m_rows;
    std::vector<sGroup> m_groups;
    // Linked charts in link order; the guard goes null when a chart is destroyed, and the chart
    // pointer is used only while it is not.
    struct sLink {
        QPointer<QObject> guard;
        CChartView* chart;
    };
    std::vector<sLink> m_linked;

    uint32_t m_digits = 2;
    uint32_t m_caption = 1;
    std::array<int32_t, kRatesColumns> m_initialWidths{};
    std::array<uint32_t, kRatesColumns> m_widths{};
    bool m_applyingWidths = false;
    LogFontBytes m_font{};
    // Up, Down, Unchanged, Text, Odd rows, Even rows, Changed text: the stored settings.
    std::array<COLORREF, kRatesColours> m_colours{};
    COLORREF m_linkedColour = 0;
    uint8_t m_coloredRows = 1;
};

} // namespace kh
