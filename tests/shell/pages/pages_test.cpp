// Pages of the main window: a page of charts survives a restart byte for byte, old versions
// read, damaged pages are refused (and restored from their backups), the index and the tabs.

#include "tests/shell/login_support.h"
#include "tests/support/temp_env.h"

#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/view/chartframe.h"
#include "chart/view/chartview.h"
#include "core/kit/helpers.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "shell/charts/registries.h"
#include "shell/chartwindows.h"
#include "shell/frame/frameui.h"
#include "shell/mainframe.h"
#include "shell/pages/pagesections.h"
#include "shell/pages/pagecommands.h"
#include "shell/pages/pagedlgs.h"
#include "platform/msgbox_gui.h"
#include "shell/pages/workspace.h"
#include "shell/indicators/layersframe.h"
#include "resources/commands.h"
#include "resources/resource.h"
#include "windows/news/newswindows.h"
#include "windows/quotes/marketwatch.h"
#include "windows/quotes/timesales.h"
#include "windows/quotes/trafficlight.h"
#include "windows/rates/ratesframe.h"
#include "windows/rates/rateswindows.h"
#include "windows/windowkinds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWindowStateChangeEvent>
#include <QBuffer>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace kh;
using namespace kh::test;

namespace {

const QString kProfile = QStringLiteral("Pages");

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

template <class T>
void PutAt(QByteArray& b, qsizetype at, T v)
{
    std::memcpy(b.data() + at, &v, sizeof v);
}

template <class T>
T GetAt(const QByteArray& b, qsizetype at)
{
    T v{};
    std::memcpy(&v, b.constData() + at, sizeof v);
    return v;
}

// Size and CRC made right again after a change inside the body.
void Reseal(QByteArray& b)
{
    PutAt(b, 4, uint32_t(b.size() - 12));
    PutAt(b, 8, ComputeCrc32(b.constData() + 12, size_t(b.size() - 12)));
}

// A series of its own in the view, in `pane` (null: a new pane below).
CChartObject* AddSeries(CMainFrame& frame, CChartView& view, const QString& symbol, int period, CChartArea* pane)
{
    std::unique_ptr<CChartObject> made = frame.Factory().CreateChartObject(1);
    auto* main = dynamic_cast<IMainSeries*>(made.get());
    if (!main)
        return nullptr;
    main->SetSymbolAndPeriod(symbol, period);
    CChartObject* o = frame.Registries().RegisterChartObject(std::shared_ptr<CChartObject>(std::move(made)));
    view.AddObjectView(o, pane);
    view.Layout();
    return o;
}

// A page of three charts: a docked one of two panes and three series, a second docked one and
// a floating one.
void BuildPage(CMainFrame& frame)
{
    CChartView* first = frame.Charts().OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(AddSeries(frame, *first, QStringLiteral("GBPUSD"), 1, nullptr), nullptr);
    ASSERT_EQ(first->Panes().Count(), 2);
    ASSERT_NE(AddSeries(frame, *first, QStringLiteral("USDJPY"), 1, first->Panes().GetAt(1)), nullptr);
    first->Look().label = QStringLiteral("majors");
    CChartView* second = frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_NE(second, nullptr);
    CChartView* floating = frame.Charts().OpenChart(QStringLiteral("GBPUSD"), 1440, true);
    ASSERT_NE(floating, nullptr);
}

struct FrameRun {
    explicit FrameRun() : frame(kProfile)
    {
        ok = frame.OnCreate();
        frame.resize(1000, 700);
        frame.show();
    }
    // The bytes of the active page holding BuildPage's charts; the charts are closed again.
    QByteArray SavedPage()
    {
        CWorkspace* page = frame.ActiveWorkspace();
        QByteArray bytes;
        if (!page || (BuildPage(frame), !page->Serialize(bytes)))
            return {};
        page->CloseAllWindows();
        return bytes;
    }
    CMainFrame frame;
    bool ok = false;
};

// A damaged page's bytes: refused with a reason, and nothing of it stays open.
struct sDamage {
    const char* what;
    std::function<void(QByteArray&)> damage;
    const char* reason;  // part of LastError()
};

void ExpectRefused(CMainFrame& f, const QByteArray& good, const sDamage& c)
{
    CWorkspace* page = f.ActiveWorkspace();
    QByteArray bad = good;
    c.damage(bad);
    EXPECT_FALSE(page->Deserialize(bad)) << c.what;
    EXPECT_TRUE(page->LastError().contains(QLatin1String(c.reason))) << c.what << ": " << page->LastError().toStdString();
    EXPECT_EQ(f.Registries().GetChartObjectCount(), 0) << c.what;
    EXPECT_TRUE(f.Charts().Views().empty()) << c.what;
}

class PageFiles : public ::testing::Test {
protected:
    TempEnv env;
    MessageBoxRecorder boxes;
};

// A running frame and the bytes of its page of BuildPage's charts (closed again).
class SavedPage : public PageFiles {
protected:
    void SetUp() override
    {
        run = std::make_unique<FrameRun>();
        ASSERT_TRUE(run->ok);
        good = run->SavedPage();
        ASSERT_FALSE(good.isEmpty());
    }
    std::unique_ptr<FrameRun> run;
    QByteArray good;
};

} // namespace

TEST_F(PageFiles, APageOfChartsComesBackAfterARestartAndSavesToTheSameBytes)
{
    QString pagePath;
    {
        FrameRun run;
        ASSERT_TRUE(run.ok);
        CWorkspace* page = run.frame.ActiveWorkspace();
        ASSERT_NE(page, nullptr);
        BuildPage(run.frame);
        ASSERT_EQ(run.frame.Registries().GetChartObjectCount(), 5);
        pagePath = page->FilePath();
        run.frame.close();
    }
    // A new series writes its Kagi amount of 0.005, which reads back as 1.0: the bytes settle
    // after the first load, so the second and third runs are compared.
    QByteArray saved;
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE(restart);
        const QByteArray before = FileBytes(pagePath);
        ASSERT_GT(before.size(), 12);
        EXPECT_EQ(GetAt<uint32_t>(before, 0), 93u);
        EXPECT_EQ(GetAt<uint32_t>(before, 4), uint32_t(before.size() - 12));
        EXPECT_EQ(GetAt<uint32_t>(before, 8), ComputeCrc32(before.constData() + 12, size_t(before.size() - 12)));
        EXPECT_EQ(FileBytes(QFileInfo(pagePath).absolutePath() + QStringLiteral("/Backup/") +
                            QFileInfo(pagePath).fileName()),
                  before);
        EXPECT_TRUE(QFile::exists(pagePath + QStringLiteral(".JPG")));

        FrameRun again;
        ASSERT_TRUE(again.ok);
        CMainFrame& f = again.frame;
        ASSERT_EQ(f.Pages().Workspaces().Count(), 1);
        ASSERT_EQ(f.Charts().DockedFrames().size(), 2u);
        ASSERT_EQ(f.Charts().FloatingFrames().size(), 1u);
        EXPECT_EQ(f.Registries().GetChartObjectCount(), 5);
        CChartView& first = f.Charts().DockedFrames()[0]->View();
        EXPECT_EQ(first.Panes().Count(), 2);
        EXPECT_EQ(first.GetObjectViewCount(), 3);
        EXPECT_EQ(first.Look().label, QStringLiteral("majors"));
        // The layers window shows the chart the page made active, with its objects.
        const auto active = [&]() -> CChartView* {
            auto* sub = qobject_cast<CChartFrame*>(f.MdiClient()->currentSubWindow());
            return sub ? &sub->View() : nullptr;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return active() && f.LayersFrame()->Chart() == active(); }));
        f.LayersFrame()->window()->show();
        EXPECT_GT(f.LayersFrame()->List()->topLevelItemCount(), 0);
        EXPECT_TRUE(boxes.Calls().empty()) << boxes.Calls().front().text.toStdString();
        if (restart == 2) {
            QByteArray bytes;
            ASSERT_TRUE(f.ActiveWorkspace()->Serialize(bytes));
            EXPECT_EQ(bytes, saved);
        }
        f.close();
        saved = FileBytes(pagePath);
    }
}

