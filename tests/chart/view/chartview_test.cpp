// The chart view over real main series: building a chart, titles, scroll limits, queries, and
// frames painted into images with a fixed time zone and locale.

#include <algorithm>
#include <functional>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QScreen>
#include <QTest>
#include <QLineEdit>
#include <QMouseEvent>

#include "../model/testkind.h"
#include "chart/model/level.h"
#include "chart/model/objectview.h"
#include "chart/model/textroom.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "chart/view/panesrecord.h"
#include "core/profiles/dhistory.h"
#include "indicators/macd/momentum.h"
#include "platform/msgbox.h"
#include "viewfixtures.h"
#include "platform/threadsafety.h"
#include "tools/vline.h"

namespace kh::test {
namespace {

constexpr COLORREF kUp = 0x00C000;
constexpr COLORREF kDown = 0xC00000;
constexpr COLORREF kShadow = 0x00A000;

struct ViewFixture : ::testing::Test {
    TestViewHost host;
    std::unique_ptr<CChartView> view;
    std::vector<std::unique_ptr<CHistory>> histories;

    ViewFixture()
    {
        view = std::make_unique<CChartView>(host);
        view->resize(600, 400);
    }
    ~ViewFixture() override { view.reset(); }

    CBaseData* Open(const QString& symbol, int period, int bars)
    {
        auto* s = static_cast<CBaseData*>(view->CreateMainSeries(symbol, period, 0));
        Fill(s, bars, period);
        return s;
    }
    void Fill(CBaseData* s, int bars, int period)
    {
        sBaseDataAppearance a = s->ObjectAppearance();
        a.upColour = kUp;
        a.downColour = kDown;
        a.shadowColour = kShadow;
        a.showPriceLine = 0;
        a.showPriceLabel = 0;
        s->SetObjectAppearance(a);
        s->SetShowSessionDelimiter(false);
        for (int i = 0; i < view->GetObjectViewCount(); ++i)
            if (CChartObjectView* v = view->GetObjectViewAt(i); v->GetObject() == s) {
                const std::vector<uint8_t> block = s->NewAppearance(0);
                v->SetAppearance(block.data(), uint32_t(block.size()));
            }
        histories.push_back(MakeHistory(RisingBars(bars, period), SymbolRecord(3, 4), period));
        s->SetDataSource(histories.back().get());
        s->SetSymbolAndPeriod(s->GetSymbolName(), period);
        s->Calculate();
    }
    QImage Paint()
    {
        QImage img;
        view->PaintInto(img);
        return img;
    }
    void Move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers m = {})
    {
        QMouseEvent e(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, buttons, m);
        QApplication::sendEvent(view.get(), &e);
    }
    void Press(QPoint p)
    {
        QMouseEvent e(QEvent::MouseButtonPress, p, view->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view.get(), &e);
    }
    void Release(QPoint p)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, p, view->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(view.get(), &e);
    }
    // Five footprint bars on a tick of 0.01: each buys 9 at 1.005 and sells 2 at `sold`.
    void ShowFootprint(CBaseData* s, float sold, int showComposite)
    {
        recorder = std::make_unique<sSymbolTicks>(QStringLiteral("TEST"));
        footprint = std::make_unique<CDHistory>(QStringLiteral("TEST"), 1, 0.01f, 0);
        footprint->SetRecorder(recorder.get());
        for (int i = 0; i < 5; ++i) {
            recorder->AddTick(1.005f, 9, 1, Utc(0, 0, i));
            recorder->AddTick(sold, 2, 0, Utc(0, 0, i, 30));
            footprint->Build();
        }
        sFootprintSettings fs;
        fs.tickSize = 0.01;
        fs.showComposite = showComposite;
        s->SetFootprintSettings(fs);
        s->SetChartStyle(kStyleFootprint);
        s->SetTickProfile(footprint.get());
        s->Calculate();
    }
    std::unique_ptr<sSymbolTicks> recorder;
    std::unique_ptr<CDHistory> footprint;
    static int Count(const QImage& img, COLORREF c, QRect area = {})
    {
        if (area.isNull())
            area = img.rect();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += PixelAt(img, x, y) == c;
        return n;
    }
    static int Dark(const QImage& img, QRect area)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const COLORREF c = PixelAt(img, x, y);
                n += RedOf(c) < 0x60 && GreenOf(c) < 0x60 && BlueOf(c) < 0x60;
            }
        return n;
    }
};

TEST(StoredText, LeadingMarkLikeUnitsReadBackAsWritten)
{
    // A first unit that looks like a byte-order mark is part of the text, not a mark.
    for (const QString& text : {QString(QChar(0xFEFF)) + QStringLiteral("Pane"), QString(QChar(0xFFFE)) + QStringLiteral("EURUSD")}) {
        sViewRecord r;
        r.Init();
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), r.text);
        EXPECT_EQ(r.Text(), text);

        QBuffer b;
        b.open(QIODevice::ReadWrite);
        ASSERT_TRUE(PutRecordText(b, text));
        b.seek(0);
        QString back;
        ASSERT_TRUE(GetRecordText(b, back));
        EXPECT_EQ(back, text);
    }
}

