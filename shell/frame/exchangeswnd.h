#pragma once
// The "Exchanges and Symbols" tool window: the catalogue as a tree (exchanges, symbol groups,
// symbols) with a search box that finds a symbol by code, description, ISIN or WKN; symbol
// icons that follow subscription and session; tooltips; opening a chart and dragging a symbol
// onto a chart or a rates window. Also the small "Drag Symbol to Chart" dialog a chart shows on
// a drop.

#include <array>
#include <cstdint>
#include <functional>

#include <QDialog>
#include <QIcon>
#include <QTreeWidget>
#include <QWidget>

#include "platform/filetime.h"

class QComboBox;
class QRadioButton;
class QTimer;

namespace kh {

class CExchangeBank;
class CFinancialObject;
class CSymbolInfoBank;

// What the view needs of the shell.
struct sExchangesShell {
    std::function<void(const QString& symbol)> openChartDialog;
    // Whether the window under a screen point takes a dropped symbol (a chart or a rates window).
    std::function<bool(const QPoint& screen)> isDropTarget;
    std::function<void(const QPoint& screen, const QString& symbol)> dropSymbolAt;
};

class CExchangesTree;

class CExchangesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxExchanges = 200;
    static constexpr int kTreeId = 1389;
    static constexpr int kSearchId = 1423;
    enum Image { ImgExchange = 0, ImgOpen = 2, ImgClosed = 3, ImgUnsubOpen = 4, ImgUnsubClosed = 5, ImgGroup = 6 };
    static constexpr int kObjectRole = Qt::UserRole + 1;
    static constexpr int kImageRole = Qt::UserRole + 2;

    CExchangesView(CExchangeBank& exchanges, CSymbolInfoBank& symbols, sExchangesShell shell,
                   QWidget* parent = nullptr);
    ~CExchangesView() override;

    // Rebuilds the tree from the banks.
    void FillTree();
    // Refreshes the icons of the visible symbols for the time `utc`.
    void RefreshIcons(FILETIME utc);
    QString InfoTip(const QTreeWidgetItem* item) const;
    // The search box's text changed; returns the entries listed.
    QStringList OnSearchEditChange(const QString& text);
    // An entry of the drop-down was chosen.
    void OnSearchSelChange(const QString& entry);
    void OpenChart(QTreeWidgetItem* item);
    // A symbol dragged out of the tree, from a press on its node while the left button is held:
    // the cursor says whether the window under the pointer takes it, the release hands the
    // symbol and the point to the shell. Escape, a press of another button, the window hidden or
    // the program losing the focus end it with nothing dropped. However it ends, the cursor is
    // the program's own again and no input is held. False when the item is no symbol.
    bool BeginDrag(QTreeWidgetItem* item);
    bool IsDragging() const { return m_dragging; }
    QString DragSymbol() const { return m_dragSymbol; }

    QTreeWidget* Tree() const;
    QComboBox* Search() const { return m_search; }
    int SymbolCount() const { return m_symbolCount; }
    static CFinancialObject* ObjectOf(const QTreeWidgetItem* item);
    // The pictures of bitmap 272 by index.
    static QIcon TreeImage(int index);

Q_SIGNALS:
    void CaptionChanged(const QString& caption);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // While a drag runs it watches the whole program's input.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void DragMove(const QPoint& screen);
    void DragRelease(const QPoint& screen);
    void EndDrag();

    struct Slot {
        QTreeWidgetItem* item = nullptr;
        QString text;
    };

    CExchangeBank& m_exchanges;
    CSymbolInfoBank& m_symbols;
    sExchangesShell m_shell;
    CExchangesTree* m_tree;
    QComboBox* m_search;
    QTimer* m_timer;
    std::array<Slot, kMaxExchanges> m_slots;
    int m_symbolCount = 0;
    QString m_dragSymbol;
    bool m_dragging = false;
    bool m_overTarget = false;
};

// What fills the "Symbols & Exchanges" tool window (null: a window of its own): the view, whose
// caption is the window's title.
class CExchangesFrame : public QWidget {
    Q_OBJECT
public:
    CExchangesFrame(CExchangeBank& exchanges, CSymbolInfoBank& symbols, sExchangesShell shell,
                    QWidget* toolWindow = nullptr);
    CExchangesView* View() const { return m_view; }

private:
    CExchangesView* m_view;
};

// Dialog 366: change the chart's symbol or overlay the dropped one.
class CDragToChartDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDragToChartDlg(QWidget* centreOn);
    // After OK: 1 = overlay, 0 = change the symbol.
    uint32_t Overlay() const { return m_overlay; }

    void accept() override;

private:
    QRadioButton* m_change;
    QRadioButton* m_overlayButton;
    uint32_t m_overlay = 0;
};

} // namespace kh
