#pragma once
// The time and sales window: one symbol's quotes and trades, newest on top (time, price, size),
// coloured by direction and new day highs and lows and shaded in alternating minute groups,
// under a header panel with the symbol's last price, day counter and bid and offer blocks.
// Rows below the filter volume are not listed and the list is cut at the maximum rows. It hears
// every quote and trade as a market listener of the core and keeps every row it lists; the list
// hears of new rows in one batch at most every pace interval, so a burst costs the UI thread a
// row's copy per trade, not a list insertion. UI thread.
//
// Page record (section 3): the placement (44 bytes), the symbol (32 UTF-16 units), filter volume,
// maximum rows, six colours, the caption flag, three column widths, then from page version 86
// the sound threshold and the sound file (1024 UTF-16 units).

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include <QAbstractTableModel>
#include <QDialog>
#include <QMdiSubWindow>

#include "core/app/marketlistener.h"
#include "windows/kit/pacedlistener.h"
#include "windows/kit/pagewindows.h"
#include "windows/quotes/quotekit.h"

class QTreeView;

namespace kh {

class CSymbol;

inline constexpr int kTimeSalesSection = 3;

// Row flags.
enum : uint32_t { kRowUp = 1, kRowDown = 2, kRowNewHighLow = 4, kRowOddMinute = 8 };

struct sTSalesSettings {
    // The most rows a window keeps: what a list can show and be scrolled through, not memory
    // without end.
    static constexpr int32_t kMostRows = 10000;

    int32_t filterVolume = 0;
    int32_t maxRows = 1000;
    int32_t soundThreshold = 100;
    bool playSound = true;
    // Odd minutes, even minutes, buy, sell, new high, new low (COLORREF).
    std::array<uint32_t, 6> colours{0xDCDCDC, 0xFFFFFF, 0x009600, 0x000096, 0x00DC00, 0x0000DC};
    QString soundFile = QStringLiteral("Windows Information Bar");
};

// The rows of a window, newest first, as its list shows them, and the rows that came since the
// list last heard (at most as many as the list keeps).
class CTSalesRows final : public QAbstractTableModel {
    Q_OBJECT
public:
    struct sRow {
        uint32_t seconds = 0;  // local time of day
        QString price;
        uint32_t volume = 0;
        uint32_t flags = 0;
    };
    explicit CTSalesRows(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A new row; `keep` is the most rows the list holds.
    void Add(sRow row, int keep);
    // The list hears of the new rows, and loses its oldest beyond `keep`.
    void Show(int keep);
    void Clear();
    size_t Waiting() const { return m_new.size(); }
    size_t PeakWaiting() const { return m_peakNew; }
    void SetColours(const std::array<uint32_t, 6>& colours, const QColor& text);

private:
    std::deque<sRow> m_rows;  // shown, newest first
    std::deque<sRow> m_new;   // not shown yet, oldest first
    size_t m_peakNew = 0;
    std::array<uint32_t, 6> m_colours{};
    QColor m_text;
};

class CTSalesView : public QWidget, private IMarketListener {
    Q_OBJECT
public:
    enum : uint32_t { kOpenChart = 32948, kHideCaption = 32982, kChangeSymbol = 32949, kSettings = 32989 };

    CTSalesView(IWindowHost& host, QWidget* parent = nullptr);
    ~CTSalesView() override;

    // A quote (size 1) or a trade of any symbol; 1 when a row was added.
    int AddQuoteRow(uint32_t symbolId, float first, uint32_t size, FILETIME time);
    int AddTradeRow(uint32_t symbolId, float price, uint32_t size, FILETIME time);
    void SetSymbol(const QString& name);
    void ReplaceSymbol(const QString& oldName, const QString& newName);
    void OnCommand(uint32_t command);

    CSymbol* Symbol() const { return m_symbol; }
    QTreeView* List() const { return m_list; }
    CTSalesRows& Rows() const { return *m_rows; }
    // The rows that came are listed now (the pace does it otherwise), with the trade sound they
    // asked for and the header panel's repaint.
    void ShowNewRows();
    sTSalesSettings& Settings() { return m_settings; }
    void ApplySettings();
    bool CaptionShown() const { return m_caption; }
    void SetCaptionShown(bool shown);
    // The header panel as painted.
    QImage PaintHeader() const;

Q_SIGNALS:
    void CaptionChanged(bool shown);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void OnSymbolQuote(CSymbol& symbol, const sQuoteRecord& quote, bool newBar) override;
    void OnSymbolTrade(CSymbol& symbol, const sTradeRecord& trade, bool lastOfBatch, bool newBar) override;
    void OnSymbolTotals(CSymbol& symbol, bool offer) override;
    int AddRow(bool trade, uint32_t symbolId, uint32_t size, FILETIME time);
    void ContextMenu(QPoint global);
    int Keep() const;
    // Lets go of the row the list follows when the rows waiting push it past `keep`.
    void ReleaseRowLeaving(int keep);

    IWindowHost& m_host;
    QTreeView* m_list;
    CTSalesRows* m_rows;
    // What the rows changed is shown after a quiet spell at once, else when the pace is up.
    std::shared_ptr<CPacedListener> m_pace;
    bool m_soundDue = false;
    CSymbol* m_symbol = nullptr;
    sTSalesSettings m_settings;
    bool m_caption = true;
    bool m_oddMinute = false;
    uint32_t m_lastMinute = 0;
};

// Dialog 452 "Time & Sales Settings" over a copy of the settings.
class CTSalesSetupDlg : public QDialog {
    Q_OBJECT
public:
    CTSalesSetupDlg(sTSalesSettings& settings, QWidget* parent = nullptr);
    void accept() override;

private:
    sTSalesSettings& m_settings;
    sTSalesSettings m_copy;
};

class CTSalesFrame : public QMdiSubWindow, public IPageWindow {
    Q_OBJECT
public:
    explicit CTSalesFrame(IWindowHost& host, QWidget* parent = nullptr);
    CTSalesView& View() { return *m_view; }
    bool ReadState(QIODevice& file, uint32_t version);
    bool WriteState(QIODevice& file) const override;
    int PageSection() const override { return kTimeSalesSection; }

private:
    CTSalesView* m_view;
    sKeptPlacement m_placement;
};

// A window at (50,50)-(300,350) following the symbol (the main frame's SetTimeSalesSymbol); null,
// and the user told, when the page holds as many as it opens (RoomForPageWindow).
CTSalesFrame* OpenTimeSales(IWindowHost& host, const QString& symbol = {});

} // namespace kh