// Each chart has a series of its own, even beside a chart of the same symbol and period: a change
// of symbol, timeframe or chart style on one chart reaches that chart's series only.
TEST_F(ViewFixture, AChartOfASymbolHasASeriesOfItsOwn)
{
    CChartObject* a = view->CreateMainSeries(QStringLiteral("EURUSD"), 60, 0);
    CChartView other(host);
    CChartObject* b = other.CreateMainSeries(QStringLiteral("EURUSD"), 60, 0);
    CChartObject* c = other.CreateMainSeries(QStringLiteral("EURUSD"), 15, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    EXPECT_EQ(host.registry.GetChartObjectCount(), 3);
    EXPECT_EQ(a->GetUseCount(), 1) << "one use per view";
    host.registry.attached.clear();
    host.registry.symbolChanges.clear();
    view->OnCommand(chartcmd::kStyleBars);
    view->SymbolEdit()->setText(QStringLiteral("GBPUSD"));
    view->OnCommand(chartcmd::kSymbolTyped);
    EXPECT_EQ(host.registry.attached, std::vector<CChartObject*>{a}) << "the style of this chart's series only";
    ASSERT_EQ(host.registry.symbolChanges.size(), 1u);
    EXPECT_EQ(host.registry.symbolChanges[0].series, a);
    EXPECT_EQ(view->Panes().Count(), 1);
    EXPECT_EQ(other.Panes().Count(), 2);
    EXPECT_TRUE(view->Commands().MainSeriesViews().size() == 1u);
    EXPECT_EQ(view->GetOnlyMainSeries(), a);
    EXPECT_EQ(other.GetOnlyMainSeries(), nullptr);
    EXPECT_EQ(view->GetObjectViewAt(-1), nullptr);
    EXPECT_EQ(view->GetObjectViewAt(1), nullptr);
    EXPECT_EQ(view->FindFirstViewInPane(view->Panes().GetAt(0)), view->GetObjectViewAt(0));
    EXPECT_EQ(view->Panes().IndexOf(other.Panes().GetAt(0)), -1);
}

// A live price repaints a chart with the background, grid, scale ticks and time axis of the
// paint before when they stay as they were: the image is the one a whole repaint gives, pixel
// for pixel, whether the price stayed in the scale, moved it, opened a bar or came after a
// change of the chart's settings; of a chart partly under other windows, the part shown is.
// The live paint goes over the frame before, as the window's own buffer keeps it. A chart keeps
// its layers only once a live price has reached it, so its first live paint paints them all.
TEST_F(ViewFixture, ALivePriceRepaintsWhatAWholeRepaintDoes)
{
    struct Case {
        const char* name;
        bool priceMarker;                     // the last-price line and its label on the scale
        float price;                          // a trade at that price...
        int second;                           // ...that many seconds after the last bar opened
        std::function<void(CChartView&)> alsoChange;
        bool reused;
        QRect shown = {};
        bool firstLive = false;               // no live paint came before
    };
    const float last = 1.0f + 0.001f * 59;  // the close of the 60th rising bar
    const Case cases[] = {
        {"in the scale", false, last - 0.0005f, 30, nullptr, true},
        {"in the scale, price label on", true, last - 0.0005f, 30, nullptr, true},
        {"a new high moves the scale", true, last + 0.05f, 30, nullptr, false},
        {"a new bar", false, last, 90, nullptr, false},
        {"the background changed", false, last - 0.0005f, 30,
         [](CChartView& v) { v.Look().background = 0x203040; }, false},
        {"the axis colour changed", false, last - 0.0005f, 30,
         [](CChartView& v) { v.Axis().SetColour(0x0000FF); }, false},
        {"a pane renamed", false, last - 0.0005f, 30,
         [](CChartView& v) { v.Panes().GetAt(0)->SetName(QStringLiteral("Renamed")); }, false},
        {"a part shown", true, last - 0.0005f, 30, nullptr, true, QRect(380, 150, 220, 250)},
        {"the chart's first live price", true, last - 0.0005f, 30, nullptr, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = std::make_unique<CChartView>(host);
        view->resize(600, 400);
        CBaseData* s = Open(QStringLiteral("LIVE"), 1, 60);
        if (c.priceMarker) {
            sBaseDataAppearance a = s->ObjectAppearance();
            a.showPriceLine = 1;
            a.showPriceLabel = 1;
            s->SetObjectAppearance(a);
        }
        QImage before;
        view->PaintInto(before, !c.firstLive);
        ASSERT_TRUE(view->LastPaintWasFull());
        ASSERT_FALSE(view->LastPaintReusedLayers());

        CHistory& h = *histories.back();
        const FILETIME lastBar = RisingBars(60).back().time;
        EXPECT_EQ(h.OnTrade(c.price, 5, lastBar + FILETIME(c.second) * kFileTimePerSecond, false), c.second >= 60)
            << "a new bar";
        s->Calculate();
        if (c.alsoChange)
            c.alsoChange(*view);

        QImage live = before;
        view->PaintInto(live, true, c.shown);
        EXPECT_EQ(view->LastPaintReusedLayers(), c.reused);
        EXPECT_TRUE(view->LastPaintWasFull());
        const QList<QVariant> liveTexts = view->TextLayout().value(QStringLiteral("texts")).toList();
        QImage whole;
        view->PaintInto(whole);
        EXPECT_FALSE(view->LastPaintReusedLayers());
        const QRect part = c.shown.isNull() ? whole.rect() : c.shown;
        EXPECT_EQ(live.copy(part), whole.copy(part));
        EXPECT_NE(whole, before) << "the price shows";
        EXPECT_EQ(liveTexts, view->TextLayout().value(QStringLiteral("texts")).toList());
    }
}

// Every chart paints its window through one image of the UI thread, as large as the largest
// chart yet: a chart of another size and look painted in between leaves nothing in what a chart
// shows, and each shows what it paints into an image of its own.
TEST_F(ViewFixture, ChartsPaintedInTurnShowOnlyThemselves)
{
    Open(QStringLiteral("SMALL"), 1, 60);
    std::unique_ptr<CChartView> small = std::exchange(view, std::make_unique<CChartView>(host));
    view->resize(900, 700);
    Open(QStringLiteral("LARGE"), 5, 200);
    view->Look().background = 0x203040;
    std::unique_ptr<CChartView> large = std::exchange(view, std::move(small));

    // The window without the symbol box over it.
    auto shown = [](CChartView& v) {
        v.SymbolEdit()->hide();
        return v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto own = [](CChartView& v) {
        QImage image;
        v.PaintInto(image);
        return image;
    };
    const QImage smallFirst = shown(*view);
    const QImage largeShown = shown(*large);
    const QImage smallAfter = shown(*view);
    EXPECT_TRUE(smallFirst == own(*view));
    EXPECT_TRUE(largeShown == own(*large));
    EXPECT_TRUE(smallAfter == smallFirst);
    EXPECT_TRUE(shown(*large) == largeShown);

    // Prices on both windows in turn: the first live paint keeps the layers, the next takes them,
    // and the screen shows what a whole paint gives.
    auto onScreen = [](CChartView& v) {
        return QGuiApplication::primaryScreen()->grabWindow(v.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    view->show();
    large->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(large.get()));
    for (int i = 0; i < 2; ++i) {
        view->RepaintForPrice();
        large->RepaintForPrice();
    }
    EXPECT_TRUE(view->LastPaintReusedLayers());
    EXPECT_TRUE(large->LastPaintReusedLayers());
    EXPECT_TRUE(onScreen(*view) == smallFirst);
    EXPECT_TRUE(onScreen(*large) == largeShown);
}

// A window partly under others is painted through a clip of several rectangles, one at a time:
// each shows its own part of the picture, and nothing outside them is touched.
TEST_F(ViewFixture, WindowPartlyCoveredShowsItsPictureInEveryPart)
{
    Open(QStringLiteral("PARTS"), 1, 120);
    view->resize(420, 300);
    const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRegion shown = QRegion(0, 0, 420, 90) + QRegion(0, 90, 150, 120) + QRegion(300, 150, 120, 150);
    QImage target(view->size(), QImage::Format_RGB32);
    target.fill(0x00FF00FF);
    view->render(&target, QPoint(), shown);
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const QRgb expected = shown.contains(QPoint(x, y)) ? whole.pixel(x, y) : 0xFFFF00FFu;
            ASSERT_EQ(target.pixel(x, y), expected) << x << "," << y;
        }
}

// Whatever road changes what lies under the objects (the look, the panes, the scales, the time
// axis), the next live paint shows it: the kept layers give what a whole repaint gives. The
// chart keeps its layers from the paint before the change on; a chart left as it was takes them.
TEST_F(ViewFixture, KeptLayersFollowEveryChangeUnderTheObjects)
{
    using namespace chartcmd;
    struct Case {
        const char* name;
        std::function<void(CBaseData&)> change = {};  // null: nothing changes
        std::function<void(CBaseData&)> before = {};  // what the chart has before the paint
        int period = 1;
        // A new pane's first paint draws its top edge to where its strip began before: the
        // layers must be painted anew, and only the next paint is the steady picture.
        bool newPane = false;
    };
    auto click = [this](QPoint p) {
        Press(p);
        Release(p);
    };
    auto drag = [this](QPoint from, QPoint to) {
        Press(from);
        Move(to, Qt::LeftButton);
        Release(to);
    };
    auto look = [this](const std::function<void(sChartLook&)>& set) {
        set(view->Look());
        view->LookChanged();
    };
    auto addPane = [this](CBaseData&) { view->Commands().AddIndicatorById(CTestKind::kTypeId); };
    auto paneTop = [this](int i) { return view->Panes().GetAt(i)->Rect().top; };
    const int strip = 600 - CChartArea::kStripWidth / 2;
    const Case cases[] = {
        {"nothing", nullptr},
        {"the background", [&](CBaseData&) { look([](sChartLook& l) { l.background = 0x203040; }); }},
        {"the gradient", [&](CBaseData&) { look([](sChartLook& l) {
                 l.gradient = true;
                 l.secondary = 0x405060;
             }); }},
        {"the label", [&](CBaseData&) { look([](sChartLook& l) { l.label = QStringLiteral("Watch"); }); }},
        {"the label's colour", [&](CBaseData&) { look([](sChartLook& l) { l.labelColour = 0x0000FF; }); },
         [&](CBaseData&) { look([](sChartLook& l) { l.label = QStringLiteral("Watch"); }); }},
        {"the time scroll bar shown", [&](CBaseData&) { look([](sChartLook& l) { l.scrollBarMode = CChartView::kScrollBarAlways; }); }},
        {"drawn for a picture", [this](CBaseData&) { view->Look().pictureMode = true; }},
        {"the grid's text colour", [this](CBaseData&) {
             view->Panes().SetTextColour(0x0000FF);
             view->Axis().SetColour(0x0000FF);
         }},
        {"the time axis's colour alone", [this](CBaseData&) { view->Axis().SetColour(0x0000FF); }},
        {"the grid off", [this](CBaseData&) { view->Panes().SetGridFlag(false); }},
        {"the scales' gradient", [this](CBaseData&) {
             view->Panes().SetGradientFlag(true);
             view->Panes().SetGradientColours(0x00FFFF, 0xFF00FF);
         }},
        {"a pane renamed", [this](CBaseData&) { view->Panes().GetAt(0)->SetName(QStringLiteral("Renamed")); }},
        {"a pane added", addPane, nullptr, 1, true},
        {"a pane removed", [this](CBaseData&) {
             view->MouseController().Select(view->GetObjectViewAt(1));
             view->OnCommand(kDelete);
         }, addPane},
        {"a splitter dragged", [&](CBaseData&) { drag({200, paneTop(1)}, {200, paneTop(1) - 60}); }, addPane},
        {"the panes swapped by a name box", [&](CBaseData&) { drag({4, paneTop(1) + 4}, {300, paneTop(0) + 60}); },
         [&](CBaseData& s) {
             addPane(s);
             view->Panes().GetAt(1)->SetName(QStringLiteral("Lower"));
         }},
        {"the window resized", [this](CBaseData&) { view->resize(520, 330); }},
        {"the scale made logarithmic", [&](CBaseData&) {
             click({100, paneTop(0) + 20});
             view->OnCommand(kLogScale);
         }},
        {"the scale stretched on its strip", [&](CBaseData&) { drag({strip, 150}, {strip, 250}); }},
        {"zoomed in", [this](CBaseData&) { view->OnCommand(kZoomIn); }},
        {"zoomed on the time axis", [&](CBaseData&) {
             const int y = view->height() - view->Axis().Height() / 2;
             drag({300, y}, {200, y});
         }},
        {"scrolled back", [this](CBaseData&) { view->OnCommand(kShiftBack); }},
        {"panned", [&](CBaseData&) { drag({150, 60}, {230, 100}); }},
        {"cropped", [&](CBaseData&) {
             view->OnCommand(kCrop);
             click({300, 200});
             click({250, 200});
         }},
        {"another period", [this](CBaseData& s) { Fill(&s, 60, 5); }},
        {"the symbol's session came", [this](CBaseData& s) {
             histories.back()->SetSymbolRecord(SymbolRecord(3, 4, 20, 19));
             s.Calculate();
         }, nullptr, 60},
        {"a new high on a logarithmic scale", [this](CBaseData& s) {
             const FILETIME lastBar = RisingBars(60).back().time;
             histories.back()->OnTrade(1.2f, 5, lastBar + 30 * kFileTimePerSecond, false);
             s.Calculate();
         }, [this](CBaseData&) { view->GetObjectViewAt(0)->GetScale()->ToggleLogarithmic(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = std::make_unique<CChartView>(host);
        view->resize(600, 400);
        CBaseData* s = Open(QStringLiteral("LIVE"), c.period, 60);
        if (c.before)
            c.before(*s);
        QImage before;
        view->PaintInto(before, true);
        ASSERT_TRUE(view->LastPaintWasFull());
        if (c.change)
            c.change(*s);
        QImage live = before;
        view->PaintInto(live, true);
        const bool reused = view->LastPaintReusedLayers();
        QImage whole;
        view->PaintInto(whole);
        if (c.newPane)
            EXPECT_FALSE(reused);
        else
            EXPECT_TRUE(live == whole);
        if (c.change)
            EXPECT_FALSE(whole == before) << "the change shows";
        else
            EXPECT_TRUE(reused);
    }
}

// The digital zoom magnifies the pixels around the cursor, shown or not: with it on, a live
// paint of a part of the chart magnifies the last bar and its price line as a whole repaint does.
TEST_F(ViewFixture, TheDigitalZoomMagnifiesTheLiveBarWhereverItIsShown)
{
    CBaseData* s = Open(QStringLiteral("LIVE"), 1, 60);
    sBaseDataAppearance a = s->ObjectAppearance();
    a.showPriceLine = 1;
    s->SetObjectAppearance(a);
    view->Look().digitalZoom = true;
    QImage frame;
    view->PaintInto(frame, true);
    const FILETIME lastBar = RisingBars(60).back().time;
    const float last = 1.0f + 0.001f * 59;
    // The cursor on a bar some 24 px left of the last: the magnifier's right edge, on the shown
    // part right of it, shows the last bar, which is not in that part.
    const int x = int(view->TimeToBarCentreX(lastBar, 1));
    int c = x;
    for (FILETIME t = lastBar; c > x - 24; t -= 60 * kFileTimePerSecond)
        c = int(view->TimeToBarCentreX(t, 1));
    const int y = view->Panes().GetAt(0)->ValueToY(last);
    QMouseEvent move(QEvent::MouseMove, QPointF(c, y), QPointF(c, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    view->PaintInto(frame);

    EXPECT_FALSE(histories.back()->OnTrade(last - 0.01f, 5, lastBar + 30 * kFileTimePerSecond, false));
    s->Calculate();
    const QRect shown(c + 41, 0, view->width() - c - 41, view->height());
    ASSERT_LE(x - c, 36) << "the last bar is magnified into the shown part";
    ASSERT_GT(shown.left(), x + 2) << "the last bar is not in the shown part";
    view->PaintInto(frame, true, shown);
    EXPECT_TRUE(view->LastPaintReusedLayers());
    QImage whole;
    view->PaintInto(whole);
    EXPECT_EQ(frame.copy(shown), whole.copy(shown));
}

// Screen readers read the chart's title and the last price of its main series.
TEST_F(ViewFixture, TheAccessibleChartTellsItsTitleAndLastPrice)
{
    CBaseData* s = Open(QStringLiteral("EURUSD"), 60, 5);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::Chart);
    EXPECT_EQ(a->text(QAccessible::Name), view->Title());
    EXPECT_EQ(a->text(QAccessible::Value),
              QStringLiteral("EURUSD, 60 min: ") + s->GetValueText(kLineClose, s->GetBarCount() - 1, 0));
    EXPECT_FALSE(s->GetValueText(kLineClose, s->GetBarCount() - 1, 0).isEmpty());
}

// "Show on hold" waits four seconds over the bottom strip unless the chart says otherwise.
TEST_F(ViewFixture, ANewChartHoldsFourSecondsBeforeTheScrollBarShows)
{
    EXPECT_EQ(view->Look().scrollBarMode, CChartView::kScrollBarNone);
    EXPECT_EQ(view->Look().scrollBarDelay, 4u);
}

TEST_F(ViewFixture, TitleJoinsEveryMainSeries)
{
    view->CreateMainSeries(QStringLiteral("AAA"), 60, 0);
    EXPECT_TRUE(view->Title().startsWith(QStringLiteral("AAA, 60 min - "))) << view->Title().toStdString();
    view->CreateMainSeries(QStringLiteral("BBB"), 1440, 0);
    CChartObjectView* a = view->GetObjectViewAt(0);
    CChartObjectView* b = view->GetObjectViewAt(1);
    EXPECT_EQ(view->Title(), a->GetName() + " | " + b->GetName() + " - " + a->GetLongDescription() + " | " +
                                 b->GetLongDescription());
    EXPECT_EQ(a->GetName(), QStringLiteral("AAA, 60 min"));
    EXPECT_EQ(b->GetName(), QStringLiteral("BBB, Daily"));
}

TEST_F(ViewFixture, ScrollOffsetLimits)
{
    // Visible bars = trunc((width - 80) / 8) + 3.
    const struct {
        int width;
        int offset;
        int stored;
    } cases[] = {{856, 1000, 90}, {136, 1000, 3}, {856, -500, -500}, {856, 6, 6}, {856, 89, 89}};
    Open(QStringLiteral("TEST"), 1, 1000);
    for (const auto& c : cases) {
        view->resize(c.width, 400);
        view->Layout();
        view->SetScrollOffset(0);
        Paint();
        ASSERT_EQ(view->Axis().ExtraLeftBars(), 0);
        view->SetScrollOffset(c.offset);
        EXPECT_EQ(view->GetScrollOffset(), c.stored) << c.width << " " << c.offset;
        EXPECT_EQ(view->Panes().ScrollCopy(), c.stored);
    }
}

TEST_F(ViewFixture, ZoomStepsAndWheel)
{
    Open(QStringLiteral("TEST"), 1, 300);
    const struct {
        double from;
        bool in;
        double to;
    } cases[] = {{8, true, 12}, {1, true, 2}, {50, true, 50}, {45, true, 50}, {8, false, 4},
                 {2, false, 1}, {1.5, false, 1}, {50, false, 40}, {13, false, 12}};
    for (const auto& c : cases) {
        view->Axis().SetBarWidth(c.from);
        Paint();
        c.in ? view->Commands().ZoomIn() : view->Commands().ZoomOut();
        EXPECT_DOUBLE_EQ(view->Axis().BarWidth(), c.to) << c.from << (c.in ? " in" : " out");
    }
    view->Axis().SetBarWidth(8);
    Paint();
    view->SetScrollOffset(0);
    view->Commands().ScrollBars(120 / 20);
    EXPECT_EQ(view->GetScrollOffset(), 6);
    view->Commands().ScrollBars(-240 / 20);
    EXPECT_EQ(view->GetScrollOffset(), -6);
}

TEST_F(ViewFixture, QueriesLeaveOutThePriceStrip)
{
    Open(QStringLiteral("TEST"), 1, 300);
    Paint();
    EXPECT_EQ(view->MouseController().ObjectViewAt(600 - 65, 200), nullptr);
    EXPECT_EQ(view->Panes().GetAt(0)->GetName(), QString());
    view->Panes().GetAt(0)->SetName(QStringLiteral("Prices"));
    EXPECT_EQ(view->Panes().GetAt(0)->GetName(), QStringLiteral("Prices"));
    EXPECT_EQ(view->Panes().GetAt(3), nullptr);
}

TEST_F(ViewFixture, LockStates)
{
    Open(QStringLiteral("TEST"), 1, 300);
    host.ownLevel = 7;
    host.usableLevel = 5;
    const QRect textArea(5, 5, 250, 18);
    const struct {
        uint32_t stamp;
        bool objects;
        bool text;
    } cases[] = {{0, true, false}, {5, true, true}, {9, false, true}};
    for (const auto& c : cases) {
        view->SetLockStamp(c.stamp);
        const QImage img = Paint();
        EXPECT_TRUE(view->LastPaintWasFull());
        EXPECT_EQ(Count(img, kUp) > 0, c.objects) << c.stamp;
        EXPECT_EQ(Count(img, 0x000000, textArea) > 5, c.text) << c.stamp;
    }
    // Stamped with the own level, which is also usable: no text.
    host.usableLevel = 7;
    view->SetLockStamp(7);
    const QImage img = Paint();
    EXPECT_GT(Count(img, kUp), 0);
    EXPECT_EQ(Count(img, 0x000000, textArea), 0);
}

TEST_F(ViewFixture, AFootprintChartTheAccountCannotUseShowsNoBars)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 5);
    // Each bar: one level bought more than sold, its largest.
    ShowFootprint(s, 1.015f, 0);
    ASSERT_EQ(s->GetBarCount(), 5);
    host.ownLevel = 7;
    host.usableLevel = 5;
    const QRect textArea(5, 5, 250, 18);
    const struct {
        uint32_t stamp;
        bool bars;
    } cases[] = {{0, true}, {5, true}, {9, false}};
    for (const auto& c : cases) {
        view->SetLockStamp(c.stamp);
        const QImage img = Paint();
        EXPECT_EQ(Count(img, 0x61AE5D) > 0, c.bars) << c.stamp;
        if (!c.bars) {
            EXPECT_GT(Count(img, 0x000000, textArea), 5) << "the lock text";
        }
    }
}

TEST_F(ViewFixture, TheFootprintCursorFollowsBarAndPriceLevel)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 5);
    ShowFootprint(s, 1.035f, sFootprintSettings{}.showComposite);
    Paint();
    const CChartObjectView* v = view->GetObjectViewAt(0);
    int x = 0;
    while (x < view->width() && view->XToBarIndex(x) < 2)
        ++x;
    ASSERT_LT(x, view->width()) << "a footprint bar on the screen";
    const int low = v->PriceToY(1.005f), high = v->PriceToY(1.035f);
    ASSERT_GT(low - high, 4) << "two levels apart on the screen";
    auto move = [&](int px, int py) {
        QMouseEvent e(QEvent::MouseMove, QPointF(px, py), view->mapToGlobal(QPointF(px, py)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    };
    move(x, low);
    EXPECT_EQ(view->MouseController().Mouse().footprintBar, view->XToBarIndex(x));
    EXPECT_EQ(view->MouseController().Mouse().footprintLevel, s->PriceLevelAtY(low, v));
    move(x, high);
    EXPECT_EQ(view->MouseController().Mouse().footprintLevel, s->PriceLevelAtY(high, v));
    EXPECT_NE(s->PriceLevelAtY(high, v), s->PriceLevelAtY(low, v));

    // Another style leaves both unset.
    s->SetChartStyle(kStyleCandles);
    s->Calculate();
    Paint();
    move(x, low);
    EXPECT_EQ(view->MouseController().Mouse().footprintBar, -1);
    EXPECT_EQ(view->MouseController().Mouse().footprintLevel, -1);
}

TEST_F(ViewFixture, ABusyHistoryLockPaintsTheSeriesAndNeverWaits)
{
    Open(QStringLiteral("TEST"), 1, 300);
    const QImage full = Paint();
    const int axisTop = view->Axis().Rect().top;
    ASSERT_EQ(PixelAt(full, 20, axisTop), view->Panes().TextColour());

    kh::Mutex m;
    std::condition_variable_any cv;
    bool held = false, done = false;
    std::thread holder([&] {
        std::lock_guard lock(host.historyLock);
        std::unique_lock l(m);
        held = true;
        cv.notify_all();
        cv.wait(l, [&] { return done; });
    });
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return held; });
    }
    const QImage busy = Paint();
    {
        std::lock_guard l(m);
        done = true;
    }
    cv.notify_all();
    holder.join();

    EXPECT_FALSE(view->LastPaintWasFull());
    EXPECT_GT(Count(busy, kUp), 0) << "the main series still shows";
    EXPECT_EQ(PixelAt(busy, 20, axisTop), view->Look().background) << "no time axis";
    EXPECT_EQ(Dark(busy, QRect(600 - 60, 0, 60, axisTop)), 0) << "no price scale";
    Paint();
    EXPECT_TRUE(view->LastPaintWasFull());
}

// Three indicator panes too low for their "Show Indicators Info" boxes: the boxes stack up
// from the bottom, none over another, and nothing of them lands outside them.
TEST_F(ViewFixture, IndicatorsInfoBoxesStack)
{
    view->resize(600, 300);
    Open(QStringLiteral("TEST"), 1, 300);
    for (int i = 0; i < 3; ++i)
        view->Commands().AddIndicatorById(CTestKind::kTypeId);
    ASSERT_EQ(view->Panes().Count(), 4);
    Paint();  // a new pane's first frame stops short of its strip
    const QImage off = Paint();
    view->OnCommand(chartcmd::kIndicatorsInfo);
    const QImage on = Paint();

    std::vector<GdiRect> boxes;
    for (int i = 0; i < view->Panes().Count(); ++i) {
        const GdiRect& box = view->Panes().GetAt(i)->InfoBox();
        EXPECT_FALSE(box.IsEmpty()) << "pane " << i;
        boxes.push_back(box);
    }
    EXPECT_GT(boxes[3].Height(), view->Panes().GetAt(3)->Rect().Height()) << "the case needs boxes that do not fit";
    EXPECT_EQ(boxes[3].bottom, view->Panes().GetAt(3)->Rect().bottom);
    for (size_t i = 0; i + 1 < boxes.size(); ++i)
        EXPECT_LE(boxes[i].bottom, boxes[i + 1].top) << "box " << i << " runs into the next";
    int outside = 0;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            if (on.pixel(x, y) != off.pixel(x, y) &&
                std::none_of(boxes.begin(), boxes.end(), [&](const GdiRect& b) { return b.Contains(x, y); }))
                ++outside;
    EXPECT_EQ(outside, 0);
}

// Five indicator panes, each with the value labels of three levels at its last value, in a
// chart made narrower and lower as tiled windows are: every text the chart draws lies whole in
// a pane or the time axis and none meets another (names, numbers of the scales, value labels,
// the time axis), and none lies under the symbol button; each pane keeps its least height while
// the chart has room for all of them, the price pane stays readable when it has not.
TEST_F(ViewFixture, SmallPanesKeepTheirTextApart)
{
    Open(QStringLiteral("TEST"), 1, 300);
    for (int i = 0; i < 5; ++i)
        view->Commands().AddIndicatorById(CTestKind::kTypeId);
    ASSERT_EQ(view->Panes().Count(), 6);
    for (int i = 1; i < 6; ++i) {
        CChartObjectView* v = view->FindFirstViewInPane(view->Panes().GetAt(i));
        ASSERT_TRUE(v && v->GetObject());
        auto* kind = static_cast<CTestKind*>(v->GetObject());
        for (int k = 0; k < 3; ++k) {
            auto level = std::make_shared<CLevel>(kind->Output().back());
            level->showMarker = 1;
            kind->AddLinkedObject(level);
        }
    }
    const int least = CChartAreas::kMinPaneHeight, readable = CChartAreas::kReadablePriceHeight;
    for (const QSize size : {QSize(600, 640), QSize(420, 420), QSize(400, 300), QSize(360, 200), QSize(300, 120)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        view->resize(size);
        view->Layout();  // hidden, it gets no resize event
        Paint();
        Paint();
        ASSERT_TRUE(view->LastPaintWasFull());
        std::vector<GdiRect> regions;
        for (int i = 0; i < 6; ++i)
            regions.push_back(view->Panes().GetAt(i)->Rect());
        // The time axis, the day labels above it and the corner below it.
        GdiRect axis = view->Axis().TextArea(view->Axis().Rect().right);
        axis.bottom = view->height();
        regions.push_back(axis);
        const auto& texts = view->TextRoom().Texts();
        // The symbol button in the corner, drawn over whatever is there.
        const GdiRect button{2, size.height() - 16, 18, size.height() - 2};
        auto Meet = [](const GdiRect& a, const GdiRect& b) {
            return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        };
        std::vector<int> inPane(regions.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            const CTextRoom::sText& t = texts[i];
            const std::string what = "\"" + t.text.toStdString() + "\" at " + std::to_string(t.rect.left) + "," +
                                     std::to_string(t.rect.top) + "-" + std::to_string(t.rect.right) + "," +
                                     std::to_string(t.rect.bottom);
            EXPECT_FALSE(t.cut) << what;
            const auto home = std::find_if(regions.begin(), regions.end(), [&](const GdiRect& r) { return RectInside(t.rect, r); });
            EXPECT_NE(home, regions.end()) << what << " leaves its pane";
            if (home != regions.end())
                ++inPane[size_t(home - regions.begin())];
            for (size_t j = 0; j < i; ++j) {
                const GdiRect& o = texts[j].rect;
                EXPECT_FALSE(Meet(t.rect, o)) << what << " meets \"" << texts[j].text.toStdString() << "\"";
            }
            EXPECT_FALSE(Meet(t.rect, button)) << what << " lies under the symbol button";
        }
        const int all = view->Panes().GetAt(5)->Rect().bottom - view->Panes().GetAt(0)->Rect().top;
        const int price = view->Panes().GetAt(0)->Rect().Height();
        if (all >= readable + 5 * least) {
            for (int i = 0; i < 6; ++i) {
                EXPECT_GE(view->Panes().GetAt(i)->Rect().Height(), i == 0 ? readable : least) << "pane " << i;
                EXPECT_GT(inPane[size_t(i)], 0) << "pane " << i << " shows no text";
            }
        } else {
            EXPECT_NEAR(price, std::min(all, readable), 1);
        }
    }
}

// The lowest pane's own value, wider than the price strip, reaches into the plot where the day
// labels above the time axis go: whatever hour the last bar is, no day label lies under it.
TEST_F(ViewFixture, ADayLabelKeepsOutOfAWideValueLabel)
{
    host.kinds.Add<CMomentum>(CMomentum::kTypeId);
    bool wide = false;
    for (int bars = 300; bars < 324; ++bars) {
        SCOPED_TRACE(std::to_string(bars) + " bars");
        view = std::make_unique<CChartView>(host);
        view->resize(360, 240);
        Open(QStringLiteral("TEST"), 60, bars);
        // Momentum of prices near 1: values near 100 with the series' decimals.
        view->Commands().AddIndicatorById(CMomentum::kTypeId);
        ASSERT_EQ(view->Panes().Count(), 2);
        CChartObjectView* momentum = view->FindFirstViewInPane(view->Panes().GetAt(1));
        ASSERT_TRUE(momentum && momentum->GetObject());
        momentum->GetObject()->SyncWithSource();
        momentum->GetObject()->Calculate();
        Paint();
        Paint();
        ASSERT_TRUE(view->LastPaintWasFull());
        const int stripLeft = view->width() - view->Panes().PriceScaleWidth();
        for (const CTextRoom::sLabel& l : view->TextRoom().Labels())
            wide |= l.own && l.box.left < stripLeft;
        const auto& texts = view->TextRoom().Texts();
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = 0; j < i; ++j) {
                const GdiRect &a = texts[i].rect, &b = texts[j].rect;
                EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                    << "\"" << texts[i].text.toStdString() << "\" meets \"" << texts[j].text.toStdString() << "\"";
            }
    }
    EXPECT_TRUE(wide) << "the case needs a value label wider than the strip";
}

// A Point & Figure box of 0 builds no column: the chart keeps its pane, price scale and time
// axis, and its pane says why nothing is drawn.
TEST_F(ViewFixture, ASeriesThatBuildsNothingKeepsThePanesAndSaysWhy)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 300);
    const QImage drawn = Paint();
    const int axisTop = view->Axis().Rect().top;
    const QRect strip(600 - 60, 0, 60, axisTop);
    ASSERT_GT(Dark(drawn, strip), 0);
    sBaseDataParam p = s->Param();
    p.style = kStylePointFigure;
    p.pfBox = 0;
    s->SetParam(p);
    s->Calculate();
    ASSERT_EQ(s->GetBarCount(), 0);

    const QImage img = Paint();
    EXPECT_EQ(PixelAt(img, 20, axisTop), view->Panes().TextColour()) << "the time axis";
    EXPECT_EQ(PixelAt(img, 20, view->Panes().GetAt(0)->Rect().top), PixelAt(drawn, 20, view->Panes().GetAt(0)->Rect().top))
        << "the pane's frame";
    QStringList texts;
    for (const CTextRoom::sText& t : view->TextRoom().Texts())
        texts << t.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Nothing to draw"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(s->GetName() + QStringLiteral(" - Box size 0"))) << texts.join(u'|').toStdString();
}

