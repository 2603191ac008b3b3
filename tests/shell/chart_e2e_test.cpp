// A chart opened from the main frame against the local quote server: it fills from the
// downloaded bars, its last bar moves with live quotes, and a picture of the window is kept
// beside the test's output ("KH_SCREENSHOT_DIR", else the working folder).

#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"

#include "chart/model/basedata.h"
#include "chart/model/indicator.h"
#include "core/kit/helpers.h"
#include "indicators/volume/volumeprofile.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "platform/record.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartview.h"
#include "shell/chartsettings/datasettings.h"
#include "shell/chartwindows.h"
#include "shell/frame/commandrouter.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

using namespace kh;
using namespace kh::test;

namespace {

struct LastBar {
    int count = 0;
    FILETIME time = 0;
    float close = 0;
    friend bool operator==(const LastBar&, const LastBar&) = default;
};

LastBar LastOf(CBaseData& s)
{
    std::lock_guard lock(s.BufferLock());
    LastBar b;
    b.count = s.GetBarCount();
    if (b.count > 0) {
        b.time = s.GetTimes()[size_t(b.count - 1)];
        b.close = s.GetSeries(3)[b.count - 1];
    }
    return b;
}

// Saves a picture of the window beside the test's output and names it on stdout; its path.
QString KeepPicture(QWidget& window, const QString& file)
{
    const QString dir = qEnvironmentVariableIsSet("KH_SCREENSHOT_DIR") ? qEnvironmentVariable("KH_SCREENSHOT_DIR")
                                                                        : QDir::currentPath();
    const QString path = dir + u'/' + file;
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    std::printf("screenshot: %s\n", qPrintable(path));
    return path;
}

// Answers the popups and modal windows that open while the test waits in one: each step is
// offered the open popup and modal window and says whether it dealt with it (false: not yet
// there, try again).
class CModalSteps {
public:
    using Step = std::function<bool(QWidget* top)>;
    explicit CModalSteps(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_steps.empty())
                return;
            for (QWidget* top : {QApplication::activePopupWidget(), QApplication::activeModalWidget()})
                if (top && m_steps.front()(top)) {
                    m_steps.pop_front();
                    return;
                }
        });
        m_timer.start(20);
    }
    bool Done() const { return m_steps.empty(); }

private:
    std::deque<Step> m_steps;
    QTimer m_timer;
};

// The main series' sheet: types `renko` as the Renko brick on the parameters page and presses OK.
CModalSteps::Step SetRenkoAndOk(int renko, int* pageSeen)
{
    return [renko, pageSeen](QWidget* top) {
        auto* sheet = qobject_cast<CDataSettingsSheet*>(top);
        if (!sheet)
            return false;
        *pageSeen = sheet->CurrentPage();
        sheet->Tabs()->setCurrentWidget(sheet->Parameters());
        auto* edit = sheet->Parameters()->findChild<QLineEdit*>(QStringLiteral("1189"));
        if (edit)
            edit->setText(QString::number(renko));
        if (auto* ok = sheet->findChild<QAbstractButton*>(QStringLiteral("1")))
            ok->click();
        return true;
    };
}

} // namespace

// A main frame logged in to a local quote server, shown.
struct ChartEndToEnd : ::testing::Test {
    TempEnv env;
    ChildProcess server;
    std::unique_ptr<CMainFrame> owned;
    QString folder;

    void Start(const QStringList& serverArgs = {})
    {
        ASSERT_NO_FATAL_FAILURE(ServeProfile(server, QStringLiteral("Charts"), folder, serverArgs));
        owned = std::make_unique<CMainFrame>(QStringLiteral("Charts"));
        ASSERT_NO_FATAL_FAILURE(ShowConnected(*owned));
    }
    // A maximised chart filled from the server and painted in full.
    CChartView* OpenFilledChart(const QString& symbol)
    {
        CChartView* view = owned->OpenChart(symbol, 1);
        if (!view)
            return nullptr;
        view->parentWidget()->showMaximized();
        return ShowsWholeHistory(*view) ? view : nullptr;
    }
};

