#pragma once
// What the main frame feeds besides its charts: the news windows' listener, the keyboard LCD,
// the MetaStock export, the visual tip over the page tabs, the tour window's client and the
// portfolios (both built when their tool windows first show). Made once the pages are read, let
// go before the core (it listens to it). UI thread.

#include <cstdint>
#include <memory>
#include <set>

#include <QObject>
#include <QPointer>

#include "core/app/marketlistener.h"
#include "platform/filetime.h"
#include "windows/quotes/portfolios.h"

namespace kh {

class CLcdKeyboard;
class CMsManager;
class CNewsWindows;
class CTourFrame;
class CVisualTipFrame;
class IChartShell;
class IPageCommands;

class CFrameOutputs : public QObject, private IMarketListener {
    Q_OBJECT
public:
    CFrameOutputs(IChartShell& frame, IPageCommands& pages);
    ~CFrameOutputs() override;

    // The 500 ms tick: the LCD draws; the MetaStock export runs once a minute, and in "each
    // quote" mode for the symbols quotes changed since the last tick.
    void OnTimer(FILETIME now);
    // The settings were read or changed: the export's settings and the LCD's lines.
    void ApplySettings();
    // The program runs in a new version for the first time.
    void ShowNewVersionDescription();
    // Exports every chart of the active page, or those of the symbols given.
    void ExportCharts(const std::set<QString>* symbols = nullptr);

    CMsManager& MetaStock() { return *m_ms; }
    CVisualTipFrame& VisualTip() { return *m_tip; }
    // The guide's and the portfolios' views, built now when their windows have not shown yet.
    CTourFrame* Tour();
    CPortfoliosView* Portfolios();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OnSymbolQuote(CSymbol& symbol, const sQuoteRecord&, bool) override;
    void OnSymbolTrade(CSymbol& symbol, const sTradeRecord&, bool, bool) override;
    void OnSymbolInformed(CSymbol& symbol) override;
    void OnPrice(CSymbol& symbol);
    void HoverTab(int tab);

    IChartShell& m_frame;
    IPageCommands& m_pages;
    std::unique_ptr<CNewsWindows> m_news;
    std::unique_ptr<CLcdKeyboard> m_lcd;
    std::unique_ptr<CMsManager> m_ms;
    CVisualTipFrame* m_tip = nullptr;
    CTourFrame* m_tour = nullptr;
    QPointer<CPortfoliosView> m_portfolios;
    bool m_newVersionShown = false;
    QString m_toldFolder;  // the last MetaStock folder setting told as refused
};

} // namespace kh