// A chart's link to a rates window is kept in the page as that window's place: the chart
// linked before the page was written is linked to the same window after it is read. A place
// the page holds no window for opens the chart unlinked and says so; the other links stay.
TEST_F(PageFiles, ChartsKeepTheirLinksToRatesWindows)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    CWorkspace* page = f.ActiveWorkspace();
    CRatesWindows* rates = f.RatesWindows();
    ASSERT_TRUE(page && rates);
    ASSERT_TRUE(rates->NewFrame() && rates->NewFrame());
    CChartView* euro = f.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
    CChartView* pound = f.Charts().OpenChart(QStringLiteral("GBPUSD"), 60);
    CChartView* yen = f.Charts().OpenChart(QStringLiteral("USDJPY"), 60, true);
    ASSERT_TRUE(euro && pound && yen);
    ASSERT_TRUE(rates->LinkChartAtIndex(0, euro));
    // Linked again elsewhere, the chart leaves its first window.
    ASSERT_TRUE(rates->LinkChartAtIndex(1, euro));
    ASSERT_TRUE(rates->LinkChartAtIndex(0, yen));
    EXPECT_FALSE(rates->Frames()[0]->View().IsLinked(euro));
    QByteArray good;
    ASSERT_TRUE(page->Serialize(good));
    page->CloseAllWindows();

    // The links of the charts by their symbols after a read: the place of the window, or -1.
    auto links = [&] {
        std::map<QString, int> out;
        for (CChartView* v : f.Charts().Views())
            out[v->GetOnlyMainSeries()->GetSymbolName()] = rates->IndexLinking(v);
        return out;
    };
    ASSERT_TRUE(page->Deserialize(good)) << page->LastError().toStdString();
    EXPECT_EQ(links(), (std::map<QString, int>{{"EURUSD", 1}, {"GBPUSD", -1}, {"USDJPY", 0}}));
    EXPECT_TRUE(page->LastLoadNotes().isEmpty()) << page->LastLoadNotes().join(u'\n').toStdString();
    page->CloseAllWindows();

    // The link indices end the page, docked charts first, in the order they were written.
    const qsizetype euroLink = good.size() - 12;
    ASSERT_EQ(GetAt<int32_t>(good, euroLink), 1);
    const struct {
        int32_t index;
        const char* note;
    } damaged[] = {
        {2, "Chart 1: it was linked to rates window 3 of 2; it opens unlinked"},
        {-2, "Chart 1: it was linked to rates window -1 of 2; it opens unlinked"},
        {INT32_MIN, "Chart 1: it was linked to rates window -2147483647 of 2; it opens unlinked"},
    };
    for (const auto& c : damaged) {
        QByteArray bad = good;
        PutAt(bad, euroLink, c.index);
        Reseal(bad);
        ASSERT_TRUE(page->Deserialize(bad)) << c.index << ": " << page->LastError().toStdString();
        EXPECT_EQ(links(), (std::map<QString, int>{{"EURUSD", -1}, {"GBPUSD", -1}, {"USDJPY", 0}})) << c.index;
        EXPECT_EQ(page->LastLoadNotes(), QStringList{QString::fromUtf8(c.note)}) << c.index;
        page->CloseAllWindows();
    }
}

// The page keeps its charts from the back to the front: the chart in front when the program
// ended is in front, and active, after the restart; the others keep their order behind it,
// inactive.
TEST_F(PageFiles, TheChartInFrontAtTheEndIsInFrontAfterARestart)
{
    auto titles = [](QMdiArea* mdi) {
        QStringList out;
        for (QMdiSubWindow* w : mdi->subWindowList(QMdiArea::StackingOrder))
            out << w->windowTitle();
        return out;
    };
    QStringList before;
    {
        FrameRun run;
        ASSERT_TRUE(run.ok);
        CChartView* eur = run.frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
        ASSERT_TRUE(eur);
        ASSERT_TRUE(run.frame.Charts().OpenChart(QStringLiteral("GBPUSD"), 60));
        ASSERT_TRUE(run.frame.Charts().OpenChart(QStringLiteral("USDJPY"), 60));
        QMdiArea* mdi = run.frame.MdiClient();
        mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(eur->parentWidget()));
        before = titles(mdi);
        ASSERT_EQ(before.size(), 3);
        ASSERT_TRUE(before.back().startsWith(QStringLiteral("EURUSD"))) << before.join(u'|').toStdString();
        run.frame.close();
    }
    // Each frame's activations while the page comes back.
    struct Activations : QObject {
        std::map<const QObject*, int> of;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            auto* frame = qobject_cast<QMdiSubWindow*>(o);
            if (frame && e->type() == QEvent::WindowStateChange && (frame->windowState() & Qt::WindowActive) &&
                !(static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowActive))
                ++of[o];
            return false;
        }
    } activations;
    qApp->installEventFilter(&activations);
    FrameRun again;
    ASSERT_TRUE(again.ok);
    QMdiArea* mdi = again.frame.MdiClient();
    // The bar has the chart's menus (Print is one) before a single event is handled, and once
    // the page is up it holds no others: not the main window's, built first and then replaced.
    QMenuBar* bar = again.frame.Ui().CommandBar();
    // The bar's own menu of what does not fit has no title.
    auto menus = [bar](bool shown) {
        QList<QMenu*> out;
        for (QMenu* m : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            if (!m->title().isEmpty() && bar->actions().contains(m->menuAction()) == shown)
                out << m;
        return out;
    };
    const QList<QMenu*> shown = menus(true);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](QMenu* m) {
        const QList<QAction*> items = m->actions();
        return std::any_of(items.begin(), items.end(), [](QAction* a) { return a->data().toUInt() == res::cmd::Print; });
    }));
    QApplication::processEvents();
    qApp->removeEventFilter(&activations);
    EXPECT_TRUE(menus(false).empty()) << menus(false).size();
    EXPECT_EQ(titles(mdi), before);
    ASSERT_TRUE(mdi->activeSubWindow());
    EXPECT_EQ(mdi->activeSubWindow()->windowTitle(), before.back());
    // Each title bar shows its title: drawn again once the title is set anew, it looks the same.
    for (QMdiSubWindow* w : mdi->subWindowList()) {
        const QRect bar(0, 0, w->width(), w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w));
        const QImage shown = w->grab(bar).toImage();
        const QString title = w->windowTitle();
        w->setWindowTitle(title + u'.');
        w->setWindowTitle(title);
        EXPECT_EQ(w->grab(bar).toImage(), shown) << title.toStdString();
    }
    // The charts behind it show without taking the activation in turn: inactive, and usable.
    for (QMdiSubWindow* w : mdi->subWindowList()) {
        if (w != mdi->activeSubWindow())
            EXPECT_EQ(activations.of[w], 0) << w->windowTitle().toStdString();
        EXPECT_TRUE(w->isEnabled() && w->widget()->isEnabled()) << w->windowTitle().toStdString();
        EXPECT_EQ(bool(w->windowState() & Qt::WindowActive), w == mdi->activeSubWindow()) << w->windowTitle().toStdString();
    }
    again.frame.close();
}

// Every window of a page comes back as it was, after a restart (read before the window shows)
// and read again in a shown window: a maximised one maximised, and restored at the rectangle it
// had before it was maximised; the others at their places in the normal state, whichever was
// read first.
TEST_F(PageFiles, EveryWindowComesBackInItsStateAndPlaceAfterARestart)
{
    const auto find = [](QMdiArea* mdi, const QString& title) -> QMdiSubWindow* {
        for (QMdiSubWindow* w : mdi->subWindowList())
            if (w->windowTitle().startsWith(title))
                return w;
        return nullptr;
    };
    QRect rates, watch, chart;
    {
        FrameRun run;
        ASSERT_TRUE(run.ok);
        QMdiArea* mdi = run.frame.MdiClient();
        ASSERT_TRUE(run.frame.Charts().OpenChart(QStringLiteral("EURUSD"), 60));
        run.frame.Ui().Router().Dispatch(res::cmd::Rates);
        run.frame.Ui().Router().Dispatch(res::cmd::MarketWatch);
        QApplication::processEvents();
        QMdiSubWindow* quotes = find(mdi, QStringLiteral("Quotes"));
        ASSERT_TRUE(quotes && find(mdi, QStringLiteral("Market Watch")) && find(mdi, QStringLiteral("EURUSD")));
        rates = quotes->geometry();
        watch = find(mdi, QStringLiteral("Market Watch"))->geometry();
        chart = find(mdi, QStringLiteral("EURUSD"))->geometry();
        mdi->setActiveSubWindow(quotes);
        quotes->showMaximized();
        QApplication::processEvents();
        ASSERT_NE(quotes->geometry(), rates);
        run.frame.close();
    }
    FrameRun again;
    ASSERT_TRUE(again.ok);
    QApplication::processEvents();
    CWorkspace* page = again.frame.ActiveWorkspace();
    QByteArray bytes;
    ASSERT_TRUE(page->Serialize(bytes));
    QMdiArea* mdi = again.frame.MdiClient();
    for (const char* when : {"restarted", "read again"}) {
        SCOPED_TRACE(when);
        if (QLatin1String(when) == QLatin1String("read again")) {
            page->CloseAllWindows();
            ASSERT_TRUE(page->Deserialize(bytes)) << page->LastError().toStdString();
            QApplication::processEvents();
        }
        QMdiSubWindow* quotes = find(mdi, QStringLiteral("Quotes"));
        ASSERT_TRUE(quotes && find(mdi, QStringLiteral("Market Watch")) && find(mdi, QStringLiteral("EURUSD")));
        EXPECT_TRUE(quotes->isMaximized());
        for (const auto& [title, place] :
             {std::pair(QStringLiteral("Market Watch"), watch), std::pair(QStringLiteral("EURUSD"), chart)}) {
            QMdiSubWindow* w = find(mdi, title);
            EXPECT_FALSE(w->isMaximized() || w->isMinimized()) << title.toStdString();
            EXPECT_EQ(w->geometry(), place) << title.toStdString();
        }
        // The chart fills its frame inside the border and below a title bar as tall as the
        // other windows' (its geometry constraints were worked out before it showed).
        QMdiSubWindow* c = find(mdi, QStringLiteral("EURUSD"));
        EXPECT_GT(c->contentsMargins().top(), c->contentsMargins().bottom());
        EXPECT_EQ(c->contentsMargins(), find(mdi, QStringLiteral("Market Watch"))->contentsMargins());
        EXPECT_EQ(c->widget()->geometry(), c->contentsRect());
        quotes->showNormal();
        EXPECT_EQ(quotes->geometry(), rates);
    }
    again.frame.close();
}

