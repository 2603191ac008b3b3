#pragma once
// The traffic light: one row per watched chart object (normally an indicator) with an alias, the
// value of one of its output lines, its chart and a light. The user marks alerts of the object
// red, yellow or green; on each quote and trade of the object's symbol the marked alerts'
// conditions are tested, and the last mark whose alert exists decides the light. One window for
// the program, filling the frame's "Traffic Light" tool window; its rows are the active page's.
// UI thread.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "core/app/marketlistener.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

namespace kh {

class CBaseAlert;
class CChartObject;
class IWindowHost;

enum TLightMark : uint32_t { kMarkNone = 0, kMarkRed = 1, kMarkYellow = 2, kMarkGreen = 3 };

// A mark code: the mark in the top 8 bits, the alert's position in its object's list below.
constexpr uint32_t MarkCode(uint32_t mark, uint32_t alert) { return (mark << 24) | (alert & 0xFFFFFFu); }
constexpr uint32_t MarkOf(uint32_t code) { return code >> 24; }
constexpr uint32_t AlertOf(uint32_t code) { return code & 0xFFFFFFu; }

struct sTLightRow {
    CChartObject* object = nullptr;  // not owned: the row goes with it
    uint32_t line = 0;
    QString alias;
    std::vector<uint32_t> marks;  // in the order they were made
};

// Marks of one row a page keeps: a row takes no more.
inline constexpr size_t kMostAlertMarks = 16;

// The alert's code in the row is replaced in place by `mark`, or a new code appended (None too);
// false, and nothing changed, when a new code would be one more than kMostAlertMarks.
bool SetAlertMark(sTLightRow& row, uint32_t alert, uint32_t mark);
// The mark of the first code of the alert; None without one.
uint32_t AlertMark(const sTLightRow& row, uint32_t alert);

class CTLightFrame : public QWidget, private IMarketListener {
    Q_OBJECT
public:
    enum : uint32_t { kSettings = 33029, kProperties = 32815, kColors = 33014, kAddAlert = 32957, kRemove = 33023 };
    // The row dialog, replaceable by tests; the row is added whatever it answers.
    using RowDialog = std::function<void(sTLightRow& row, QWidget* parent)>;
    // The object's settings sheet on a page (0 the first, 1 the appearance); the frame sets it
    // and recalculates on OK. True on OK.
    using PropertiesOpener = std::function<bool(CChartObject* object, int page)>;

    explicit CTLightFrame(IWindowHost& host, QWidget* parent = nullptr);
    ~CTLightFrame() override;

    // A row for the object, after its dialog ("Place Object to TrafficLight").
    void AddIndicatorRow(CChartObject* object);
    // A row as a page holds it (no dialog).
    void AddRow(sTLightRow row);
    // Rows of the symbol (empty: every row) show their value and light again; 1 when one matched.
    int UpdateSymbolRows(const QString& name);
    // An object took or lost alerts: the rows know the positions of its alerts again.
    void OnAlertAdded(CBaseAlert* alert);
    // The alert left its object: its codes go, the codes behind it move down one position, and
    // every light goes out.
    void OnAlertRemoved(CBaseAlert* alert);
    void RemoveRowsOf(const CChartObject* object);
    // The page closes.
    void Clear();
    void OnCommand(uint32_t command);

    std::vector<sTLightRow> Rows() const;
    std::array<uint32_t, 3> ColumnWidths() const;
    void SetColumnWidths(const std::array<uint32_t, 3>& widths);
    // The light of a row (a mark).
    uint32_t Light(int row) const;
    // The list, made when first asked for or shown.
    QTreeWidget* List();
    // Over the empty list: how rows are added.
    QLabel* EmptyNote();
    void SetRowDialog(RowDialog dialog) { m_dialog = std::move(dialog); }
    void SetPropertiesOpener(PropertiesOpener opener) { m_properties = std::move(opener); }
    // F1: the help page of a context (the window's is kHelpContext).
    static constexpr int kHelpContext = 138;
    void SetHelp(std::function<void(int context)> help) { m_help = std::move(help); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct sRow {
        sTLightRow row;
        // The object's alerts when last seen: where a removed alert stood.
        std::vector<const CBaseAlert*> known;
        uint32_t light = kMarkNone;
    };
    void OnSymbolQuote(CSymbol& symbol, const sQuoteRecord& quote, bool newBar) override;
    void OnSymbolTrade(CSymbol& symbol, const sTradeRecord& trade, bool lastOfBatch, bool newBar) override;
    int SelectedRow() const;
    void Append(sTLightRow row);
    void SetCells(int index);
    void SetLight(int index, uint32_t mark);
    static void Remember(sRow& r);
    void ContextMenu(const QPoint& at);

    void UpdateEmptyNote();
    void BuildList();

    IWindowHost& m_host;
    QTreeWidget* m_list = nullptr;
    QLabel* m_emptyNote = nullptr;
    std::array<uint32_t, 3> m_widths{110, 70, 80};  // the list's, until it is made
    std::vector<sRow> m_rows;  // in list order
    RowDialog m_dialog;
    PropertiesOpener m_properties;
    std::function<void(int)> m_help;
    // The object whose new row's dialog is open.
    const CChartObject* m_pending = nullptr;
};

// Dialog 583 "Traffic Light Object Properties": alias, line and the marks of the object's
// alerts. Marks take effect at once; OK stores line and alias.
class CTLObjectDlg : public QDialog {
    Q_OBJECT
public:
    CTLObjectDlg(sTLightRow& row, CTLightFrame::PropertiesOpener opener, QWidget* parent = nullptr);
    void accept() override;
    // Marks the alert (the colour dialog); tests call it.
    void MarkAlert(int alert);

private:
    void FillAlerts();
    sTLightRow& m_row;
    CTLightFrame::PropertiesOpener m_properties;
    QLineEdit* m_alias;
    QComboBox* m_line;
    QTreeWidget* m_alerts;
};

// Dialog 586 "TLight Color": one mark.
class CTLColorDlg : public QDialog {
    Q_OBJECT
public:
    CTLColorDlg(uint32_t& mark, QWidget* parent = nullptr);
    void accept() override;

private:
    uint32_t& m_mark;
    std::array<QRadioButton*, 4> m_buttons{};
};

} // namespace kh