TEST_F(ChartEndToEnd, AChartShowsDownloadedBarsAndMovesWithQuotes)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CMainFrame& frame = *owned;

    CChartView* view = frame.OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_NE(view, nullptr);
    view->parentWidget()->showMaximized();
    auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(view->Title().left(14), QStringLiteral("EURUSD, 1 min "));

    ASSERT_TRUE(WaitFor([&] { return LastOf(*series).count > 100; }, 20000)) << "downloaded bars";
    const LastBar first = LastOf(*series);
    ASSERT_TRUE(WaitFor([&] { return !(LastOf(*series) == first); }, 30000)) << "a live quote moves the last bar";

    // Painted in full from the series' bars.
    ASSERT_TRUE(WaitFor([&] {
        view->repaint();
        return view->LastPaintWasFull() && view->GetVisibleBarCount() > 50;
    }));
    EXPECT_EQ(view->GetLastBarTime(), LastOf(*series).time);

    RecordProperty("screenshot", KeepPicture(frame, QStringLiteral("chart_e2e.png")).toStdString());

    frame.close();
}

// A market that is closed sends no prices: a new chart still builds its bars with its symbol's
// decimals once the symbol's record has come, and its scale shows them.
TEST_F(ChartEndToEnd, ANewChartTakesItsSymbolsDecimalsWithoutALivePrice)
{
    ASSERT_NO_FATAL_FAILURE(Start({QStringLiteral("--rate"), QStringLiteral("0")}));
    CChartView* view = owned->OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_NE(view, nullptr);
    auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
    ASSERT_NE(series, nullptr);
    CChartObjectView* sv = view->GetObjectViewAt(0);
    ASSERT_TRUE(sv && sv->GetScale());
    EXPECT_TRUE(WaitFor([&] { return LastOf(*series).count > 100 && series->GetDigits() == 5; }, 20000))
        << "digits " << series->GetDigits() << ", bars " << LastOf(*series).count;
    EXPECT_TRUE(WaitFor([&] { return sv->GetScale()->GetDigits() == 5; })) << sv->GetScale()->GetDigits();
    {
        std::lock_guard lock(series->BufferLock());
        const float* close = series->GetSeries(3);
        int fractional = 0;
        for (int i = 0; i < series->GetBarCount(); ++i) {
            EXPECT_EQ(close[i], RoundToDecimals(close[i], 5)) << "bar " << i;
            fractional += close[i] != std::round(close[i]);
        }
        EXPECT_GT(fractional, 0) << "the prices are not rounded to whole numbers";
    }
    view->repaint();
    KeepPicture(*owned, QStringLiteral("decimals_e2e.png"));
    owned->close();
}

// The user types a symbol and period into the chart's corner box, zooms and scrolls with the
// window's commands, and saves the chart as a picture.
TEST_F(ChartEndToEnd, TypingZoomingAndThePicture)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CChartView* view = OpenFilledChart(QStringLiteral("EURUSD"));
    ASSERT_NE(view, nullptr);

    QLineEdit* box = view->SymbolEdit();
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("gbpusd,5"));
    EXPECT_EQ(box->text(), QStringLiteral("GBPUSD,5")) << "typed in upper case";
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return view->Title().startsWith(QStringLiteral("GBPUSD, 5 min")); }, 20000))
        << view->Title().toStdString();
    EXPECT_TRUE(box->text().isEmpty());
    auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
    ASSERT_NE(series, nullptr);
    ASSERT_TRUE(WaitFor([&] { return LastOf(*series).count > 100; }, 20000)) << "the new symbol's bars";

    // Zoom and scroll reach the active chart through the window's commands.
    CCommandRouter& router = owned->Ui().Router();
    view->repaint();
    const double width = view->Axis().PixelsPerMinute() * view->Axis().Period();
    EXPECT_EQ(router.Dispatch(32882), CCommandRouter::Route::ActiveChild);
    EXPECT_GT(view->Axis().BarWidth(), width);
    const int offset = view->GetScrollOffset();
    EXPECT_EQ(router.Dispatch(32847), CCommandRouter::Route::ActiveChild);
    EXPECT_EQ(view->GetScrollOffset(), offset + 1);

    // The picture: the chart's size, and the plot as the window shows it.
    view->repaint();
    const QImage screen = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString path = folder + QStringLiteral("picture.png");
    ASSERT_TRUE(view->Commands().SavePicture(path));
    const QImage saved(path, "PNG");
    ASSERT_EQ(saved.size(), view->size());
    int differ = 0;
    for (int y = 60; y < saved.height() - 80; y += 37)
        for (int x = 40; x < saved.width() - 120; x += 41)
            differ += saved.pixel(x, y) != screen.pixel(x, y);
    EXPECT_EQ(differ, 0);
    owned->close();
}