// The box that says why a series draws nothing, or not all, holds its lines whole however long
// the series' name: each line has the box's grey just beyond both its ends.
TEST_F(ViewFixture, TheStatusBoxHoldsALongSeriesNameWhole)
{
    const struct {
        const char* what;
        int32_t style;
        int32_t size;
        int maxBars;
        const char* line;
    } cases[] = {
        {"too many bricks", kStyleRenko, 1, 2, " - Too much bars"},
        {"no box size", kStylePointFigure, 0, 50000, " - Box size 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view = std::make_unique<CChartView>(host);
        view->resize(600, 400);
        CBaseData* s = Open(QStringLiteral("F.BRNM25.LONGER"), 240, 300);
        sBaseDataParam p = s->Param();
        p.style = c.style;
        p.renkoBrick = c.size;
        p.pfBox = c.size;
        s->SetMaxBars(c.maxBars);
        s->SetParam(p);
        s->Calculate();

        const QImage img = Paint();
        const QString wanted = s->GetName() + QLatin1String(c.line);
        int found = 0;
        for (const CTextRoom::sText& t : view->TextRoom().Texts()) {
            if (t.text != wanted && t.text != QLatin1String("Change data parameters"))
                continue;
            ++found;
            const int y = (t.rect.top + t.rect.bottom) / 2;
            EXPECT_EQ(PixelAt(img, t.rect.left - 2, y), COLORREF(0xACACAC)) << t.text.toStdString() << ": left end";
            EXPECT_EQ(PixelAt(img, t.rect.right + 1, y), COLORREF(0xACACAC)) << t.text.toStdString() << ": right end";
        }
        EXPECT_EQ(found, 2);
    }
}

// The current price in a crowded price pane, as tiled charts show it: levels of the main series
// just above, on and below the price, drawn before it. Read from the image at every size: the
// price's box is whole and centred on its price, the levels' boxes stay within their own height
// of their levels and on their side of the price, or are left out.
TEST_F(ViewFixture, TheCurrentPriceSitsOnItsLevelInACrowdedPane)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 300);
    sBaseDataAppearance a = s->ObjectAppearance();
    a.showPriceLabel = 1;
    s->SetObjectAppearance(a);
    CChartObjectView* sv = view->GetObjectViewAt(0);
    const std::vector<uint8_t> block = s->NewAppearance(0);
    sv->SetAppearance(block.data(), uint32_t(block.size()));
    const float price = s->GetLastBuiltPrice();
    const struct {
        double offset;
        COLORREF colour;
    } levels[] = {{0.0004, 0xFF0000}, {0.0, 0x0000FF}, {-0.0003, 0xFF00FF}, {0.0009, 0x00FFFF}};
    for (const auto& l : levels) {
        auto level = std::make_shared<CLevel>(price + l.offset);
        level->showMarker = 1;
        level->lineColor = l.colour;
        s->AddLinkedObject(level);
    }
    // The middle of the value's frame a label of that box colour shows in a column (its top
    // edge and, a frame's height below, its bottom edge in the frame colour, its box colour
    // between), or none.
    const int half = 7 + std::max(0, (QFontMetrics(view->Panes().GetAt(0)->LabelFont()).height() - 14) / 2);
    auto frameCentre = [half](const QImage& img, int x, COLORREF box) -> std::optional<int> {
        const COLORREF pen =
            MakeColorRef(uint8_t(RedOf(box) * 0.7), uint8_t(GreenOf(box) * 0.7), uint8_t(BlueOf(box) * 0.7));
        for (int y = 0; y + 2 * half < img.height(); ++y) {
            if (PixelAt(img, x, y) != pen)
                continue;
            bool whole = PixelAt(img, x, y + 2 * half) == pen;
            for (int k = 1; k < 2 * half && whole; ++k)
                whole = PixelAt(img, x, y + k) == box;
            return whole ? std::optional(y + half) : std::nullopt;
        }
        return std::nullopt;
    };
    for (const QSize size : {QSize(600, 400), QSize(360, 200), QSize(300, 120)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        view->resize(size);
        view->Layout();
        Paint();
        const QImage img = Paint();
        ASSERT_TRUE(view->LastPaintWasFull());
        const GdiRect pane = view->Panes().GetAt(0)->Rect();
        const int x = size.width() - 3;
        const int level = sv->PriceToY(price);
        const std::optional<int> own = frameCentre(img, x, kShadow);
        ASSERT_TRUE(own) << "the current price is left out or covered";
        const int centre = *own;
        if (level - half - 2 >= pane.top && level + half + 1 < pane.bottom)
            EXPECT_NEAR(centre, level, 1) << "off its level";
        else
            EXPECT_LE(std::abs(centre - level), half) << "its box leaves its level";
        for (const auto& l : levels) {
            const std::optional<int> at = frameCentre(img, x, l.colour);
            if (!at)
                continue;
            const int lv = sv->PriceToY(float(price + l.offset));
            EXPECT_LE(std::abs(*at - lv), 2 * half + 3) << "level " << l.offset;
            if (lv != level)
                EXPECT_EQ(*at < centre, lv < level) << "level " << l.offset << " swaps places with the price";
        }
        // What the chart tells of it.
        const QVariantList labels = view->TextLayout().value(QStringLiteral("labels")).toList();
        const auto told = std::find_if(labels.begin(), labels.end(), [](const QVariant& v) { return v.toMap().value(QStringLiteral("own")).toBool(); });
        ASSERT_NE(told, labels.end());
        EXPECT_EQ(told->toMap().value(QStringLiteral("level")).toInt(), level);
        EXPECT_EQ(told->toMap().value(QStringLiteral("at")).toInt(), centre);
        EXPECT_EQ(told->toMap().value(QStringLiteral("pane")).toInt(), 0);
    }
}

