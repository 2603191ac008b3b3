// Andrew's Pitchfork, the figure, the text tool and the wave count drawn with the mouse on a live
// chart of the local quote server: each is placed with its clicks (the wave completed from its
// command after the begin dialog), and after the page is left and opened again each is back with
// the same anchors.

#include "tests/shell/login_support.h"
#include "tests/shell/served_frame.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

#include "chart/model/basedata.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "shell/chartwindows.h"
#include "shell/mainframe.h"
#include "shell/pages/pagecommands.h"
#include "tools/figure.h"
#include "tools/kit/logfont.h"
#include "tools/pitchfork.h"
#include "tools/text.h"
#include "tools/wave.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

using namespace kh;
using namespace kh::test;

namespace {

constexpr uint32_t kDrawPitchfork = 33002, kDrawFigure = 33003, kDrawText = 33050, kDrawWave = 33051;

template <class Tool>
Tool* Find(CChartView& view)
{
    for (int i = 0; i < view.GetObjectViewCount(); ++i)
        if (CChartObjectView* ov = view.GetObjectViewAt(i))
            if (auto* t = dynamic_cast<Tool*>(ov->GetObject()))
                return t;
    return nullptr;
}

template <class Tool>
QByteArray Block(const Tool& t)
{
    return QByteArray(reinterpret_cast<const char*>(t.ParamBytes().data()), qsizetype(t.ParamBytes().size()));
}

void Click(QWidget* w, QPoint at)
{
    QTest::mouseMove(w, at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

} // namespace

struct ShapesEndToEnd : ::testing::Test {
    TempEnv env;
    ChildProcess server;
    std::unique_ptr<CMainFrame> owned;
    QString folder;
};

TEST_F(ShapesEndToEnd, PitchforkFigureTextAndWaveDrawnWithTheMouseAndBackWithThePage)
{
    ASSERT_NO_FATAL_FAILURE(ServeProfile(server, QStringLiteral("Charts"), folder));
    owned = std::make_unique<CMainFrame>(QStringLiteral("Charts"));
    ASSERT_NO_FATAL_FAILURE(ShowConnected(*owned));
    CMainFrame& frame = *owned;
    CChartView* view = frame.OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_NE(view, nullptr);
    view->parentWidget()->showMaximized();
    auto* series = dynamic_cast<CBaseData*>(view->GetOnlyMainSeries());
    ASSERT_NE(series, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        view->repaint();
        return series->GetBarCount() > 100 && view->LastPaintWasFull() && view->GetVisibleBarCount() > 50;
    }, 20000));
    QRect pane;
    ASSERT_TRUE(view->GetObjectViewAt(0)->GetPaneRect(pane));
    const int plot = view->GetPlotRight();
    const auto X = [&](int tenth) { return pane.left() + (plot - pane.left()) * tenth / 10; };
    const auto Y = [&](int tenth) { return pane.top() + pane.height() * tenth / 10; };

    // The pitchfork: three clicks.
    ASSERT_TRUE(view->OnCommand(kDrawPitchfork));
    Click(view, {X(2), Y(5)});
    Click(view, {X(4), Y(2)});
    Click(view, {X(5), Y(8)});
    CToolPitchfork* fork = Find<CToolPitchfork>(*view);
    ASSERT_NE(fork, nullptr) << "placed with three clicks";
    EXPECT_LT(fork->Time(1), fork->Time(2));
    EXPECT_GT(fork->Price(2), fork->Price(3));

    // The figure: two clicks, the second earlier.
    ASSERT_TRUE(view->OnCommand(kDrawFigure));
    Click(view, {X(8), Y(6)});
    Click(view, {X(6), Y(9)});
    CToolFigure* figure = Find<CToolFigure>(*view);
    ASSERT_NE(figure, nullptr);
    EXPECT_LT(figure->Time(1), figure->Time(2)) << "the earlier click is anchor 1";

    // The text: one click.
    ASSERT_TRUE(view->OnCommand(kDrawText));
    Click(view, {X(1), Y(1)});
    CToolText* text = Find<CToolText>(*view);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), QStringLiteral("Text"));

    // The wave: the begin dialog on the first click asks for upper-case letters; three points,
    // then "Complete SuperWave".
    ASSERT_TRUE(view->OnCommand(kDrawWave));
    ModalDriver driver;
    driver.Then(692, [](QDialog* d) {
        Control<QAbstractButton>(d, 1669)->click();
        QTest::mouseClick(Control<QAbstractButton>(d, 1), Qt::LeftButton);
    });
    Click(view, {X(3), Y(7)});
    Click(view, {X(5), Y(3)});
    Click(view, {X(7), Y(6)});
    EXPECT_EQ(Find<CToolSuperWave>(*view), nullptr) << "clicks never complete a wave";
    EXPECT_EQ(driver.Seen(), std::vector<int>{692});
    ASSERT_TRUE(view->OnCommand(CToolSuperWave::kCompleteCommand));
    CToolSuperWave* wave = Find<CToolSuperWave>(*view);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->Points().size(), 3u);
    EXPECT_EQ(FixedText(wave->Points()[2].label), QStringLiteral("C"));
    EXPECT_EQ(frame.Charts().Registry().GetToolCount(), 4);
    view->repaint();

    const QByteArray forkBlock = Block(*fork), figureBlock = Block(*figure), textBlock = Block(*text);
    const FILETIME waveTime = wave->Points()[1].time;
    // Leaving the page writes it; opening it again reads the four tools back.
    frame.Pages().NewPage();
    frame.Pages().SwitchPage(0);
    int found = 0;
    for (CChartView* v : frame.Charts().Views()) {
        if (CToolPitchfork* t = Find<CToolPitchfork>(*v); t && ++found)
            EXPECT_EQ(Block(*t), forkBlock);
        if (CToolFigure* t = Find<CToolFigure>(*v); t && ++found)
            EXPECT_EQ(Block(*t), figureBlock);
        if (CToolText* t = Find<CToolText>(*v); t && ++found)
            EXPECT_EQ(Block(*t), textBlock);
        if (CToolSuperWave* t = Find<CToolSuperWave>(*v); t && ++found) {
            ASSERT_EQ(t->Points().size(), 3u);
            EXPECT_EQ(t->Points()[1].time, waveTime);
            EXPECT_EQ(FixedText(t->Points()[0].label), QStringLiteral("A"));
        }
    }
    EXPECT_EQ(found, 4);
    frame.close();
}