// The main series' "Data Settings" sheet opens from the chart, by a double click on the bars
// and by the object menu's "Object's Properties...", and what it applies reaches the series.
TEST_F(ChartEndToEnd, TheMainSeriesSheetOpensFromTheChart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CChartView* view = OpenFilledChart(QStringLiteral("EURUSD"));
    ASSERT_NE(view, nullptr);
    auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
    ASSERT_NE(series, nullptr);
    CChartObjectView* sv = view->GetObjectViewAt(0);
    ASSERT_TRUE(sv && sv->GetObject() == series);

    // A point on the bars: the close of a bar in the middle of the plot, as painted last.
    QPoint onBars(-1, -1);
    auto findBars = [&] {
    onBars = QPoint(-1, -1);
    view->repaint();
    for (int bar = view->GetVisibleBarCount() / 2; bar > 0 && onBars.x() < 0; --bar) {
        const FILETIME t = view->GetVisibleBarTime(bar);
        std::lock_guard lock(series->BufferLock());
        const auto times = series->GetTimes();
        const auto it = std::find(times.begin(), times.begin() + series->GetBarCount(), t);
        if (it == times.begin() + series->GetBarCount())
            continue;
        const QPoint p(int(view->TimeToBarCentreX(t, 0)), sv->PriceToY(series->GetSeries(3)[it - times.begin()]));
        if (sv->HitTest(p.x(), p.y()))
            onBars = p;
    }
    };
    findBars();
    ASSERT_GE(onBars.x(), 0) << "a bar the mouse can hit";

    int page = -1;
    {
        CModalSteps steps({SetRenkoAndOk(25, &page)});
        view->MouseController().Select(nullptr);
        QTest::mouseDClick(view, Qt::LeftButton, {}, onBars);
        ASSERT_TRUE(WaitFor([&] { return steps.Done(); }, 10000)) << "the double click opened no sheet";
    }
    EXPECT_EQ(page, kDataPageParameters);
    EXPECT_EQ(series->Param().renkoBrick, 25);

    {
        CModalSteps steps({[](QWidget* top) {
                               auto* menu = qobject_cast<QMenu*>(top);
                               if (!menu)
                                   return false;
                               for (QAction* a : menu->actions())
                                   if (a->data().toUInt() == 32815) {
                                       menu->setActiveAction(a);
                                       // Outside this step: the entry's sheet runs its own loop.
                                       QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
                                       return true;
                                   }
                               ADD_FAILURE() << "no properties entry in " << menu->objectName().toStdString();
                               menu->close();
                               return true;
                           },
                           SetRenkoAndOk(31, &page)});
        view->MouseController().Select(nullptr);
        findBars();
        ASSERT_GE(onBars.x(), 0);
        QTest::mousePress(view, Qt::RightButton, {}, onBars);
        QTest::mouseRelease(view, Qt::RightButton, {}, onBars);
        ASSERT_TRUE(WaitFor([&] { return steps.Done(); }, 10000)) << "the object menu opened no sheet";
    }
    EXPECT_EQ(series->Param().renkoBrick, 31);
    owned->close();
}

namespace {

// The first view of a kind on the chart; null when there is none.
CChartObjectView* ViewOfKind(CChartView& view, uint32_t kind)
{
    for (int i = 0; i < view.GetObjectViewCount(); ++i)
        if (CChartObjectView* ov = view.GetObjectViewAt(i); ov && ov->GetObject()->GetTypeId() == kind)
            return ov;
    return nullptr;
}

float LastValue(CChartObject& o)
{
    std::lock_guard lock(o.BufferLock());
    const int n = o.GetBarCount();
    return n > 0 && o.GetSeries(0) ? o.GetSeries(0)[n - 1] : 0.0f;
}

// A modal window with an OK button ("1") is closed with it; `title` collects the window titles.
CModalSteps::Step PressOk(QStringList* titles)
{
    return [titles](QWidget* top) {
        auto* ok = top->findChild<QAbstractButton*>(QStringLiteral("1"));
        if (!ok)
            return false;
        titles->append(top->windowTitle());
        ok->click();
        return true;
    };
}

} // namespace