namespace {

// A page of `version` without windows or objects, with every section the version has.
QByteArray CraftedPage(uint32_t version, uint32_t lock)
{
    QByteArray b;
    auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    u32(version);
    if (version > 20) {
        u32(0);
        u32(0);
    }
    if (version > 79)
        u32(lock);
    u32(0);  // rates
    if (version > 22)
        u32(0);
    if (version > 60)
        u32(0);
    if (version > 36)
        u32(0);
    u32(0);  // objects
    u32(0);  // tools
    if (version >= 68) {
        u32(0);
        if (version > 68) {
            u32(110);
            u32(70);
            u32(80);
        }
    }
    u32(0);  // docked charts
    if (version > 18)
        u32(0);
    if (version > 20)
        Reseal(b);
    return b;
}

} // namespace

TEST_F(PageFiles, EveryVersionGateReadsFromACraftedFile)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CWorkspace* page = run.frame.ActiveWorkspace();
    struct Case {
        uint32_t version;
        uint32_t lock;
        uint32_t expectedLock;
    };
    // Each version around a gate: floating charts (18), size and CRC (20), market watch (22),
    // time & sales (36), news (60), traffic light (68, widths above 68), lock stamp (79).
    const Case cases[] = {{1, 0, 0},   {18, 0, 0},  {19, 0, 0},  {20, 0, 0},  {21, 0, 0},  {22, 0, 0},
                          {23, 0, 0},  {36, 0, 0},  {37, 0, 0},  {60, 0, 0},  {61, 0, 0},  {67, 0, 0},
                          {68, 0, 0},  {69, 0, 0},  {79, 5, 0},  {80, 5, 5},  {93, 7, 7}};
    for (const Case& c : cases) {
        page->SetLockStamp(99);
        EXPECT_TRUE(page->Deserialize(CraftedPage(c.version, c.lock)))
            << "version " << c.version << ": " << page->LastError().toStdString();
        EXPECT_EQ(page->LockStamp(), c.expectedLock) << "version " << c.version;
    }
    // A section a version does not have is left over at the end: the reader did not skip it.
    QByteArray v67 = CraftedPage(67, 0);
    v67.append(QByteArray(4, '\0'));
    Reseal(v67);
    EXPECT_FALSE(page->Deserialize(v67));
    EXPECT_FALSE(page->Deserialize(CraftedPage(94, 0))) << "a newer version is refused";
}

TEST_F(SavedPage, DamagedPagesAreRefusedAndLeaveNothingOpen)
{
    CMainFrame& f = run->frame;
    CWorkspace* page = f.ActiveWorkspace();

    // Offsets of a version-93 page: 12-byte header, lock stamp, four quote-window counts, then
    // the object list's count (32) and its first record: source index (36), type id (40).
    const sDamage cases[] = {
        {"size one byte short", [](QByteArray& b) { PutAt(b, 4, GetAt<uint32_t>(b, 4) - 1); }, "bytes"},
        {"CRC", [](QByteArray& b) { PutAt(b, 8, GetAt<uint32_t>(b, 8) ^ 1u); }, "CRC"},
        {"cut and resealed", [](QByteArray& b) { b.chop(40); Reseal(b); }, ""},
        {"object count past the end", [](QByteArray& b) { PutAt(b, 32, uint32_t(1000000)); Reseal(b); }, "past the end"},
        {"source index out of range", [](QByteArray& b) { PutAt(b, 36, int32_t(7)); Reseal(b); }, "names no object"},
        {"unknown type id", [](QByteArray& b) { PutAt(b, 40, uint32_t(55555)); Reseal(b); }, "unknown object type"},
        {"rates windows past the end", [](QByteArray& b) { PutAt(b, 16, uint32_t(0xFFFFFFFF)); Reseal(b); }, "rates"},
        // Window counts are checked before a window opens: one changed byte is no thousand windows.
        {"market watch windows past the end", [](QByteArray& b) { PutAt(b, 20, uint32_t(0x10000)); Reseal(b); },
         "market watch window count"},
        {"news windows past the end", [](QByteArray& b) { PutAt(b, 24, uint32_t(185 << 8)); Reseal(b); },
         "news window count"},
        {"time & sales windows past the end", [](QByteArray& b) { PutAt(b, 28, uint32_t(0xFFFFFFFF)); Reseal(b); },
         "time & sales window count"},
        {"bytes behind the last section", [](QByteArray& b) { b.append("xx"); Reseal(b); }, "follow"},
        {"empty", [](QByteArray& b) { b.clear(); }, "empty"},
    };
    for (const sDamage& c : cases)
        ExpectRefused(f, good, c);
    // A kind id with upper bits set names the kind of its low 20 bits.
    QByteArray upper = good;
    PutAt(upper, 40, uint32_t(1) | 0xFFF00000u);
    Reseal(upper);
    EXPECT_TRUE(page->Deserialize(upper)) << page->LastError().toStdString();
    page->CloseAllWindows();
    // The good bytes still read after all that.
    EXPECT_TRUE(page->Deserialize(good)) << page->LastError().toStdString();
    EXPECT_EQ(f.Charts().Views().size(), 3u);
}

// Market watch and time & sales are built: their commands open them on the page, and a page
// holding them reads and writes the same bytes again.
TEST_F(SavedPage, QuoteWindowsOfAPageReloadTheSame)
{
    CMainFrame& f = run->frame;
    CWorkspace* page = f.ActiveWorkspace();
    ASSERT_TRUE(page->Deserialize(good)) << page->LastError().toStdString();
    const qsizetype before = f.MdiClient()->subWindowList().size();
    f.Ui().Router().Dispatch(res::cmd::MarketWatch);
    EXPECT_EQ(f.MdiClient()->subWindowList().size(), before + 1);
    ASSERT_NE(qobject_cast<CMarketWatchFrame*>(f.MdiClient()->subWindowList().back()), nullptr);
    OpenTimeSales(*f.WindowHost(), QStringLiteral("LKOH"));
    QByteArray saved;
    ASSERT_TRUE(page->Serialize(saved));
    EXPECT_EQ(GetAt<uint32_t>(saved, 20), 1u) << "one market watch";
    page->CloseAllWindows();
    ASSERT_TRUE(page->Deserialize(saved)) << page->LastError().toStdString();
    EXPECT_EQ(f.Charts().Views().size(), 3u);
    QByteArray again;
    ASSERT_TRUE(page->Serialize(again));
    EXPECT_EQ(again, saved);
    page->CloseAllWindows();
}

// "Replace Tickers in Quotes Windows" (F6) reaches the page's market watch windows: the tiles of
// the old ticker show the new one where they stood, the others keep theirs.
TEST_F(SavedPage, ReplaceTickersInQuoteWindowsReachesTheMarketWatch)
{
    CMainFrame& f = run->frame;
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Ui().Router().Dispatch(res::cmd::MarketWatch);
    auto* watch = qobject_cast<CMarketWatchFrame*>(f.MdiClient()->subWindowList().back());
    ASSERT_NE(watch, nullptr);
    auto names = [&] {
        QStringList out;
        for (const CMWItemPtr& t : watch->View().Tiles())
            out << t->Name();
        return out;
    };
    ASSERT_EQ(names(), (QStringList{QStringLiteral("EURUSD"), QStringLiteral("MICEX"), QStringLiteral("LKOH")}));
    ModalDriver driver;
    driver.Then(int(res::IDD_REPLACE), [](QDialog* dlg) {
        QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("1423")), QStringLiteral("LKOH"));
        QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("1517")), QStringLiteral("GAZP"));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    QTest::keyClick(&f, Qt::Key_F6);
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("EURUSD"), QStringLiteral("MICEX"), QStringLiteral("GAZP")}));
    EXPECT_EQ(watch->View().Tiles()[2]->X(), 0) << "the tile keeps its place";
    EXPECT_EQ(watch->View().Tiles()[2]->Y(), 120);
    f.ActiveWorkspace()->CloseAllWindows();
}