TEST_F(ViewFixture, PaintingDisabledShowsBackgroundAndLabel)
{
    Open(QStringLiteral("TEST"), 1, 300);
    view->SetPaintingEnabled(false);
    QImage img = Paint();
    EXPECT_EQ(Count(img, view->Look().background), 600 * 400);
    view->Look().label = QStringLiteral("LABEL");
    img = Paint();
    EXPECT_LT(Count(img, view->Look().background), 600 * 400);
    EXPECT_EQ(Count(img, view->Look().background, QRect(0, 100, 600, 300)), 600 * 300);
}

// The link icon: our chain on a 32-pixel square from 1 px inside the link place at the foot of
// the price strip, running past the chart's bottom; on the linked quotes window's colour while
// the chart is linked, on the background otherwise; a footprint chart shows none.
TEST_F(ViewFixture, TheLinkIconShowsTheLinkedQuotesWindowsColour)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 300);
    const int strip = view->Panes().PriceScaleWidth();
    const GdiRect place = view->LinkIconRect();
    ASSERT_EQ(place, (GdiRect{600 - strip, 400 - 19, 600 - strip + 32, 400 - 1}));
    const int x = place.left + 1, y = place.top + 1;
    const QRect chain(x + 1, y + 1, 31, 16);
    constexpr COLORREF kLinked = 0x0000DC;

    QImage img = Paint();
    EXPECT_EQ(PixelAt(img, x, y), view->Look().background);
    EXPECT_GT(Dark(img, chain), 20) << "the chain shows unlinked too";
    host.linkColour = kLinked;
    img = Paint();
    // Every pixel of the square the chain leaves free takes the window's colour.
    int free = 0, coloured = 0;
    for (int py = y; py < 400; ++py)
        for (int px = x; px < x + 32; ++px)
            if (!chain.contains(px, py)) {
                ++free;
                coloured += PixelAt(img, px, py) == kLinked;
            }
    EXPECT_EQ(coloured, free);
    EXPECT_GT(Dark(img, chain), 20);
    EXPECT_NE(PixelAt(img, x - 1, y), kLinked);
    EXPECT_NE(PixelAt(img, x + 32, y), kLinked);
    EXPECT_NE(PixelAt(img, x, y - 1), kLinked);
    ShowFootprint(s, 1.0f, 0);
    img = Paint();
    EXPECT_EQ(Count(img, kLinked), 0);
}

