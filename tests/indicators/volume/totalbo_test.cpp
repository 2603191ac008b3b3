// Total Bid and Total Offer: each asks for its own line of a new source, repairs it like Open
// Interest, shares one price scale with the other, and names its value.

#include <gtest/gtest.h>

#include "indicators/volume/totalbo.h"
#include "volumefixture.h"

namespace kh::test {
namespace {

struct TotalBOTest : ::testing::Test, VolumeFixture {};

TEST_F(TotalBOTest, BidAndOfferReadTheirLinesRepairedUnderOneScale)
{
    Lines({{CTestBars::kClose, {1, 1, 1, 1}}, {14, {500, 0, 0, 700}}, {15, {500, 600'000'000, 650, 0}}});
    CTotalBid bid(host);
    CTotalOffer offer(host);
    EXPECT_EQ(bid.GetPreferredSourceLine(), 14);
    EXPECT_EQ(offer.GetPreferredSourceLine(), 15);
    Attach(bid, 14);
    Attach(offer, 15);
    EXPECT_EQ(Values(bid, 0), (std::vector<float>{500, 500, 500, 700}));
    EXPECT_EQ(Values(offer, 0), (std::vector<float>{500, 500, 650, 650}));
    EXPECT_EQ(bid.GetScaleAtom(), offer.GetScaleAtom());
    EXPECT_EQ(bid.GetValueText(0, 3, 1), QStringLiteral("BidT: 700"));
    EXPECT_EQ(offer.GetValueText(0, 2, 1), QStringLiteral("OfferT: 650"));
    EXPECT_EQ(bid.GetLineName(0), QStringLiteral("TotalBid Value"));
    EXPECT_EQ(offer.GetLineName(0), QStringLiteral("TotalOffer Value"));
}

} // namespace
} // namespace kh::test
