// Volume Profile: the bins against independently computed ones, a real bin height of 1.0 still
// drawn, the bin count kept within the bins' room, the drawing at the right edge with its hover
// text, and old view records whose appearance was 20 bytes.

#include <gtest/gtest.h>

#include <QBuffer>
#include <cstring>

#include "core/kit/helpers.h"
#include "indicators/volume/volumeprofile.h"
#include "volumefixture.h"

namespace kh::test {
namespace {

// Checks a volume histogram over price levels, from its numbers to its pixels. The cases fill the
// fixture's chart lines, attach a CVolumeProfile and, where the defaults don't serve, hand it a
// parameter block as raw bytes. Applying parameters doesn't replace the calculation, so the cases
// call Calculate before reading Bins or painting. The remaining cases feed parameter blocks and
// view records through the stored defaults and Load, where values outside the bounds or in an
// older layout may arrive.
struct VolumeProfileTest : ::testing::Test, VolumeFixture {
    // Bar 0 is a decoy: its range of 1 to 50 and volume of 999 would change the price range and
    // every bin if a five-bar window let it in.
    void ProfileBars()
    {
        Lines({{CTestBars::kClose, {20, 11, 12, 15, 11, 10}},
               {CTestBars::kHigh, {50, 12, 14, 20, 13, 11}},
               {CTestBars::kLow, {1, 10, 11, 12, 10, 10}},
               {CTestBars::kVolume, {999, 100, 200, 300, 400, 500}}});
    }
    bool Apply(CVolumeProfile& p, sProfileParam param) { return p.ApplyParams(Block(param)); }
};

// Each bar's volume is split evenly over the bins from its low to its high. Bin 0 gets 100/2 from
// bar 1, 200/3 from bar 2, 400/2 from bar 4 and all 500 of bar 5, which makes 816.67. Bar 3 spans
// bins 1 to 4 after the clamp and gives 75 to each.
TEST_F(VolumeProfileTest, VolumeIsSpreadOverTheBinsEachBarTouches)
{
    // Computed once by a short script from the rule (last 5 bars, 5 bins over 10..20): bar 3
    // reaches the top (bin 5) and is clamped into bin 4; bar 0 lies outside the window.
    ProfileBars();
    CVolumeProfile p(host);
    Attach(p);
    ASSERT_TRUE(Apply(p, {4, 1, 2, 5, 5}));
    p.Calculate();
    const sVolumeBins b = p.Bins();
    ASSERT_TRUE(b.has);
    EXPECT_FLOAT_EQ(b.height, 2.0f);
    const float volume[] = {816.66667f, 391.66667f, 141.66667f, 75, 75};
    for (int j = 0; j < 5; ++j) {
        EXPECT_NEAR(b.volume[size_t(j)], volume[j], 1e-3f) << j;
        EXPECT_FLOAT_EQ(b.lower[size_t(j)], 10.0f + 2.0f * float(j));
    }
    EXPECT_NEAR(b.largest, 816.66667f, 1e-3f);
    EXPECT_EQ(p.GetLabel(), QStringLiteral("5"));
    // More Calc. bars than bars: every bar is used.
    ASSERT_TRUE(Apply(p, {4, 1, 2, 1000, 5}));
    p.Calculate();
    // With bar 0 in the window the bins get other bounds, so the sum is compared instead of single
    // bins: spreading must neither lose nor double volume.
    float total = 0;
    for (int j = 0; j < 5; ++j)
        total += p.Bins().volume[size_t(j)];
    EXPECT_NEAR(total, 999 + 100 + 200 + 300 + 400 + 500, 1e-2f);
}

TEST_F(VolumeProfileTest, AOneUnitBinHeightIsAProfileAndOnePriceIsNone)
{
    struct Case {
        const char* what;
        std::vector<float> high, low;
        bool has;
        float height = 1.0f;
    };
    // No parameters are applied, so the built-in 200 bins hold: (300 - 100) / 200 gives 1.0 and
    // (2,000,400 - 2,000,000) / 200 gives 2.0. A range of zero leaves no bin height, hence no
    // profile.
    const Case cases[] = {{"range 200 over 200 bins", {300, 250}, {100, 150}, true},
                          {"every bar at one price", {7, 7}, {7, 7}, false},
                          // Ranges are seeded from the window's first bar, not from +-1,000,000.
                          {"prices above a million", {2'000'400, 2'000'200}, {2'000'000, 2'000'100}, true, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines({{CTestBars::kClose, c.low}, {CTestBars::kHigh, c.high}, {CTestBars::kLow, c.low}, {4, {10, 10}}});
        CVolumeProfile p(host);
        Attach(p);
        EXPECT_EQ(p.Bins().has, c.has);
        if (c.has)
            EXPECT_EQ(p.Bins().height, c.height);
    }
}

TEST_F(VolumeProfileTest, BinCountsBeyondTheBinsRoomAreRefused)
{
    // Both sides of the limits: 0 and -1 lie below the least count of 1, 202 is one past the
    // greatest of 201.
    for (int32_t bins : {0, -1, 202, 2'000'000'000}) {
        SCOPED_TRACE(bins);
        const sProfileParam bad{4, 1, 2, 1000, bins};
        // Drops the default stored by the previous round, so that each count is tried alone.
        host.defaults.clear();
        StoreDefault(QStringLiteral("VolumeProfileParam"), &bad, sizeof bad);
        CVolumeProfile p(host);
        EXPECT_EQ(p.Param().bins, 200) << "a refused stored default keeps the built-in block";
        EXPECT_FALSE(Apply(p, bad));
        // From a record the count is brought within the bins there are.
        QBuffer b;
        b.setData(QByteArray(reinterpret_cast<const char*>(&bad), sizeof bad));
        b.open(QIODevice::ReadOnly);
        // Loading differs from applying: the record is accepted and its count clamped, so 0
        // becomes 1 and 202 becomes 201.
        ASSERT_TRUE(p.Load(b, 93));
        EXPECT_EQ(p.Param().bins, bins < 1 ? 1 : 201);
    }
    CVolumeProfile p(host);
    EXPECT_TRUE(Apply(p, {4, 1, 2, 1000, 201}));
}

TEST_F(VolumeProfileTest, DrawsFromTheRightEdgeAndTheHoveredBinShowsItsVolume)
{
    ProfileBars();
    CVolumeProfile p(host);
    Attach(p);
    ASSERT_TRUE(Apply(p, {4, 1, 2, 5, 5}));
    p.Calculate();
    auto view = Show(p, 5, 25);
    const QImage img = Painted(p, *view);
    const int right = view->GetPlotRight();
    const int y = view->PriceToY(11.0f);
    // Price 11 lies in bin 0 (10 to 12), the largest. A point 50 pixels in from the edge is inside
    // its 101 pixels, but beyond the short bar of bin 3 at price 17.
    EXPECT_EQ(PixelAt(img, right - 50, y), 0x2894FFu) << "the largest bin is 101 pixels long";
    EXPECT_EQ(PixelAt(img, right - 50, view->PriceToY(17.0f)), 0xFFFFFFu) << "a short bin";
    EXPECT_EQ(p.GetCursorValueAsText(QStringLiteral("T"), Minute(0), view.get()), QString()) << "no bin hovered";
    // CheckPoint stores the hovered bin that HitBin and the cursor text read afterwards, so the
    // order of these calls matters. The later miss at x 5 clears it, and the text is empty again.
    EXPECT_EQ(p.CheckPoint(-1, right - 1, y, view.get()), 1) << "past the last bar, at the right edge";
    EXPECT_EQ(p.HitBin(), 0);
    EXPECT_EQ(p.GetCursorValueAsText(QStringLiteral("T"), Minute(0), view.get()), QStringLiteral("5\nValue: ") + FormatNumber(p.Bins().volume[0], 0));
    EXPECT_EQ(p.CheckPoint(0, 5, y, view.get()), 0);
    EXPECT_EQ(p.GetCursorValueAsText(QStringLiteral("T"), Minute(0), view.get()), QString());
}

TEST_F(VolumeProfileTest, AnOldViewRecordOfTwentyBytesLoadsItsColour)
{
    CVolumeProfile p(host);
    EXPECT_EQ(p.GetAppearanceSize(10), 20u);
    EXPECT_EQ(p.GetAppearanceSize(22), 4u);
    EXPECT_EQ(p.GetAppearanceSize(0), 4u);
    auto view = p.CreateView(&chart);
    QByteArray record;
    // The record is three words, the appearance's length and then the appearance itself. The
    // length must match what GetAppearanceSize gives for version 10.
    const int32_t words[3] = {0, 1, 0};
    const uint32_t size = 20;
    record.append(reinterpret_cast<const char*>(words), sizeof words).append(reinterpret_cast<const char*>(&size), 4);
    // Five different values show which word is kept: the first is the colour, the other four are
    // dropped.
    const uint32_t look[5] = {0x123456, 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC, 0xDDDDDDDD};
    record.append(reinterpret_cast<const char*>(look), sizeof look);
    QBuffer b;
    b.setData(record);
    b.open(QIODevice::ReadOnly);
    ASSERT_TRUE(view->Load(b, 10));
    ASSERT_EQ(view->Appearance().size(), 4u);
    uint32_t colour = 0;
    std::memcpy(&colour, view->Appearance().data(), 4);
    EXPECT_EQ(colour, 0x123456u);
    // The dropped 16 bytes must still be read, or whatever follows in a stream would start in the
    // middle of this record.
    EXPECT_EQ(b.bytesAvailable(), 0);
}

} // namespace
} // namespace kh::test