// A Moving Average added to a live chart: calculated through the pool, moving with quotes,
// drawn, hit and selected by a click, its sheet on a double click, and back after the page is
// left and opened again and through a template.
TEST_F(ChartEndToEnd, AMovingAverageLivesOnAChart)
{
    constexpr uint32_t kMoving = 2;
    ASSERT_NO_FATAL_FAILURE(Start());
    CMainFrame& frame = *owned;
    CChartView* view = OpenFilledChart(QStringLiteral("EURUSD"));
    ASSERT_NE(view, nullptr);

    QStringList sheets;
    {
        CModalSteps answer({PressOk(&sheets)});
        view->Commands().AddIndicatorById(kMoving);
    }
    CChartObjectView* ma = ViewOfKind(*view, kMoving);
    ASSERT_NE(ma, nullptr);
    EXPECT_EQ(ma->GetPane(), view->GetObjectViewAt(0)->GetPane()) << "an overlay shares the series' pane";
    CChartObject& object = *ma->GetObject();
    EXPECT_EQ(object.GetLabel(), QStringLiteral("S: 21"));
    EXPECT_EQ(static_cast<CIndicator&>(object).GetSourceSeries(0), 3) << "the close";
    ASSERT_TRUE(WaitFor([&] { return LastValue(object) != 0; }, 20000)) << "calculated by the pool";
    const float before = LastValue(object);
    ASSERT_TRUE(WaitFor([&] { return LastValue(object) != before; }, 30000)) << "a live quote moves it";

    // Drawn and hit: a click on the line at a visible bar selects it.
    ASSERT_TRUE(WaitFor([&] {
        view->repaint();
        return view->LastPaintWasFull();
    }));
    CIndicator& ind = static_cast<CIndicator&>(object);
    CChartObject& series = *view->GetObjectViewAt(0)->GetObject();
    int bar = -1;
    QPoint at;
    {
        // A bar where the line runs clear of the bar's own high-low span: a click on a bar too
        // hits the series, and the chart then asks which object is meant.
        std::lock_guard lock(object.BufferLock());
        const float* high = series.GetSeries(1);
        const float* low = series.GetSeries(2);
        for (int i = ind.LastVisible() - 1; i > ind.FirstVisible() && bar < 0; --i) {
            const int y = ma->PriceToY(object.GetSeries(0)[i]);
            if (y < ma->PriceToY(high[i]) - 10 || y > ma->PriceToY(low[i]) + 10)
                bar = i;
        }
        ASSERT_GE(bar, 0) << "the line never leaves the bars";
        at = QPoint(int(ma->TimeToX(ind.GetTimes()[size_t(bar)], ind.GetPeriod())),
                    ma->PriceToY(object.GetSeries(0)[bar]));
    }
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    EXPECT_EQ(view->MouseController().Selected(), ma) << "clicked at " << at.x() << "," << at.y();
    {
        CModalSteps answer({PressOk(&sheets)});
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        WaitFor([&] { return answer.Done(); }, 5000);
    }
    EXPECT_TRUE(sheets.contains(QStringLiteral("Moving Average Settings"))) << sheets.join(u'|').toStdString();

    // Through a template onto another chart.
    QBuffer kept;
    kept.open(QIODevice::WriteOnly);
    ASSERT_TRUE(view->Record().WriteTemplate(kept, 0));
    CChartView* other = OpenFilledChart(QStringLiteral("GBPUSD"));
    ASSERT_NE(other, nullptr);
    kept.close();
    kept.open(QIODevice::ReadOnly);
    ASSERT_TRUE(other->Record().ReadTemplate(kept));
    CChartObjectView* copied = ViewOfKind(*other, kMoving);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetObject()->GetSymbolName(), QStringLiteral("GBPUSD"));
    EXPECT_TRUE(WaitFor([&] { return LastValue(*copied->GetObject()) != 0; }, 20000));

    // Leaving the page and opening it again brings both back.
    frame.Pages().NewPage();
    frame.Pages().SwitchPage(0);
    int found = 0;
    for (CChartView* v : frame.Charts().Views())
        if (CChartObjectView* again = ViewOfKind(*v, kMoving)) {
            ++found;
            EXPECT_EQ(again->GetObject()->GetLabel(), QStringLiteral("S: 21"));
            EXPECT_TRUE(WaitFor([&] { return LastValue(*again->GetObject()) != 0; }, 20000));
        }
    EXPECT_EQ(found, 2);
    frame.close();
}

