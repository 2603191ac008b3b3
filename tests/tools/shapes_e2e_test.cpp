// Andrew's Pitchfork, the figure, the text tool and the wave count drawn with the mouse on a live
// chart of the local quote server: each is placed with its clicks (the wave completed from its
// command after the begin dialog), and after the page is left and opened again each is back with
// the same anchors.

#include "tests/shell/login_support.h"
#include "servedchart.h"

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
QByteArray Block(const Tool& t)
{
    return QByteArray(reinterpret_cast<const char*>(t.ParamBytes().data()), qsizetype(t.ParamBytes().size()));
}

} // namespace

using ShapesEndToEnd = ServedChartTest;

TEST_F(ShapesEndToEnd, PitchforkFigureTextAndWaveDrawnWithTheMouseAndBackWithThePage)
{
    ASSERT_NO_FATAL_FAILURE(OpenServedChart());
    CMainFrame& frame = *owned;
    const int plot = view->GetPlotRight();
    const auto X = [&](int tenth) { return pane.left() + (plot - pane.left()) * tenth / 10; };
    const auto Y = [&](int tenth) { return pane.top() + pane.height() * tenth / 10; };

    // The pitchfork: three clicks.
    ASSERT_TRUE(view->OnCommand(kDrawPitchfork));
    Place(view, {X(2), Y(5)});
    Place(view, {X(4), Y(2)});
    Place(view, {X(5), Y(8)});
    CToolPitchfork* fork = ToolOn<CToolPitchfork>(*view);
    ASSERT_NE(fork, nullptr) << "placed with three clicks";
    EXPECT_LT(fork->Time(1), fork->Time(2));
    EXPECT_GT(fork->Price(2), fork->Price(3));

    // The figure: two clicks, the second earlier.
    ASSERT_TRUE(view->OnCommand(kDrawFigure));
    Place(view, {X(8), Y(6)});
    Place(view, {X(6), Y(9)});
    CToolFigure* figure = ToolOn<CToolFigure>(*view);
    ASSERT_NE(figure, nullptr);
    EXPECT_LT(figure->Time(1), figure->Time(2)) << "the earlier click is anchor 1";

    // The text: one click.
    ASSERT_TRUE(view->OnCommand(kDrawText));
    Place(view, {X(1), Y(1)});
    CToolText* text = ToolOn<CToolText>(*view);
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
    Place(view, {X(3), Y(7)});
    Place(view, {X(5), Y(3)});
    Place(view, {X(7), Y(6)});
    EXPECT_EQ(ToolOn<CToolSuperWave>(*view), nullptr) << "clicks never complete a wave";
    EXPECT_EQ(driver.Seen(), std::vector<int>{692});
    ASSERT_TRUE(view->OnCommand(chartcmd::kPlacePendingTool));
    CToolSuperWave* wave = ToolOn<CToolSuperWave>(*view);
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
        if (CToolPitchfork* t = ToolOn<CToolPitchfork>(*v); t && ++found)
            EXPECT_EQ(Block(*t), forkBlock);
        if (CToolFigure* t = ToolOn<CToolFigure>(*v); t && ++found)
            EXPECT_EQ(Block(*t), figureBlock);
        if (CToolText* t = ToolOn<CToolText>(*v); t && ++found)
            EXPECT_EQ(Block(*t), textBlock);
        if (CToolSuperWave* t = ToolOn<CToolSuperWave>(*v); t && ++found) {
            ASSERT_EQ(t->Points().size(), 3u);
            EXPECT_EQ(t->Points()[1].time, waveTime);
            EXPECT_EQ(FixedText(t->Points()[0].label), QStringLiteral("A"));
        }
    }
    EXPECT_EQ(found, 4);
    frame.close();
}