// The traffic light's rows are the page's: written by registry position, read back onto the
// page's objects; a row naming an object the page does not hold opens the light empty and says so.
TEST_F(SavedPage, TheTrafficLightOfAPageReloadsTheSame)
{
    CMainFrame& f = run->frame;
    CWorkspace* page = f.ActiveWorkspace();
    CTLightFrame* light = f.TrafficLight();
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(page->Deserialize(good)) << page->LastError().toStdString();
    CChartObject* first = f.Registries().GetChartObjectAt(0);
    CChartObject* second = f.Registries().GetChartObjectAt(1);
    ASSERT_NE(second, nullptr);
    const std::vector<uint32_t> marks{MarkCode(kMarkRed, 0), MarkCode(kMarkGreen, 4)};
    light->AddRow({second, 0, QStringLiteral("Lamp"), marks});
    light->AddRow({first, 0, QStringLiteral("Torch"), {}});
    light->SetColumnWidths({120, 71, 82});
    QByteArray saved;
    ASSERT_TRUE(page->Serialize(saved));
    page->CloseAllWindows();
    EXPECT_TRUE(light->Rows().empty());
    EXPECT_EQ(light->ColumnWidths(), (std::array<uint32_t, 3>{120, 71, 82})) << "closing a page keeps the widths";

    ASSERT_TRUE(page->Deserialize(saved)) << page->LastError().toStdString();
    ASSERT_EQ(light->Rows().size(), 2u);
    EXPECT_EQ(light->Rows()[0].object, f.Registries().GetChartObjectAt(1));
    EXPECT_EQ(light->Rows()[0].alias, QStringLiteral("Lamp"));
    EXPECT_EQ(light->Rows()[0].marks, marks);
    EXPECT_EQ(light->ColumnWidths(), (std::array<uint32_t, 3>{120, 71, 82}));
    QByteArray again;
    ASSERT_TRUE(page->Serialize(again));
    EXPECT_EQ(again, saved);
    page->CloseAllWindows();

    // A row naming an object the page does not hold is left out alone: the row after it stays,
    // and the page's one message counts what went.
    const QByteArray alias(reinterpret_cast<const char*>(u"Lamp"), 8);
    const qsizetype at = saved.indexOf(alias);
    ASSERT_GT(at, 8);
    QByteArray bad = saved;
    PutAt(bad, at - 8, int32_t(99));
    Reseal(bad);
    boxes.Clear();
    ASSERT_TRUE(page->Deserialize(bad)) << page->LastError().toStdString();
    EXPECT_EQ(f.Charts().Views().size(), 3u) << "the page's charts open";
    ASSERT_EQ(light->Rows().size(), 1u);
    EXPECT_EQ(light->Rows()[0].alias, QStringLiteral("Torch"));
    EXPECT_EQ(light->Rows()[0].object, f.Registries().GetChartObjectAt(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Calls().empty(); }));
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_TRUE(boxes.Calls().back().text.contains(QStringLiteral("Traffic Light: 1 of 2 rows left out")))
        << boxes.Calls().back().text.toStdString();
    page->CloseAllWindows();
}

namespace {

// A news list record: a placement of the rectangle, two column widths, and from version 62 the
// caption and filter flags.
QByteArray NewsRecord(QRect r, uint32_t width0, uint32_t width1, int caption = -1, uint32_t filter = 0)
{
    QByteArray b;
    auto u32 = [&b](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    for (uint32_t v : {44u, 0u, 1u, uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1)})
        u32(v);
    for (int v : {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()})
        u32(uint32_t(v));
    u32(width0);
    u32(width1);
    if (caption >= 0) {
        u32(uint32_t(caption));
        u32(filter);
    }
    return b;
}

std::vector<CNewsFrame*> NewsFrames(CMainFrame& f)
{
    std::vector<CNewsFrame*> out;
    for (QMdiSubWindow* w : f.MdiClient()->subWindowList(QMdiArea::CreationOrder))
        if (auto* n = qobject_cast<CNewsFrame*>(w))
            out.push_back(n);
    return out;
}

} // namespace

// The news list is built: a page's news records open news windows, which write the same bytes
// back; a page of version 61 has no caption or filter field. The "News" command opens one more.
TEST_F(SavedPage, NewsWindowsOfAPageComeBackByteForByte)
{
    CMainFrame& f = run->frame;
    CWorkspace* page = f.ActiveWorkspace();
    QByteArray section("\x02\0\0\0", 4);
    section += NewsRecord(QRect(10, 20, 400, 300), 120, 250, 0, 1);
    section += NewsRecord(QRect(40, 50, 500, 200), 80, 300, 1, 0);
    QByteArray withWindows = good;
    ASSERT_EQ(GetAt<uint32_t>(withWindows, 24), 0u);
    withWindows.replace(24, 4, section);
    Reseal(withWindows);
    ASSERT_TRUE(page->Deserialize(withWindows)) << page->LastError().toStdString();
    std::vector<CNewsFrame*> news = NewsFrames(f);
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0]->windowTitle(), QStringLiteral("News: Filtered"));
    EXPECT_TRUE(news[0]->windowFlags().testFlag(Qt::FramelessWindowHint)) << "caption hidden";
    EXPECT_EQ(news[0]->View().List()->columnWidth(0), 120);
    EXPECT_EQ(news[0]->geometry(), QRect(10, 20, 400, 300));
    EXPECT_EQ(news[1]->windowTitle(), QStringLiteral("News"));
    EXPECT_FALSE(news[1]->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(f.Charts().Views().size(), 3u) << "the charts behind the section read as before";

    QByteArray saved;
    ASSERT_TRUE(page->Serialize(saved));
    EXPECT_EQ(saved.mid(24, section.size()).toHex(), section.toHex());
    // A window moved and its filter turned off writes what it shows now.
    news[1]->move(60, 70);
    news[0]->View().OnCommand(CNewsView::kSimpleFilter);
    QByteArray changed;
    ASSERT_TRUE(page->Serialize(changed));
    EXPECT_EQ(GetAt<int32_t>(changed, 28 + 60 + 28), 60);
    EXPECT_EQ(GetAt<uint32_t>(changed, 28 + 56), 0u);
    page->CloseAllWindows();
    EXPECT_TRUE(NewsFrames(f).empty()) << "the news windows close with the page";

    ExpectRefused(f, withWindows, {"a record cut short", [&](QByteArray& b) {
                                       b.truncate(28 + 60 + 50);
                                       Reseal(b);
                                   },
                                   "news window 2"});
    EXPECT_TRUE(NewsFrames(f).empty());
    // More windows of a kind than a page opens: refused before the first one opens.
    QByteArray many(reinterpret_cast<const char*>(&kMostPageWindows), 4);
    for (uint32_t i = 0; i < kMostPageWindows; ++i)
        many += NewsRecord(QRect(10, 20, 400, 300), 120, 250, 1, 0);
    QByteArray most = good;
    most.replace(24, 4, many);
    Reseal(most);
    ASSERT_TRUE(page->Deserialize(most)) << page->LastError().toStdString();
    EXPECT_EQ(NewsFrames(f).size(), size_t(kMostPageWindows));
    page->CloseAllWindows();
    ExpectRefused(f, most, {"one window more than a page opens", [&](QByteArray& b) {
                                const uint32_t more = kMostPageWindows + 1;
                                b.insert(28 + 60, NewsRecord(QRect(0, 0, 300, 200), 90, 200, 1, 0));
                                PutAt(b, 24, more);
                                Reseal(b);
                            },
                            "a page opens at most 64"});
    EXPECT_TRUE(NewsFrames(f).empty());

    // Version 61: the placement and the widths only; caption shown, filter off.
    QByteArray v61 = CraftedPage(61, 0);
    v61.replace(20, 4, QByteArray("\x01\0\0\0", 4) + NewsRecord(QRect(0, 0, 300, 200), 90, 200));
    Reseal(v61);
    ASSERT_TRUE(page->Deserialize(v61)) << page->LastError().toStdString();
    news = NewsFrames(f);
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0]->windowTitle(), QStringLiteral("News"));
    EXPECT_EQ(news[0]->View().Filter(), 0u);
    EXPECT_TRUE(news[0]->View().CaptionShown());
    EXPECT_EQ(news[0]->View().List()->columnWidth(1), 200);
    page->CloseAllWindows();

    f.Ui().Router().Dispatch(res::cmd::News);
    EXPECT_EQ(NewsFrames(f).size(), 1u);
    page->CloseAllWindows();
}

