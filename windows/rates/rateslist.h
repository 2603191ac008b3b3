#pragma once
// The list of a rates window: one row item per symbol under its group's header item, 25 columns
// whose cells it colours itself (stripes, colored rows, price flashes, "% change" colours), two
// drawn columns (the session's minute line and the bid/offer size bars) and, while charts are
// linked to the window, a frame around its item area. It reads each row's ticker through the
// view that owns it.

#include <cstdint>
#include <functional>

#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "chart/model/gdi.h"

namespace kh {

class CTickerProxy;

// Rows and flags the list reads of its view.
class IRatesRowSource {
public:
    // The proxy of row `row`; null when there is none.
    virtual const CTickerProxy* RowProxy(int row) const = 0;
    virtual bool ColoredRows() const = 0;

protected:
    ~IRatesRowSource() = default;
};

// Column numbers of the drawn and coloured cells.
enum eRatesColumn : int {
    kRcSymbol = 0,
    kRcBid = 1,
    kRcAsk = 2,
    kRcLast = 3,
    kRcVolume = 4,
    kRcTime = 5,
    kRcHigh = 6,
    kRcLow = 7,
    kRcChangePercent = 8,
    kRcHighEx = 10,
    kRcLowEx = 11,
    kRcDescription = 22,
    kRcChart = 23,
    kRcBidOffer = 24,
};

// Item data: the row index of a row item (-1 on a group header), the group id of a header.
inline constexpr int kRatesRowRole = Qt::UserRole + 1;
inline constexpr int kRatesGroupRole = Qt::UserRole + 2;
// Item data of column 0 of a row item: its image (0 up, 1 down, 2 neutral, 3 grey bars).
inline constexpr int kRatesImageRole = Qt::UserRole + 3;

struct sRatesListColours {
    COLORREF up = MakeColorRef(0, 0, 240);
    COLORREF unchanged = MakeColorRef(0, 200, 0);
    COLORREF down = MakeColorRef(240, 0, 0);
    COLORREF text = MakeColorRef(0, 0, 0);
    COLORREF changedText = MakeColorRef(255, 255, 255);
    COLORREF stripe1 = MakeColorRef(220, 220, 220);  // items 0, 2, 4, ...
    COLORREF stripe2 = MakeColorRef(255, 255, 255);  // items 1, 3, 5, ...
};

struct sCellLook {
    COLORREF background = 0;
    COLORREF text = 0;
};

class CRatesListView : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kListId = 1005;

    explicit CRatesListView(QWidget* parent = nullptr);
    ~CRatesListView() override;

    // The colours it draws with; the view copies its settings in.
    sRatesListColours colours;
    void SetLinkedColor(COLORREF c);
    void SetLinked(bool on);
    bool Linked() const { return m_linked; }
    void SetSource(const IRatesRowSource* source) { m_source = source; }
    const CTickerProxy* ProxyOfRow(int row) const { return m_source ? m_source->RowProxy(row) : nullptr; }

    // How cell (row, column) is coloured now.
    sCellLook CellLook(int row, int column) const;
    // The item of a row index, and the row index of an item (-1: a group header or none).
    QTreeWidgetItem* ItemOfRow(int row) const;
    static int RowOf(const QTreeWidgetItem* item);
    using QTreeWidget::indexFromItem;
    using QTreeWidget::itemFromIndex;

    // The pictures of the two drawn columns, into a cell of the list's painter: the session's
    // minute values (minute(i) for i below the session minute) with the previous close, and the
    // bid and ask size bars.
    struct sChartCell {
        int32_t sessionLength = 0;
        int32_t sessionMinute = 0;
        std::function<double(int32_t)> minute;
        double prevClose = 0;
    };
    static sChartCell ChartCellOf(const CTickerProxy& proxy);
    static void DrawChartCell(Gdi& dc, const GdiRect& cell, const sChartCell& chart, COLORREF background);
    static void DrawBidOfferCell(Gdi& dc, const GdiRect& cell, uint32_t bidSize, uint32_t askSize, COLORREF background);
    // Whether the chart cell draws its picture in a cell of that width.
    static bool ChartCellDrawn(const sChartCell& chart, int width);

    // The glyphs of the item images: 0 up, 1 down, 2 neutral, 3 grey bars.
    static const QPixmap& Glyph(int image);
    // The width a symbol cell takes to show seven capitals of `font`'s average width whole
    // beside its glyph.
    static int SymbolCellWidth(const QFont& font);

protected:
    void paintEvent(QPaintEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    const IRatesRowSource* m_source = nullptr;
    COLORREF m_linkedColour = MakeColorRef(220, 0, 0);
    bool m_linked = false;
};

} // namespace kh
