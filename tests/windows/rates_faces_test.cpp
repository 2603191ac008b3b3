// The rates window with the faces the program puts in place of the Windows faces it names, set
// up before any font is made: a process of its own, so that no font made before them is reused.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>

#include "shell/appsetup.h"
#include "tests/windows/rates_fixtures.h"
#include "windows/rates/rateslist.h"

using namespace kh;
using namespace kh::test;

namespace {

// Where a cell of column 0 shows other pixels in a column of `width` than in a wide one: the
// text the narrow cell draws is cut there: the symbols cut, none when every one shows whole.
std::string CutSymbols(CRatesView& v, int width)
{
    CRatesListView& list = v.List();
    const int x0 = list.header()->sectionViewportPosition(kRcSymbol);
    v.SetColumnWidth(kRcSymbol, uint32_t(width));
    QApplication::processEvents();
    const QImage narrow = list.viewport()->grab().toImage();
    v.SetColumnWidth(kRcSymbol, 400);
    QApplication::processEvents();
    const QImage wide = list.viewport()->grab().toImage();
    v.SetColumnWidth(kRcSymbol, uint32_t(width));
    QStringList cut;
    for (int row = 0; row < v.RowCount(); ++row) {
        const QRect r = list.visualItemRect(list.ItemOfRow(row));
        // Short of the cell's grid lines on its right and bottom.
        for (int y = r.top(); y < r.bottom(); ++y) {
            int x = x0;
            while (x < x0 + width - 1 && narrow.pixel(x, y) == wide.pixel(x, y))
                ++x;
            if (x < x0 + width - 1) {
                cut << v.RowName(row);
                break;
            }
        }
    }
    return cut.join(QStringLiteral(", ")).toStdString();
}

} // namespace

// A new window, and each column layout of its settings, shows the usual six- and seven-letter
// symbols whole at the list's default font, whichever face stands in for "Segoe UI". What a
// record holds comes back as it was: the initial widths of the column table, and a width set by
// the user even when it cuts a symbol.
TEST(RatesFaces, UsualSymbolsShowWholeInTheSymbolColumnAtTheDefaultFont)
{
    UseStandInFaces();
    TempEnv env;
    TickerRequests requests;
    CoreOnFolder core{env.DataHome() + "/KavelHalvora", &requests};
    RatesHost host{core.core.Tickers(), core.host.DataFolder()};
    CRatesView v(host);
    v.resize(1200, 400);
    for (const char* symbol : {"EURUSD", "USDJPY", "GBPUSD", "XAUUSD", "USDCHF", "NZDUSD", "BTCUSD", "ETHUSDT", "BTCUSDT"})
        v.AddRow(QString::fromLatin1(symbol), 0);
    v.show();
    QApplication::processEvents();

    EXPECT_EQ(CutSymbols(v, v.ColumnWidth(kRcSymbol)), "") << "a new window, " << v.ColumnWidth(kRcSymbol) << " px";
    for (uint32_t layout = 1; layout <= 7; ++layout) {
        sRatesSettings s = v.Settings();
        s.layout = layout;
        v.ApplySettings(s);
        EXPECT_EQ(CutSymbols(v, v.ColumnWidth(kRcSymbol)), "") << "layout " << layout;
    }

    sRatesRecord record = v.MakeRecord();
    EXPECT_EQ(record.initialWidths[kRcSymbol], 80);
    EXPECT_EQ(record.widths[kRcSymbol], uint32_t(v.ColumnWidth(kRcSymbol)));
    record.widths[kRcSymbol] = 50;
    CRatesView restored(host);
    restored.ApplyRecord(record);
    EXPECT_EQ(restored.ColumnWidth(kRcSymbol), 50);
    EXPECT_EQ(restored.MakeRecord().initialWidths[kRcSymbol], 80);
}