// The window sections of the page layout, in file order, and the versions above which each is
// there, are the window kinds' registrations.
TEST(WindowKinds, ThePageLayoutsWindowSectionsAreRegistered)
{
    struct Section {
        int number;
        const char* name;
        uint32_t after;
    } const layout[] = {{0, "rates", 0}, {1, "market watch", 22}, {2, "news", 60}, {3, "time & sales", 36}};
    std::vector<const sWindowKind*> sections = BuiltInWindowKinds().PageSections();
    std::erase_if(sections, [](const sWindowKind* k) { return k->sectionAfter == kTailSection; });
    ASSERT_EQ(sections.size(), std::size(layout));
    for (size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i]->section, layout[i].number) << i;
        EXPECT_EQ(sections[i]->name, QLatin1String(layout[i].name)) << i;
        EXPECT_EQ(sections[i]->sectionAfter, layout[i].after) << i;
        EXPECT_TRUE(sections[i]->readRecord) << layout[i].name;
    }
}

// A section of windows whose kind has no record reader cannot be walked: it fails the page. An
// empty one is kept all the same.
TEST(WindowKinds, ASectionOfAKindWithoutARecordReaderIsRefusedUnlessEmpty)
{
    const CWindowKinds none;
    for (uint32_t count : {1u, 0u}) {
        QByteArray bytes(reinterpret_cast<const char*>(&count), 4);
        bytes.append(QByteArray(60, '\0'));
        QBuffer f(&bytes);
        f.open(QIODevice::ReadOnly);
        sKeptSection kept;
        QString error;
        EXPECT_EQ(ReadKeptSection(f, 93, 2, QStringLiteral("news"), none, kept, error), count == 0) << count;
        if (count == 0)
            EXPECT_EQ(kept.bytes, bytes.left(4));
        else
            EXPECT_TRUE(error.contains(QStringLiteral("cannot open"))) << error.toStdString();
    }
}

TEST_F(PageFiles, ADamagedPageIsRestoredFromItsBackupAndKeptAside)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    CWorkspace* page = f.ActiveWorkspace();
    BuildPage(f);
    ASSERT_TRUE(page->SaveWithBackup());
    const QByteArray good = FileBytes(page->FilePath());
    page->CloseAllWindows();

    QByteArray bad = good;
    PutAt(bad, 4, GetAt<uint32_t>(bad, 4) + 1);
    WriteBytes(page->FilePath(), bad);
    ASSERT_TRUE(page->LoadWithRestore()) << page->LastError().toStdString();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Invalid Workspace File, trying to restore from backup"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("General Error"));
    EXPECT_EQ(f.Charts().Views().size(), 3u);
    EXPECT_EQ(f.Registries().GetChartObjectCount(), 5) << "nothing of the failed attempt is left behind";
    EXPECT_EQ(FileBytes(page->FilePath()), good);
    EXPECT_EQ(FileBytes(page->FilePath() + QStringLiteral(".bad")), bad);

    // Both damaged: the load fails and nothing stays open.
    page->CloseAllWindows();
    WriteBytes(page->FilePath(), bad);
    WriteBytes(page->BackupPath(), bad);
    EXPECT_FALSE(page->LoadWithRestore());
    EXPECT_TRUE(f.Charts().Views().empty());
    EXPECT_EQ(f.Registries().GetChartObjectCount(), 0);
}

TEST_F(PageFiles, APageThatCannotBeReadIsNeverSavedOver)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    f.Charts().OpenChart(QStringLiteral("EURUSD"), 1);
    f.Pages().NewPage();
    CWorkspace* first = f.Pages().Workspaces().GetAt(0);
    const QByteArray readable = FileBytes(first->FilePath());
    ASSERT_GT(readable.size(), 12);
    // A page of a later version, in the file and its backup.
    QByteArray newer = readable;
    PutAt(newer, 0, uint32_t(CWorkspace::kVersion + 1));
    WriteBytes(first->FilePath(), newer);
    WriteBytes(first->BackupPath(), newer);
    // The head of each box's text, before its code or the page's name.
    auto texts = [&] {
        QStringList out;
        for (const MessageBoxCall& call : boxes.Calls())
            out << call.text.left(call.text.indexOf(QRegularExpression(QStringLiteral("[,\"]")))).trimmed();
        return out;
    };

    boxes.Clear();
    f.Pages().SwitchPage(0);
    EXPECT_EQ(texts(), (QStringList{"Invalid Workspace File", "Error on loading the Page"}));
    EXPECT_TRUE(f.Charts().Views().empty());
    f.Pages().SwitchPage(1);
    EXPECT_EQ(FileBytes(first->FilePath()), newer) << "leaving the empty page wrote nothing";
    EXPECT_EQ(FileBytes(first->BackupPath()), newer);
    EXPECT_EQ(boxes.Calls().size(), 2u) << "and told nothing more";

    // A chart opened on it meanwhile cannot be kept: the save says so and the files stay.
    f.Pages().SwitchPage(0);
    f.Charts().OpenChart(QStringLiteral("GBPUSD"), 5);
    boxes.Clear();
    f.Pages().SwitchPage(1);
    EXPECT_EQ(texts(), QStringList{"Error on saving the Page"});
    EXPECT_TRUE(boxes.Calls()[0].text.contains(first->FilePath())) << boxes.Calls()[0].text.toStdString();
    EXPECT_EQ(FileBytes(first->FilePath()), newer);
    EXPECT_EQ(FileBytes(first->BackupPath()), newer);

    // Once the file reads again, the page saves as any other.
    WriteBytes(first->FilePath(), readable);
    f.Pages().SwitchPage(0);
    ASSERT_EQ(f.Charts().Views().size(), 1u);
    f.Charts().OpenChart(QStringLiteral("USDJPY"), 60);
    f.Pages().SwitchPage(1);
    EXPECT_NE(FileBytes(first->FilePath()), readable);
    EXPECT_EQ(FileBytes(first->BackupPath()), FileBytes(first->FilePath()));

    // With neither file there, nothing can be lost: the page is written when it is left.
    QFile::remove(first->FilePath());
    QFile::remove(first->BackupPath());
    f.Pages().SwitchPage(0);
    f.Pages().SwitchPage(1);
    EXPECT_TRUE(QFile::exists(first->FilePath()));
}

TEST_F(PageFiles, AChartRecordRefusedPartWayGivesBackTheUsesItsViewsTook)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    BuildPage(f);
    CChartRegistries& registries = f.Registries();
    auto uses = [&] {
        std::vector<int> u;
        for (int i = 0; i < registries.GetChartObjectCount(); ++i)
            u.push_back(registries.GetChartObjectAt(i)->GetUseCount());
        return u;
    };
    const std::vector<int> before = uses();
    ASSERT_EQ(before.size(), 5u);

    // The first chart's record without its last field: all three of its views are read by then.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(f.Charts().DockedFrames()[0]->View().Record().Save(out));
    QBuffer in;
    in.setData(out.data().chopped(4));
    in.open(QIODevice::ReadOnly);
    CChartFrame* extra = f.Charts().NewChartFrame();
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->View().Record().Load(in, int(CWorkspace::kVersion)));
    EXPECT_EQ(uses(), before);

    // Once every chart is closed, nothing they showed stays registered.
    for (CChartFrame* frame : f.Charts().DockedFrames())
        frame->close();
    for (CChartFrameFloat* frame : f.Charts().FloatingFrames())
        frame->close();
    EXPECT_TRUE(f.Charts().Views().empty());
    EXPECT_EQ(registries.GetChartObjectCount(), 0);
}

namespace {

// One entry of "Pages.idx": file name, name and (version 2) description in their fixed fields.
void IndexEntry(QByteArray& b, const QString& file, const QString& name, const QString* description)
{
    auto text = [&](const QString& t, int chars) {
        QByteArray field(chars * 2, '\0');
        std::memcpy(field.data(), t.utf16(), size_t(std::min<qsizetype>(t.size(), chars)) * 2);
        b.append(field);
    };
    text(file, 64);
    text(name, 256);
    if (description)
        text(*description, 256);
}

QByteArray IndexHead(uint32_t version, uint32_t count)
{
    QByteArray b;
    b.append(reinterpret_cast<const char*>(&version), 4);
    b.append(reinterpret_cast<const char*>(&count), 4);
    return b;
}

QStringList PageNames(CMainFrame& frame)
{
    QStringList names;
    for (int i = 0; i < frame.Pages().Workspaces().Count(); ++i)
        names << frame.Pages().Workspaces().GetAt(i)->Name();
    return names;
}

} // namespace