TEST_F(ViewFixture, GradientBackground)
{
    view->Look().background = 0xFFFFFF;
    view->Look().secondary = 0x808080;
    view->Look().gradient = true;
    const QImage img = Paint();
    EXPECT_EQ(PixelAt(img, 300, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 300, 200), 0x808080u);
    EXPECT_EQ(PixelAt(img, 300, 399), 0xFFFFFFu);
}

TEST_F(ViewFixture, PipsMeterBoxes)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 300);
    Paint();
    const FILETIME t1 = view->GetVisibleBarTime(10), t2 = view->GetVisibleBarTime(40);
    CChartArea* pane = view->Panes().GetAt(0);
    view->OnCommand(chartcmd::kPipsMeter);
    // The meter is stretched with the mouse from the first value's row to the second's.
    const struct {
        float v1, v2;
    } cases[] = {{1.05f, 1.10f}, {1.10f, 1.0995f}};
    for (const auto& c : cases) {
        const QPoint from(int(view->TimeToBarCentreX(t1, 0)), pane->ValueToY(c.v1));
        const QPoint to(int(view->TimeToBarCentreX(t2, 0)), pane->ValueToY(c.v2));
        Press(from);
        Move(to, Qt::LeftButton);
        const sChartMouse& m = view->MouseController().Mouse();
        ASSERT_EQ(m.pipsPane, pane);
        EXPECT_NEAR(m.pipsValue2, c.v2, 0.001);
        const QImage img = Paint();
        EXPECT_EQ(m.pipsCount, PipsCount(m.pipsValue1, m.pipsValue2, 4));
        const int x2 = int(view->TimeToBarCentreX(m.pipsTime2, 0));
        const int y2 = pane->ValueToY(m.pipsValue2);
        EXPECT_EQ(x2, to.x());
        EXPECT_EQ(PixelAt(img, x2, y2), 0xC80000u);
        // The first box's frame starts just below and right of the end point.
        EXPECT_EQ(PixelAt(img, x2 + 1, y2 + 5), 0xC80000u);
        Release(to);
    }
    (void)s;
}