// Five oscillators added through the chart, each into a pane of its own: the price pane keeps
// half the chart; splitter drags with the mouse, however far, close no pane and move no
// oscillator; the "Show Indicators Info" boxes stack. A picture of the window is kept.
TEST_F(ChartEndToEnd, FiveOscillatorsLeaveThePricePaneHalfTheChart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CChartView* view = OpenFilledChart(QStringLiteral("EURUSD"));
    ASSERT_NE(view, nullptr);
    const uint32_t kinds[] = {3, 11, 4, 7, 12};  // RSI, MACD, Stochastic, CCI, Momentum
    QStringList sheets;
    for (uint32_t kind : kinds) {
        CModalSteps answer({PressOk(&sheets)});
        view->Commands().AddIndicatorById(kind);
        WaitFor([&] { return answer.Done(); }, 5000);
    }
    const CChartAreas& panes = view->Panes();
    ASSERT_EQ(panes.Count(), 6);
    auto ownPanes = [&] {
        for (size_t i = 0; i < std::size(kinds); ++i) {
            CChartObjectView* ov = ViewOfKind(*view, kinds[i]);
            EXPECT_TRUE(ov && view->Panes().IndexOf(ov->GetPane()) == int(i) + 1) << kinds[i];
        }
        for (int i = 0; i < panes.Count(); ++i)
            EXPECT_GE(panes.GetAt(i)->Rect().Height(), CChartAreas::kMinPaneHeight - 1) << "pane " << i;
    };
    ownPanes();
    const int height = panes.GetAt(5)->Rect().bottom - panes.GetAt(0)->Rect().top;
    EXPECT_GE(2 * panes.GetAt(0)->Rect().Height(), height - 2);

    // The user drags the MACD pane's splitter far up, the last one far down, and back.
    const int x = view->width() / 3;
    auto drag = [&](int pane, int to) {
        const int from = panes.GetAt(pane)->Rect().top;
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(x, from));
        QTest::mouseMove(view, QPoint(x, (from + to) / 2));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(x, to));
        view->repaint();
    };
    drag(2, -2000);
    ownPanes();
    drag(5, 5000);
    ownPanes();
    const int middle = (panes.GetAt(4)->Rect().top + panes.GetAt(5)->Rect().bottom) / 2;
    drag(5, middle);
    ownPanes();
    EXPECT_NEAR(panes.GetAt(5)->Rect().top, middle, 1);

    view->OnCommand(chartcmd::kIndicatorsInfo);
    view->repaint();
    for (int i = 0; i + 1 < panes.Count(); ++i) {
        const GdiRect& box = panes.GetAt(i)->InfoBox();
        EXPECT_FALSE(box.IsEmpty()) << "pane " << i;
        EXPECT_LE(box.bottom, panes.GetAt(i + 1)->InfoBox().top) << "box " << i << " runs into the next";
    }

    KeepPicture(*owned, QStringLiteral("panes_e2e.png"));
    owned->close();
}