TEST_F(PageFiles, TheIndexOfPages)
{
    const QString pages = DataFolderPath(kProfile) + QStringLiteral("Pages/");
    struct Case {
        const char* what;
        QByteArray index;
        QStringList names;  // pages after start-up
        QStringList descriptions;
    };
    const QString d1 = QStringLiteral("first page");
    QByteArray v1 = IndexHead(1, 2);
    IndexEntry(v1, QStringLiteral("a.kpg"), QStringLiteral("Alpha"), nullptr);
    IndexEntry(v1, QStringLiteral("b.kpg"), QStringLiteral("Beta"), nullptr);
    QByteArray v2 = IndexHead(2, 1);
    IndexEntry(v2, QStringLiteral("a.kpg"), QStringLiteral("Alpha"), &d1);
    const Case cases[] = {
        {"version 1: descriptions are the names", v1, {"Alpha", "Beta"}, {"Alpha", "Beta"}},
        {"version 2", v2, {"Alpha"}, {"first page"}},
    };
    for (const Case& c : cases) {
        QDir(pages).removeRecursively();
        WriteBytes(pages + QStringLiteral("Pages.idx"), c.index);
        // The pages' files are there (an index names no page without one), if not readable.
        for (const char* file : {"a.kpg", "b.kpg"})
            WriteBytes(pages + QLatin1String(file), "x");
        FrameRun run;
        ASSERT_TRUE(run.ok);
        CWorkspaceList& list = run.frame.Pages().Workspaces();
        QStringList descriptions;
        for (int i = 0; i < list.Count(); ++i)
            descriptions << list.GetAt(i)->Description();
        EXPECT_EQ(PageNames(run.frame), c.names) << c.what;
        EXPECT_EQ(descriptions, c.descriptions) << c.what;
        EXPECT_TRUE(list.LoadReport().isEmpty()) << c.what;
        QTabBar* tabs = run.frame.Ui().PageTabs();
        EXPECT_EQ(tabs->count(), list.Count() + 1) << c.what;
        EXPECT_EQ(tabs->tabText(tabs->count() - 1), QStringLiteral("+")) << c.what;
        // The next index save writes version 2.
        ASSERT_TRUE(list.Save());
        run.frame.close();
        const QByteArray after = FileBytes(pages + QStringLiteral("Pages.idx"));
        EXPECT_EQ(GetAt<uint32_t>(after, 0), 2u) << c.what;
        EXPECT_EQ(after.size(), 8 + (128 + 512 + 512) * list.Count()) << c.what;
    }
}

TEST_F(PageFiles, ADamagedIndexKeepsItsWholeEntriesAndListsTheUnnamedPagesAgain)
{
    const QString pages = DataFolderPath(kProfile) + QStringLiteral("Pages/");
    const QString index = pages + QStringLiteral("Pages.idx");
    // Whole pages a, b and c on disk, a damaged d and a page only in the backups: of these, the
    // index names at most a and b.
    QByteArray good;
    {
        FrameRun run;
        ASSERT_TRUE(run.ok);
        BuildPage(run.frame);
        ASSERT_TRUE(run.frame.ActiveWorkspace()->Serialize(good));
        run.frame.ActiveWorkspace()->CloseAllWindows();
        run.frame.close();
    }
    QByteArray damagedPage = good;
    PutAt(damagedPage, 8, GetAt<uint32_t>(damagedPage, 8) ^ 1u);
    auto setUp = [&] {
        QDir(pages).removeRecursively();
        for (const char* name : {"a.kpg", "b.kpg", "c.kpg", "Backup/e.kpg"})
            WriteBytes(pages + QLatin1String(name), good);
        WriteBytes(pages + QStringLiteral("d.kpg"), damagedPage);
    };
    const QString d = QStringLiteral("note");
    auto entries = [&](uint32_t version, uint32_t count, const QStringList& files) {
        QByteArray b = IndexHead(version, count);
        for (const QString& f : files)
            IndexEntry(b, f, f == u"a.kpg" ? QStringLiteral("Alpha") : QStringLiteral("Beta"), &d);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray index;  // empty: a folder in its place
        QStringList names;
    };
    const Case cases[] = {
        {"cut inside the second entry", entries(2, 2, {"a.kpg", "b.kpg"}).chopped(100), {"Alpha", "b", "c"}},
        {"a bad file name between two good entries", entries(2, 3, {"a.kpg", "../x.kpg", "b.kpg"}),
         {"Alpha", "Beta", "c"}},
        {"a huge count", entries(2, 0xFFFFFFFFu, {"a.kpg", "b.kpg"}), {"Alpha", "Beta", "c"}},
        {"bytes behind the last entry", entries(2, 1, {"a.kpg", "b.kpg"}), {"Alpha", "b", "c"}},
        {"one file named twice", entries(2, 2, {"a.kpg", "a.kpg"}), {"Alpha", "b", "c"}},
        {"a version it does not know", entries(3, 2, {"a.kpg", "b.kpg"}), {"a", "b", "c"}},
        {"four bytes", IndexHead(2, 1).left(4), {"a", "b", "c"}},
        {"a folder in its place", {}, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUp();
        if (c.index.isEmpty())
            ASSERT_TRUE(QDir().mkpath(index + QStringLiteral("/in-the-way")));
        else
            WriteBytes(index, c.index);
        boxes.Clear();
        {
            FrameRun run;
            ASSERT_TRUE(run.ok);
            EXPECT_EQ(PageNames(run.frame), c.names);
            EXPECT_EQ(run.frame.Ui().PageTabs()->count(), int(c.names.size()) + 1);
            ASSERT_EQ(boxes.Calls().size(), 1u) << "told once";
            EXPECT_TRUE(boxes.Calls()[0].text.startsWith(QStringLiteral("The list of pages was damaged")))
                << boxes.Calls()[0].text.toStdString();
            if (c.index.isEmpty())
                EXPECT_TRUE(QFileInfo(index + QStringLiteral(".bad")).isDir());
            else
                EXPECT_EQ(FileBytes(index + QStringLiteral(".bad")), c.index) << "the damaged index is kept";
            // The index is whole again at once.
            EXPECT_EQ(FileBytes(index).size(), 8 + (128 + 512 + 512) * qsizetype(c.names.size()));
            run.frame.close();
        }
        boxes.Clear();
        FrameRun again;
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(PageNames(again.frame), c.names) << "the next start reads the mended index";
        EXPECT_TRUE(boxes.Calls().empty()) << boxes.Calls().front().text.toStdString();
        again.frame.close();
    }
}

TEST_F(PageFiles, TheLifeCycleOfPagesThroughTabsAndCommands)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    QTabBar* tabs = f.Ui().PageTabs();
    ASSERT_EQ(f.Pages().Workspaces().Count(), 1);
    f.Charts().OpenChart(QStringLiteral("EURUSD"), 1);

    // "+" makes a page as the New command does; the old page's chart is saved and closed.
    f.Pages().OnPageTabClick(tabs->count() - 1);
    ASSERT_EQ(f.Pages().Workspaces().Count(), 2);
    EXPECT_EQ(f.Pages().ActivePageIndex(), 1);
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Empty WS"));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(f.Charts().Views().empty());
    f.Charts().OpenChart(QStringLiteral("GBPUSD"), 5);
    f.Charts().OpenChart(QStringLiteral("GBPUSD"), 15);

    CWorkspace* second = f.ActiveWorkspace();
    second->SetName(QStringLiteral("Pounds"));
    second->SetDescription(QStringLiteral("cable"));
    f.Pages().OnPageRenamed(second);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Pounds"));
    EXPECT_EQ(tabs->tabToolTip(1), QStringLiteral("cable"));
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("Pounds")));

    // Switching saves this page and opens the other one's chart.
    f.Pages().OnPageTabClick(0);
    EXPECT_EQ(f.Pages().ActivePageIndex(), 0);
    ASSERT_EQ(f.Charts().Views().size(), 1u);
    EXPECT_EQ(f.Charts().Views()[0]->GetOnlyMainSeries()->GetSymbolName(), QStringLiteral("EURUSD"));
    f.Pages().SwitchPage(1);
    EXPECT_EQ(f.Charts().Views().size(), 2u);
    f.Pages().SwitchPage(7);  // out of range: nothing
    EXPECT_EQ(f.Pages().ActivePageIndex(), 1);

    // A page tab dragged behind "+" goes back before it; the list follows the tabs.
    tabs->moveTab(0, 2);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("+"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Empty WS"));
    EXPECT_EQ(f.Pages().Workspaces().GetAt(0)->Name(), QStringLiteral("Pounds"));
    EXPECT_EQ(f.Pages().ActivePageIndex(), 0);
    tabs->moveTab(2, 0);  // "+" itself stays last
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("+"));

    // Deleting the active last page in tab order activates the one before it.
    const QString goneFile = f.Pages().Workspaces().GetAt(1)->FilePath();
    f.Pages().SwitchPage(1);
    f.Pages().DeletePage(1);
    EXPECT_EQ(f.Pages().Workspaces().Count(), 1);
    EXPECT_EQ(f.Pages().ActivePageIndex(), 0);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_FALSE(QFile::exists(goneFile));
    EXPECT_EQ(f.Charts().Views().size(), 2u);

    // The last page cannot go.
    boxes.Clear();
    f.Pages().DeleteSelectedPage();
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Cannot delete Last Workspace in the system"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Workspace Deleting"));
    EXPECT_EQ(f.Pages().Workspaces().Count(), 1);
}