// Measured up to the newest bar, or down to the pane's foot, the meter's boxes turn to the other
// side of the end point: their texts stay whole in the plot instead of running over the price
// scale ("Price: 0.002") or the time axis, and off the measured line.
TEST_F(ViewFixture, PipsMeterBoxesStayInThePlotAtItsEdges)
{
    Open(QStringLiteral("TEST"), 1, 300);
    Paint();
    CChartArea* pane = view->Panes().GetAt(0);
    const int bars = view->GetVisibleBarCount();
    const struct {
        const char* what;
        int bar;
        double yShare;  // of the pane's height, from its top
        bool offTheLine;  // a side free of the line is left (not in the corner it comes into)
    } cases[] = {
        {"newest bar, high", bars - 1, 0.2, true},
        {"newest bar, at the foot", bars - 1, 0.98, false},
        {"middle bar, at the foot", bars / 2, 0.98, true},
    };
    view->OnCommand(chartcmd::kPipsMeter);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GdiRect r = pane->Rect();
        const QPoint from(int(view->TimeToBarCentreX(view->GetVisibleBarTime(bars / 3), 0)), r.top + r.Height() / 2);
        const QPoint to(int(view->TimeToBarCentreX(view->GetVisibleBarTime(c.bar), 0)),
                        r.top + int(c.yShare * r.Height()));
        Press(from);
        Move(to, Qt::LeftButton);
        Paint();
        int seen = 0;
        for (const CTextRoom::sText& t : view->TextRoom().Texts()) {
            if (!t.text.contains(QStringLiteral("Pips:")) && !t.text.contains(QStringLiteral("Price:")) &&
                !t.text.contains(QStringLiteral("%:")))
                continue;
            ++seen;
            SCOPED_TRACE(t.text.toStdString());
            EXPECT_GE(t.rect.left, 0);
            EXPECT_LE(t.rect.right, view->GetPlotRight());
            EXPECT_GE(t.rect.top, r.top);
            EXPECT_LE(t.rect.bottom, r.bottom);
            for (const double along : {c.offTheLine ? 0.85 : 1.0, 1.0}) {
                const int x = from.x() + int(along * (to.x() - from.x())), y = from.y() + int(along * (to.y() - from.y()));
                EXPECT_FALSE(t.rect.left <= x && x < t.rect.right && t.rect.top <= y && y < t.rect.bottom)
                    << "over the measured line at " << along;
            }
        }
        EXPECT_EQ(seen, 3);
        Release(to);
    }
}