// The volume family on a traded symbol of the local quote server: every kind is added through
// the chart, calculated by the pool from the served bars, and shows data (the server fills the
// volumes, the buy/sell splits, the open interest and the bid/offer totals of its trade bars).
TEST_F(ChartEndToEnd, TheVolumeKindsShowServedData)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CChartView* view = OpenFilledChart(QStringLiteral("IBM"));
    ASSERT_NE(view, nullptr);
    const uint32_t kinds[] = {10, 52, 83, 84, 85, 69, 70, 75, 71, 56, 96};
    QStringList sheets;
    for (uint32_t kind : kinds) {
        SCOPED_TRACE(kind);
        {
            CModalSteps answer({PressOk(&sheets)});
            view->Commands().AddIndicatorById(kind);
            WaitFor([&] { return answer.Done(); }, 5000);
        }
        CChartObjectView* ov = ViewOfKind(*view, kind);
        ASSERT_NE(ov, nullptr);
        CChartObject& object = *ov->GetObject();
        // Some bar of every output line holds a value; open interest and the totals at the last bar.
        auto shows = [&] {
            std::lock_guard lock(object.BufferLock());
            const int n = object.GetBarCount();
            if (n <= 100)
                return false;
            if (kind == 56)
                return true;  // its bins, below
            for (int line = 0; line < object.GetLineCount(); ++line) {
                const float* s = object.GetSeries(line);
                bool any = false;
                for (int i = 0; s && i < n; ++i)
                    any |= s[i] != 0;
                if (!any)
                    return false;
            }
            return kind < 83 || kind > 85 || object.GetSeries(0)[n - 1] != 0;
        };
        EXPECT_TRUE(WaitFor(shows, 20000)) << object.GetKindName().toStdString();
    }
    auto* profile = dynamic_cast<CVolumeProfile*>(ViewOfKind(*view, 56)->GetObject());
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(WaitFor([&] { return profile->Bins().has; }, 20000));
    ASSERT_TRUE(WaitFor([&] {
        view->repaint();
        return view->LastPaintWasFull();
    }));
    // Hovering one of the longest bins at the plot's right edge shows its volume. A bin is a pixel
    // or less in a small pane that spans the series and the VWAP bands, so the pane is set to
    // span five bins around the longest. Ticks keep coming, so the bins can change between
    // reading them and hovering: the look is taken again until one holds whole. The price line
    // at the last price, where the longest bins gather, answers first there: the next longest
    // is taken then.
    CChartObjectView* pv = ViewOfKind(*view, 56);
    CPriceScale* scale = pv->GetScale() ? pv->GetScale()->GetRoot() : nullptr;
    ASSERT_NE(scale, nullptr);
    QPoint at;
    QString tip, title, expected;
    const bool hovered = WaitFor([&] {
        const sVolumeBins bins = profile->Bins();
        QRect pane;
        if (!pv->GetPaneRect(pane) || bins.count <= 0 || !(bins.height > 0))
            return false;
        int longest = 0;
        for (int b = 1; b < int(bins.count); ++b)
            if (bins.volume[size_t(b)] > bins.volume[size_t(longest)])
                longest = b;
        const double low = bins.lower[size_t(longest)] - 2.0 * bins.height, high = low + 5.0 * bins.height;
        RecordWriter range;
        range.U32(0).F64(high).F64(low).F64((pane.height() - 8) / (high - low));
        RecordReader r(range.Data().data(), range.Size());
        if (!scale->ReadRange(r))
            return false;
        view->repaint();
        std::vector<int> inSight;
        for (int b = 0; b < int(bins.count); ++b) {
            const int y = pv->PriceToY(bins.lower[size_t(b)] + bins.height / 2);
            if (y > pane.top() + 1 && y < pane.bottom() - 1)
                inSight.push_back(b);
        }
        std::stable_sort(inSight.begin(), inSight.end(),
                         [&](int a, int b) { return bins.volume[size_t(a)] > bins.volume[size_t(b)]; });
        for (size_t k = 0; k < inSight.size() && k < 3; ++k) {
            const int bin = inSight[k];
            const int yTop = pv->PriceToY(bins.lower[size_t(bin)] + bins.height);
            const int yBottom = pv->PriceToY(bins.lower[size_t(bin)]);
            expected = profile->GetLabel() + QStringLiteral("\nValue: ") + FormatNumber(bins.volume[size_t(bin)], 0);
            // A point of the bin's rows at the plot's right edge where the profile, not a candle
            // or the price line of the series, is what the pointer is over.
            for (int y = std::min(yTop, yBottom); y <= std::max(yTop, yBottom); ++y)
                for (int x = pv->GetPlotRight() + 12; x > pv->GetPlotRight() - 40; x -= 3) {
                    at = QPoint(x, y);
                    if (pv->HitTest(at.x(), y) == 1 && (tip = view->MouseController().ToolTipAt(at, &title)) == expected)
                        return true;
                }
        }
        return false;
    }, 20000);
    EXPECT_TRUE(hovered) << "at " << at.x() << "," << at.y() << ": " << tip.toStdString() << " for "
                         << expected.toStdString();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Volume Profile"))) << title.toStdString();
    KeepPicture(*owned, QStringLiteral("volume_e2e.png"));
    owned->close();
}