// The shown layers window follows the page in front: a page left takes its rows with it (they
// named the views it closed), and the page switched to, or the one shown after the active page
// is deleted, or a page imported from a file, lists its chart in front with every object at once,
// no click on the chart needed.
TEST_F(PageFiles, TheShownLayersWindowFollowsThePageInFront)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    CLayersFrame* layers = f.LayersFrame();
    ASSERT_TRUE(layers);
    layers->window()->show();
    const auto rows = [&] {
        int n = 0;
        for (int i = 0; i < layers->List()->topLevelItemCount(); ++i)
            n += layers->List()->topLevelItem(i)->childCount();
        return n;
    };
    const auto front = [&]() -> CChartView* {
        auto* sub = qobject_cast<CChartFrame*>(f.MdiClient()->currentSubWindow());
        return sub ? &sub->View() : nullptr;
    };
    CChartView* majors = f.Charts().OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_NE(majors, nullptr);
    ASSERT_NE(AddSeries(f, *majors, QStringLiteral("GBPUSD"), 1, nullptr), nullptr);
    f.SetLayersView(majors);
    ASSERT_EQ(rows(), 2);

    f.Pages().NewPage();
    EXPECT_EQ(layers->Chart(), nullptr);
    EXPECT_EQ(layers->List()->topLevelItemCount(), 0) << "no rows of a closed chart";
    ASSERT_NE(f.Charts().OpenChart(QStringLiteral("USDJPY"), 5), nullptr);
    ASSERT_EQ(rows(), 1);

    f.Pages().SwitchPage(0);
    ASSERT_NE(front(), nullptr);
    EXPECT_EQ(layers->Chart(), front());
    EXPECT_EQ(layers->List()->topLevelItemCount(), 2);
    EXPECT_EQ(rows(), 2);
    const QString exported = env.Root() + QStringLiteral("/majors.kpg");
    ASSERT_TRUE(f.ActiveWorkspace()->Save(exported));

    f.Pages().DeletePage(0);
    ASSERT_EQ(f.Pages().Workspaces().Count(), 1);
    ASSERT_NE(front(), nullptr);
    EXPECT_EQ(layers->Chart(), front());
    EXPECT_EQ(rows(), 1);

    f.Pages().ImportPage(exported);
    ASSERT_EQ(f.Pages().Workspaces().Count(), 2);
    ASSERT_NE(front(), nullptr);
    EXPECT_EQ(layers->Chart(), front());
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(PageFiles, ImportReadsAPageIntoANewTabAndABadFileChangesNothing)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    BuildPage(f);
    const QString exported = env.Root() + QStringLiteral("/shared.kpg");
    f.ActiveWorkspace()->SetLockStamp(3);
    ASSERT_TRUE(f.ActiveWorkspace()->Save(exported));
    f.ActiveWorkspace()->SetLockStamp(0);

    const QString bad = env.Root() + QStringLiteral("/bad.kpg");
    QByteArray bytes = FileBytes(exported);
    PutAt(bytes, 40, uint32_t(55555));
    Reseal(bytes);
    WriteBytes(bad, bytes);
    f.Pages().ImportPage(bad);
    EXPECT_EQ(f.Pages().Workspaces().Count(), 1);
    EXPECT_EQ(f.Pages().ActivePageIndex(), 0);
    EXPECT_EQ(f.Charts().Views().size(), 3u) << "the page comes back as it was";
    ASSERT_FALSE(boxes.Calls().empty());
    EXPECT_TRUE(boxes.Calls().back().text.startsWith(QStringLiteral("Error on loading the Page, Code = ")));

    f.Pages().ImportPage(exported);
    ASSERT_EQ(f.Pages().Workspaces().Count(), 2);
    EXPECT_EQ(f.Pages().ActivePageIndex(), 1);
    EXPECT_EQ(f.ActiveWorkspace()->LockStamp(), 3u);
    EXPECT_EQ(f.Charts().Views().size(), 3u);
    EXPECT_TRUE(QFile::exists(f.ActiveWorkspace()->FilePath()));
    EXPECT_NE(f.ActiveWorkspace()->FileName(), f.Pages().Workspaces().GetAt(0)->FileName());
}

TEST_F(PageFiles, ReplacingATickerInChartsChangesOnlyItsSeries)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    CChartView* euro = f.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
    CChartView* pound = f.Charts().OpenChart(QStringLiteral("GBPUSD"), 5);
    ASSERT_TRUE(euro && pound);
    auto symbols = [&] {
        return QStringList{euro->GetOnlyMainSeries()->GetSymbolName(), pound->GetOnlyMainSeries()->GetSymbolName()};
    };
    f.Pages().ReplaceSymbolInCharts(QStringLiteral("USDJPY"), QStringLiteral("AUDUSD"));
    EXPECT_EQ(symbols(), (QStringList{"EURUSD", "GBPUSD"})) << "a ticker no chart shows changes nothing";
    f.Pages().ReplaceSymbolInCharts(QStringLiteral("EURUSD"), QStringLiteral("USDCHF"));
    EXPECT_EQ(symbols(), (QStringList{"USDCHF", "GBPUSD"}));
    EXPECT_TRUE(euro->Title().startsWith(QStringLiteral("USDCHF"))) << euro->Title().toStdString();
}

// "Replace Tickers in Quotes Windows" (F6) reaches every quote window of the page: the rates
// rows, the market-watch tiles and the time and sales windows showing the old ticker show the
// new one; other tickers and the charts stay.
TEST_F(PageFiles, ReplacingATickerInQuoteWindowsReachesEveryKind)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    ASSERT_TRUE(f.RatesWindows() && f.WindowHost());
    CRatesFrame* rates = f.RatesWindows()->Open();
    CMarketWatchFrame* watch = OpenMarketWatch(*f.WindowHost());
    CTSalesFrame* euroSales = OpenTimeSales(*f.WindowHost(), QStringLiteral("EURUSD"));
    CTSalesFrame* lkohSales = OpenTimeSales(*f.WindowHost(), QStringLiteral("LKOH"));
    CChartView* chart = f.Charts().OpenChart(QStringLiteral("EURUSD"), 60);
    ASSERT_TRUE(rates && watch && euroSales && lkohSales && chart);
    auto shown = [&] {
        QStringList out;
        for (int i = 0; i < rates->View().RowCount(); ++i)
            out << rates->View().RowName(i);
        for (const CMWItemPtr& t : watch->View().Tiles())
            out << t->Name();
        for (CTSalesFrame* s : {euroSales, lkohSales})
            out << (s->View().Symbol() ? s->View().Symbol()->GetName() : QString());
        out << chart->GetOnlyMainSeries()->GetSymbolName();
        return out;
    };
    ASSERT_EQ(shown(), (QStringList{"EURUSD", "USDJPY", "EURUSD", "MICEX", "LKOH", "EURUSD", "LKOH", "EURUSD"}));

    // Through the command and its dialog, as F6 opens it.
    auto replace = [&](const QString& find, const QString& to) {
        QTimer::singleShot(0, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            auto* findEdit = dlg ? dlg->findChild<QLineEdit*>(QStringLiteral("1423")) : nullptr;
            auto* toEdit = dlg ? dlg->findChild<QLineEdit*>(QStringLiteral("1517")) : nullptr;
            if (!findEdit || !toEdit)
                return;
            findEdit->setText(find);
            toEdit->setText(to);
            if (auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("1")))
                ok->click();
        });
        f.Ui().Router().Dispatch(res::cmd::ReplaceInQuotes);
    };
    replace(QStringLiteral("EURUSD"), QStringLiteral("GBPUSD"));
    EXPECT_EQ(shown(), (QStringList{"GBPUSD", "USDJPY", "GBPUSD", "MICEX", "LKOH", "GBPUSD", "LKOH", "EURUSD"}));
    // Exact names only, and an empty new ticker changes nothing.
    replace(QStringLiteral("lkoh"), QStringLiteral("SBER"));
    replace(QStringLiteral("LKOH"), QString());
    EXPECT_EQ(shown(), (QStringList{"GBPUSD", "USDJPY", "GBPUSD", "MICEX", "LKOH", "GBPUSD", "LKOH", "EURUSD"}));
    replace(QStringLiteral("LKOH"), QStringLiteral("SBER"));
    EXPECT_EQ(shown(), (QStringList{"GBPUSD", "USDJPY", "GBPUSD", "MICEX", "SBER", "GBPUSD", "SBER", "EURUSD"}));
}

