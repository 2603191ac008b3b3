// Volume and Tick volume: each reads its own line of the main series whatever it is applied to,
// copies it, keeps zero in its range, writes "K"/"M" value texts, colours bars by rise, and both
// take the one stored appearance default.

#include <gtest/gtest.h>

#include "indicators/volume/volume.h"
#include "volumefixture.h"

namespace kh::test {
namespace {

struct VolumeTest : ::testing::Test, VolumeFixture {};

TEST_F(VolumeTest, EachReadsItsOwnLineWhateverItIsAppliedTo)
{
    struct Case {
        const char* what;
        std::unique_ptr<CVolume> o;
        int32_t line;
        QString valueText;
    };
    Case cases[] = {{"Volume", std::make_unique<CVolume>(host), 4, QStringLiteral("Vol: 2500K")},
                    {"Tick volume", std::make_unique<CVolumeTick>(host), 8, QStringLiteral("VolTick: 2500K")}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines({{CTestBars::kClose, {1, 1, 1, 1}},
               {4, {100, 200, 200, 2'500'000}},
               {8, {100, 200, 200, 2'500'000}},
               {9, {7, 7, 7, 7}}});
        Attach(*c.o, 9);
        EXPECT_EQ(c.o->Param().series, c.line);
        EXPECT_EQ(c.o->GetSourceSeries(0), c.line);
        EXPECT_EQ(Values(*c.o, 0), (std::vector<float>{100, 200, 200, 2'500'000}));
        EXPECT_EQ(c.o->GetValueText(0, 3, 1), c.valueText);
        EXPECT_EQ(c.o->GetValueText(0, 3, 0), QStringLiteral("2500K"));
        // Bar 4 is one past the last of four bars and must give an empty text.
        EXPECT_EQ(c.o->GetValueText(0, 4, 1), QString());
        EXPECT_EQ(c.o->GetCursorValueAsText(QStringLiteral("T"), Minute(1), nullptr), QStringLiteral("T\n\nValue: 200"));
        EXPECT_FALSE(c.o->HasSourceConditions());
        // Both bars in the range are 200, and lo starts at 50, so a plain minimum would leave 50;
        // only an explicit zero brings it to 0.
        float lo = 50, hi = 0;
        int digits = 0;
        c.o->GetMinMax(Minute(1), Minute(2), lo, hi, digits);
        EXPECT_EQ(lo, 0.0f) << "the range always holds zero";
        EXPECT_EQ(hi, 200.0f);
    }
}

TEST_F(VolumeTest, BarsRiseInColorUpAndEqualOrFallingBarsInColorDown)
{
    Lines({{CTestBars::kClose, {1, 1, 1, 1}}, {4, {100, 200, 200, 150}}});
    CVolume v(host);
    Attach(v);
    auto view = Show(v, 0, 300);
    const QImage img = Painted(v, *view);
    // The first bar has no bar before it and counts as not rising; 100 to 200 rises, 200 to 200 is
    // equal and 200 to 150 falls. The samples are taken at 50, inside even the shortest bar.
    const COLORREF expected[] = {0x008000, 0x00FF00, 0x008000, 0x008000};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(PixelAt(img, int(view->TimeToX(Minute(i), 1)), view->PriceToY(50)), expected[i]) << i;
    EXPECT_EQ(v.GetColor(), 0x00FF00u);
}

TEST_F(VolumeTest, BothKindsTakeTheOneStoredAppearance)
{
    // The default has to be stored before the objects are made, since they are compared straight
    // after construction, without attaching. Its values differ from the built-in look, so an
    // ignored default would show.
    const sVolumeLook look{0x112233, 0x445566, 0, 0x778899};
    StoreDefault(QStringLiteral("VolumeAppearance"), &look, sizeof look);
    CVolume v(host);
    CVolumeTick t(host);
    EXPECT_EQ(Hex(v.AppearanceBytes()), Hex(Block(look)));
    EXPECT_EQ(Hex(t.AppearanceBytes()), Hex(Block(look)));
}

} // namespace
} // namespace kh::test