TEST_F(ViewFixture, DigitalZoomDoublesTheSourcePixels)
{
    Open(QStringLiteral("TEST"), 1, 300);
    Paint();
    // The cursor sits on the centre of the bar under it.
    Move({300, 200});
    const int cx = view->MouseController().Mouse().cursorX, cy = view->MouseController().Mouse().cursorY;
    ASSERT_EQ(cy, 200);
    ASSERT_NEAR(cx, 300, 10);
    const QImage plain = Paint();
    view->Look().digitalZoom = true;
    const QImage zoomed = Paint();
    int compared = 0;
    for (int j = 1; j < 49; ++j)
        for (int i = 1; i < 74; ++i) {
            const COLORREF src = PixelAt(plain, cx - 37 + i, cy - 25 + j);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    ASSERT_EQ(PixelAt(zoomed, cx - 75 + 2 * i + dx, cy - 50 + 2 * j + dy), src) << i << "," << j;
            ++compared;
        }
    EXPECT_GT(compared, 3000);
    EXPECT_EQ(PixelAt(zoomed, cx - 75, cy), 0x000000u) << "framed";
    EXPECT_EQ(PixelAt(zoomed, cx + 75, cy), 0x000000u);
}

TEST_F(ViewFixture, CrossHairModes)
{
    Open(QStringLiteral("TEST"), 1, 300);
    Paint();
    const FILETIME t = view->GetVisibleBarTime(30);
    const int x = int(view->TimeToBarCentreX(t, 0));
    const struct {
        int mode;
        bool shift;
        bool vertical, horizontal;
    } cases[] = {{0, false, false, false}, {0, true, true, false}, {1, false, true, true}, {2, false, false, false},
                 {3, false, true, true},   {4, false, true, false}};
    for (const auto& c : cases) {
        view->Look().crossMode = c.mode;
        Move({x, 150}, Qt::NoButton, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(view->MouseController().Mouse().cursorX, x);
        const QImage img = Paint();
        EXPECT_EQ(PixelAt(img, x, 60) == 0xDCDCDC, c.vertical) << c.mode << c.shift;
        EXPECT_EQ(PixelAt(img, 20, 150) == 0xDCDCDC, c.horizontal) << c.mode << c.shift;
    }
    EXPECT_NEAR(view->CrossValue(), view->GetObjectViewAt(0)->YToPrice(150), 1e-6);
}

TEST_F(ViewFixture, SyncedCursorFollowsOnlyWithACrossHair)
{
    Open(QStringLiteral("TEST"), 1, 300);
    Paint();
    const FILETIME t = view->GetVisibleBarTime(20);
    ASSERT_EQ(view->MouseController().Mouse().cursorX, -1) << "the mouse was never over it";
    view->ShowSyncedCursor(t);
    view->Look().crossMode = CChartView::kCrossVertical;
    QImage img = Paint();
    EXPECT_NE(PixelAt(img, int(view->TimeToBarCentreX(t, 0)), 60), 0xDCDCDCu);
    view->ShowSyncedCursor(t);
    img = Paint();
    EXPECT_EQ(PixelAt(img, int(view->TimeToBarCentreX(t, 0)), 60), 0xDCDCDCu);
}

// --- Frames

struct RecordingFrameHost : IChartFrameHost {
    void RemoveWindowFromPage(QWidget* f) override { removed.push_back(f); }
    std::vector<QWidget*> removed;
};

TEST(ChartFrames, LockedChartsCloseOnlyWithTheirWorkspace)
{
    TestViewHost host;
    host.ownLevel = 3;
    RecordingFrameHost frames;
    MessageBoxRecorder boxes;
    const struct {
        uint32_t stamp;
        bool workspace;
        bool closes;
    } cases[] = {{0, false, true}, {3, false, true}, {4, false, false}, {4, true, true}};
    for (const auto& c : cases) {
        for (bool floating : {false, true}) {
            boxes.Clear();
            frames.removed.clear();
            QWidget* frame;
            CChartView* view;
            if (floating) {
                auto* f = new CChartFrameFloat(host, frames);
                f->SetClosingWithWorkspace(c.workspace);
                frame = f;
                view = &f->View();
            } else {
                auto* f = new CChartFrame(host, frames);
                f->SetClosingWithWorkspace(c.workspace);
                frame = f;
                view = &f->View();
            }
            view->CreateMainSeries(QStringLiteral("TEST"), 1, 0);
            view->SetLockStamp(c.stamp);
            frame->setAttribute(Qt::WA_DeleteOnClose, false);
            const bool closed = frame->close();
            EXPECT_EQ(closed, c.closes) << c.stamp << c.workspace << floating;
            EXPECT_EQ(frames.removed.size(), c.closes ? 1u : 0u);
            ASSERT_EQ(boxes.Calls().size(), c.closes ? 0u : 1u);
            if (!c.closes) {
                EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("You cannot close locked chart"));
            }
            EXPECT_EQ(view->GetObjectViewCount(), c.closes ? 0 : 1);
            delete frame;
        }
    }
}