// The first start saves its page before the window shows; the page's picture is taken once
// the MDI area is laid out, in its proportions.
TEST_F(PageFiles, TheFirstStartsThumbnailIsTakenOnceTheAreaIsLaidOut)
{
    QSize taken;
    {
        CMainFrame f(kProfile);
        ASSERT_TRUE(f.OnCreate());
        CWorkspace* page = f.ActiveWorkspace();
        ASSERT_TRUE(page);
        EXPECT_FALSE(QFile::exists(page->ThumbnailPath())) << "no picture of a window not yet laid out";
        f.resize(1000, 700);
        f.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->Thumbnail().isNull(); }));
        EXPECT_TRUE(QFile::exists(page->ThumbnailPath()));
        const QMdiArea* mdi = f.MdiClient();
        EXPECT_EQ(page->Thumbnail().width(), 200);
        EXPECT_EQ(page->Thumbnail().height(), int(mdi->height() * 200.0 / mdi->width()));
        taken = page->Thumbnail().size();
        f.close();
    }

    // The next start reads the picture from its file when it is asked for.
    CMainFrame again(kProfile);
    ASSERT_TRUE(again.OnCreate());
    ASSERT_TRUE(again.ActiveWorkspace());
    EXPECT_EQ(again.ActiveWorkspace()->Thumbnail().size(), taken);
    again.close();
}

// Command 33071 writes the docked charts' values rows under the first chart's symbol; the
// floating chart is not asked.
TEST_F(PageFiles, GenerateCurrentValuesWritesTheFileOfTheFirstChart)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    CMainFrame& f = run.frame;
    ASSERT_TRUE(f.Charts().OpenChart(QStringLiteral("6E.M5"), 5));
    ASSERT_TRUE(f.Charts().OpenChart(QStringLiteral("EURUSD"), 60));
    ASSERT_TRUE(f.Charts().OpenChart(QStringLiteral("GBPUSD"), 60, true));
    ASSERT_TRUE(f.Ui().Router().HasHandler(res::cmd::CurrentValues));
    f.Ui().Router().Dispatch(res::cmd::CurrentValues);
    const QString folder = f.DataFolder() + QStringLiteral("Project1/");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("6E.TXT")});
    // Charts without bars give empty rows: the header, the line end and the closing row.
    EXPECT_EQ(ReadFile(folder + QStringLiteral("6E.TXT")),
              QByteArray("Date\tTime\tE60_25\ts60_25\tE60_100\ts60_100\tE60_500\ts60_500\t\t\tDate2\tTime2\t"
                         "E240_22\ts240_22\tE240_100\ts240_100\tE240_500\ts240_500\r\n\r\n"
                         " \t \t0\t0\t0\t0\t0\t0\t\t\t \t \t0\t0\t0\t0\t0\t0\r\n"));
}

namespace {

struct LightRow {
    int32_t index;
    uint32_t marks;  // how many mark codes the row stores (versions above 73)
};

QByteArray LightSection(uint32_t version, const std::vector<LightRow>& rows, bool widths)
{
    QByteArray b;
    auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    u32(uint32_t(rows.size()));
    for (const LightRow& r : rows) {
        u32(uint32_t(r.index));
        u32(3);  // line
        QByteArray alias(512, '\0');
        std::memcpy(alias.data(), u"EUR", 6);
        b.append(alias);
        if (version > 73) {
            u32(r.marks);
            for (uint32_t k = 0; k < r.marks; ++k)
                u32((2u << 24) | k);
        }
    }
    if (widths) {
        u32(120);
        u32(75);
        u32(85);
    }
    return b;
}

} // namespace

TEST(TrafficLightSection, ReadsEveryVersionAndDropsRowsOfNoObject)
{
    struct Case {
        const char* what;
        uint32_t version;
        QByteArray bytes;
        bool ok;
        size_t rows;
        size_t marks;    // of the first row
        uint32_t width;  // the first column's
        size_t dropped = 0;
    };
    const Case cases[] = {
        {"version 67 has no section", 67, {}, true, 0, 0, 99},
        {"version 68: rows, the widths left as they were", 68, LightSection(68, {{0, 0}, {1, 0}}, false), true, 2, 0, 99},
        {"version 69: widths", 69, LightSection(69, {{1, 0}}, true), true, 1, 0, 120},
        {"version 74: mark codes", 74, LightSection(74, {{0, 2}}, true), true, 1, 2, 120},
        {"more than 16 marks: 16 kept", 93, LightSection(93, {{0, 20}}, true), true, 1, 16, 120},
        // Whole rows of objects the page does not hold: read past and left out, alone.
        {"object -1", 93, LightSection(93, {{-1, 0}}, true), true, 0, 0, 120, 1},
        {"object past the list, after a good row", 93, LightSection(93, {{0, 3}, {2, 1}}, true), true, 1, 3, 120, 1},
        {"object past the list, before two good rows", 93, LightSection(93, {{7, 1}, {1, 2}, {0, 0}}, true), true, 2, 2, 120, 1},
        {"row count past the end", 93, LightSection(93, {{0, 0}}, true).replace(0, 4, QByteArray("\xff\xff\x00\x00", 4)),
         false, 0, 0, 0},
        {"widths cut", 93, LightSection(93, {{0, 0}}, true).chopped(2), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer f(&bytes);
        f.open(QIODevice::ReadOnly);
        sTrafficLightState state;
        state.widths[0] = 99;
        QString error, dropped;
        EXPECT_EQ(ReadTrafficLight(f, int(c.version), 2, state, &error, &dropped), c.ok) << c.what;
        EXPECT_EQ(dropped.isEmpty(), c.dropped == 0) << c.what;
        if (c.dropped)
            EXPECT_TRUE(dropped.startsWith(QStringLiteral("%1 of ").arg(c.dropped))) << c.what << ": " << dropped.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty()) << c.what;
            continue;
        }
        EXPECT_TRUE(f.atEnd()) << c.what;
        ASSERT_EQ(state.rows.size(), c.rows) << c.what;
        if (c.rows) {
            EXPECT_EQ(state.rows[0].alias, QStringLiteral("EUR")) << c.what;
            EXPECT_EQ(state.rows[0].line, 3u) << c.what;
            EXPECT_EQ(state.rows[0].marks.size(), c.marks) << c.what;
        }
        EXPECT_EQ(state.widths[0], c.width) << c.what;

        // What was read writes back as the current version reads it.
        QByteArray again;
        QBuffer out(&again);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(WriteTrafficLight(out, state));
        out.close();
        QBuffer in(&again);
        in.open(QIODevice::ReadOnly);
        sTrafficLightState back;
        ASSERT_TRUE(ReadTrafficLight(in, 93, 2, back, nullptr)) << c.what;
        EXPECT_TRUE(in.atEnd()) << c.what;
        EXPECT_EQ(back.rows.size(), state.rows.size()) << c.what;
    }
}

// The window manager cuts a caption the dialog is too narrow for ("Rename…kspace"): both page
// dialogs are wide enough for their caption in a bold face beside the title bar's icon and buttons.
TEST_F(PageFiles, ThePageDialogsAreWideEnoughForTheirCaption)
{
    FrameRun run;
    ASSERT_TRUE(run.ok);
    QString name = QStringLiteral("A"), comment;
    CPageRenameDlg rename(name, comment);
    CPageSwitchDlg switching(run.frame.Pages());
    for (QDialog* dlg : std::initializer_list<QDialog*>{&rename, &switching}) {
        SCOPED_TRACE(dlg->windowTitle().toStdString());
        dlg->show();
        QFont bold = dlg->font();
        bold.setBold(true);
        EXPECT_GE(dlg->width(), QFontMetrics(bold).horizontalAdvance(dlg->windowTitle()) + kTitleBarRoom);
        dlg->reject();
    }
}
