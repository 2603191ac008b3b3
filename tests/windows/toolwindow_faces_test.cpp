// Texts of the time and sales list and the objects manager with the faces the program puts in
// place of the Windows faces it names, set up before any font is made: a process of its own, so
// that no font made before them is reused.

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QTreeView>
#include <QTreeWidget>

#include "chart/view/chartview.h"
#include "shell/appsetup.h"
#include "shell/chartsettings/objectsmanager.h"
#include "tests/support/null_chart_view_host.h"
#include "tests/support/temp_env.h"
#include "tests/support/window_host.h"
#include "windows/quotes/timesales.h"

using namespace kh;
using namespace kh::test;

namespace {

constexpr int kWide = 400;

// Whether `surface` shows the left-aligned text of `cell` whole: as it draws it once `widen` made
// the cell's column wide (not elided), and with the wide column's text ending short of the narrow
// cell's edge (not clipped). A cell's last two pixel columns are its edge; the one after its left
// edge shows its background.
bool ShowsWhole(QWidget& surface, const QRect& cell, const std::function<void(bool wide)>& widen)
{
    QApplication::processEvents();
    const QImage narrow = surface.grab().toImage();
    widen(true);
    QApplication::processEvents();
    const QImage wide = surface.grab().toImage();
    widen(false);
    QApplication::processEvents();
    const int edge = cell.right() - 1;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x < edge; ++x)
            if (narrow.pixel(x, y) != wide.pixel(x, y))
                return false;
        const QRgb background = wide.pixel(cell.left() + 1, y);
        for (int x = edge; x < wide.width() && x < cell.left() + kWide - 2; ++x)
            if (wide.pixel(x, y) != background)
                return false;
    }
    return true;
}

} // namespace

// A new window's "Last" column shows a quote's bid and ask of the usual symbols whole, and a
// trade's price, with the Volume column still beside it. A width a page holds comes back as it was, even when it cuts them.
TEST(ToolWindowFaces, BidAndAskShowWholeInTheLastColumnOfANewTimeAndSalesWindow)
{
    UseStandInFaces();
    TempEnv env;
    TestWindowHost host(nullptr, env.DataHome());
    host.mdi.resize(800, 600);
    host.mdi.show();
    CTSalesFrame* frame = OpenTimeSales(host);
    ASSERT_NE(frame, nullptr);
    CTSalesView& view = frame->View();
    QTreeView* list = view.List();
    // EURUSD, USDJPY, USDRUB, XAUUSD, BTCUSD and VTBR quotes, then a trade.
    const char* prices[] = {"1.08512 / 1.08514", "151.234 / 151.236", "92.5012 / 92.5062", "2350.15 / 2350.45",
                            "65012.50 / 65017.50", "0.02451 / 0.02452", "65014.75"};
    for (const char* price : prices)
        view.Rows().Add({36000, QString::fromLatin1(price), 1, 0}, 100);
    view.Rows().Show(100);

    const int width = list->columnWidth(1);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex cell = list->model()->index(row, 1);
        EXPECT_TRUE(ShowsWhole(*list->viewport(), list->visualRect(cell),
                               [&](bool wide) { list->setColumnWidth(1, wide ? kWide : width); }))
            << cell.data().toString().toStdString() << " in " << width << " px";
    }

    // The window is as much wider as its Last column: Time, Last and Volume all show.
    QApplication::processEvents();
    EXPECT_LE(list->header()->length(), list->viewport()->width());

    list->setColumnWidth(1, 70);
    QBuffer record;
    record.open(QIODevice::WriteOnly);
    ASSERT_TRUE(frame->WriteState(record));
    record.close();
    record.open(QIODevice::ReadOnly);
    CTSalesFrame restored(host);
    ASSERT_TRUE(restored.ReadState(record, 93));
    EXPECT_EQ(restored.View().List()->columnWidth(1), 70);
}

// The objects manager's "Color" header reads whole; its column holds the 20-pixel swatch.
TEST(ToolWindowFaces, ColourHeaderOfTheObjectsManagerReadsWhole)
{
    UseStandInFaces();
    SeriesFreeChartViewHost chartHost;
    struct Commands : IObjectsManagerCommands {
        void AddStudy() override {}
        void ObjectProperties(CChartObjectView*) override {}
        void DeleteObject(CChartObjectView*) override {}
        void RemoveRemovableObjects() override {}
    } commands;
    CChartView chart(chartHost);
    CShowHideIndicatorsDlg dlg(chart, commands, false);
    dlg.show();
    QHeaderView* header = dlg.List()->header();
    const int column = CShowHideIndicatorsDlg::kColColour;
    const int width = header->sectionSize(column);
    EXPECT_GE(width, 20);
    EXPECT_TRUE(ShowsWhole(*header, QRect(header->sectionViewportPosition(column), 0, width, header->height()),
                           [&](bool wide) { header->resizeSection(column, wide ? kWide : width); }))
        << header->model()->headerData(column, Qt::Horizontal).toString().toStdString() << " in " << width << " px";
}