TEST(ChartFrames, PlacementRecord)
{
    sWindowPlacement p;
    p.length = 0;
    p.showCmd = kShowMaximized;
    p.left = 10;
    p.right = 300;
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    ASSERT_TRUE(WritePlacement(buf, p));
    EXPECT_EQ(buf.size(), 44);
    buf.seek(0);
    sWindowPlacement back;
    ASSERT_TRUE(ReadPlacement(buf, back));
    EXPECT_EQ(back.length, 44u);
    EXPECT_EQ(back.showCmd, kShowMaximized);
    EXPECT_EQ(back.right, 300);
    QBuffer shortBuf;
    shortBuf.setData(QByteArray(43, 'x'));
    shortBuf.open(QIODevice::ReadOnly);
    EXPECT_FALSE(ReadPlacement(shortBuf, back));
    EXPECT_EQ(back.right, 300) << "a short read changes nothing";
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(WritePlacement(readOnly, p)) << "a failed write is told";
}

// A vertical line's date box at the bottom of the chart: the time axis's labels it would cover
// are left out, wherever the line stands, also in a live paint after the line moved (the axis is
// kept from paint to paint).
TEST_F(ViewFixture, TheTimeAxisLeavesOutLabelsUnderAVerticalLinesDate)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 300);
    auto line = std::make_shared<CToolVL>(host.host);
    struct Closing {
        std::unique_ptr<CChartView>& v;
        ~Closing() { v.reset(); }
    } closing{view};
    Paint();
    const int bars = view->GetVisibleBarCount();
    ASSERT_GT(bars, 20);
    line->AddPoint(view->GetVisibleBarTime(0), 0, -1);
    line->BindScaleAtom(s->GetScaleAtom());
    CChartObjectView* lineView = view->AddObjectView(line.get(), view->Panes().GetAt(0));
    ASSERT_TRUE(lineView);
    QImage img;
    view->PaintInto(img, true);
    bool covering = false;
    for (int i = bars / 10; i < bars; i += bars / 7) {
        SCOPED_TRACE(i);
        line->AddPoint(view->GetVisibleBarTime(i), 0, -1);
        view->PaintInto(img, true);
        int x = 0;  // the line's column
        while (x < img.width() && PixelAt(img, x, 5) != 0xDC0000u)
            ++x;
        const auto& texts = view->TextRoom().Texts();
        const auto caption = std::find_if(texts.begin(), texts.end(),
                                          [&](const CTextRoom::sText& t) { return t.text == line->GetLabel(); });
        ASSERT_NE(caption, texts.end());
        const GdiRect date = caption->rect;
        for (const CTextRoom::sText& t : texts) {
            if (&t == &*caption)
                continue;
            // The box's fill in the text's cell, the line's own column aside.
            int under = 0;
            for (int y = t.rect.top; y < t.rect.bottom; ++y)
                for (int px = t.rect.left; px < t.rect.right; ++px)
                    under += px != x && PixelAt(img, px, y) == 0xDC0000u;
            EXPECT_EQ(under, 0) << "\"" << t.text.toStdString() << "\" under the date";
        }
        // Whether the axis has a label where the date goes.
        lineView->SetVisible(false);
        Paint();
        for (const CTextRoom::sText& t : view->TextRoom().Texts())
            covering |= t.rect.left < date.right && date.left < t.rect.right && t.rect.bottom > date.top;
        lineView->SetVisible(true);
    }
    EXPECT_TRUE(covering) << "the case needs an axis label where the date goes";
}

// A vertical line on the first or the last bar shown keeps its whole date on the time axis,
// beside the line, instead of past the window's left edge or under the buttons at its right end.
TEST_F(ViewFixture, AVerticalLineAtEitherEndShowsItsWholeDate)
{
    CBaseData* s = Open(QStringLiteral("TEST"), 1, 300);
    auto line = std::make_shared<CToolVL>(host.host);
    struct Closing {
        std::unique_ptr<CChartView>& v;
        ~Closing() { v.reset(); }
    } closing{view};
    Paint();
    const int bars = view->GetVisibleBarCount();
    ASSERT_GT(bars, 20);
    line->AddPoint(view->GetVisibleBarTime(0), 0, -1);
    line->BindScaleAtom(s->GetScaleAtom());
    ASSERT_TRUE(view->AddObjectView(line.get(), view->Panes().GetAt(0)));
    int first = 0;  // the first bar whose centre is in the plot
    while (view->TimeToBarCentreX(view->GetVisibleBarTime(first), 0) < 0)
        ++first;
    for (const int bar : {first, first + 1, bars - 2, bars - 1}) {
        SCOPED_TRACE(bar);
        line->AddPoint(view->GetVisibleBarTime(bar), 0, -1);
        QImage img;
        view->PaintInto(img, true);
        int x = 0;  // the line's column
        while (x < img.width() && PixelAt(img, x, 5) != 0xDC0000u)
            ++x;
        ASSERT_LE(x, view->GetPlotRight());
        const auto& texts = view->TextRoom().Texts();
        const auto caption = std::find_if(texts.begin(), texts.end(),
                                          [&](const CTextRoom::sText& t) { return t.text == line->GetLabel(); });
        ASSERT_NE(caption, texts.end());
        EXPECT_GE(caption->rect.left, 0);
        EXPECT_LE(caption->rect.right, view->GetPlotRight());
        EXPECT_TRUE(caption->rect.left - 2 <= x && x <= caption->rect.right + 2) << "beside its line at " << x;
    }
}

} // namespace
} // namespace kh::test
