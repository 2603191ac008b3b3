#pragma once
// The portfolios window: named portfolios of positions, one shown at a time as a list with a
// totals row, a tab strip below it to switch portfolios and add new ones ("+"). The shown
// portfolio's positions are valued at live prices; every change is written at once (index and
// portfolio file, each replaced atomically), and what the disk refuses is kept and written once
// it takes it. It fills the frame's "Portolios" tool window and
// hears quotes as a market listener of the core. UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "core/app/marketlistener.h"
#include "windows/quotes/portfoliostore.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kh {

class CAppCore;
class CSymbol;
class IWindowHost;

struct CPortfolio {
    sPortfolioHeader header;
    std::vector<CPortfolioRecord> positions;  // only while shown
    std::vector<CSymbol*> attached;           // per position, null until its information came
    float cash = 0;
    QString fileName;
    bool unsaved = false;  // the disk refused its file: its positions stay here until it takes them
};

// Dialog 373 "Portfolio: Add/Modify Position" over a copy of a position.
class CAddPositionDlg : public QDialog {
    Q_OBJECT
public:
    // `decimals` of the entry price (4 while no symbol is attached); `zone` of the entry time.
    CAddPositionDlg(CPortfolioRecord& record, int decimals, const LocalTimeZone& zone,
                    std::function<bool(QString&, QWidget*)> selectSymbol, QWidget* parent = nullptr);
    void accept() override;

private:
    CPortfolioRecord& m_record;
    LocalTimeZone m_zone;
    QLineEdit* m_symbol;
    QDateTimeEdit* m_time;
    QComboBox* m_action;
    QLineEdit* m_price;
    QLineEdit* m_volume;
    QLineEdit* m_commission;
};

class CPortfoliosView : public QWidget, private IMarketListener {
    Q_OBJECT
public:
    enum : uint32_t {
        kOpenChart = 32899,
        kAddPosition = 32902,
        kModifyPosition = 32903,
        kDeletePosition = 32904,
        kAddPortfolio = 32905,
        kDeletePortfolio = 32907,
    };
    // The dialog of a position, replaceable by tests; true on OK.
    using PositionDialog = std::function<bool(CPortfolioRecord& record, int decimals, QWidget* parent)>;

    CPortfoliosView(IWindowHost& host, QWidget* parent = nullptr);
    ~CPortfoliosView() override;

    void OnCommand(uint32_t command);
    // The main frame's calls; 1 when a position of the shown portfolio took the price.
    int OnQuote(const QString& name, float first, float second);
    int OnTrade(const QString& name, float price);
    void UpdateSymbol(CSymbol* symbol);

    void SetPositionDialog(PositionDialog dialog) { m_dialog = std::move(dialog); }
    QTreeWidget* List() const { return m_list; }
    QTabBar* Tabs() const { return m_tabs; }
    const std::vector<std::unique_ptr<CPortfolio>>& Portfolios() const { return m_portfolios; }
    int Shown() const { return m_shown; }
    void Show(int index);
    // Damage or a failed write, as the user was told (tests read it).
    const QStringList& Reports() const { return m_reports; }
    // What the disk refused is written, when it takes it now (every kRetryMs while anything
    // waits, and when the window goes).
    static constexpr int kRetryMs = 15000;
    void WriteUnsaved();

private:
    void OnSymbolQuote(CSymbol& symbol, const sQuoteRecord& quote, bool newBar) override;
    void OnSymbolTrade(CSymbol& symbol, const sTradeRecord& trade, bool lastOfBatch, bool newBar) override;
    void OnSymbolInformed(CSymbol& symbol) override;

    CPortfolio* ShownPortfolio() const;
    int SelectedPosition() const;
    void AddPortfolio();
    void DeletePortfolio();
    void EditPosition(int index);
    void DeletePosition(int index);
    // The positions' symbols whose information has come already.
    std::vector<CSymbol*> LoadPositions(CPortfolio& p);
    void ReleasePositions(CPortfolio& p);
    void SavePortfolio(CPortfolio& p);
    void SaveIndex();
    void RetryWhileUnsaved();
    void Report(const QString& text);
    void FillList();
    void SetPositionCells(QTreeWidgetItem* item, int index, bool entryPrice);
    // The decimals of a position's prices: its attached symbol's, else those the stored
    // catalogue gave its live symbol, else 4.
    int PriceDecimals(int index) const;
    void SetTotalsCells();
    int Valued(const QString& name, const std::function<void(CPortfolioRecord&)>& value);
    void ContextMenu(const QPoint& at);

    IWindowHost& m_host;
    QTreeWidget* m_list;
    QTabBar* m_tabs;
    std::vector<std::unique_ptr<CPortfolio>> m_portfolios;
    int m_shown = -1;
    PositionDialog m_dialog;
    QStringList m_reports;
    bool m_switching = false;
    bool m_indexUnsaved = false;
    QTimer m_retry;
};

} // namespace kh
