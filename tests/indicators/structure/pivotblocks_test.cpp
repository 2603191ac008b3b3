// The Pivot blocks as the Pivot kind and its editor store them, byte for byte.

#include <gtest/gtest.h>

#include <QByteArray>

#include "indicators/structure/pivotblocks.h"

namespace kh::test {
namespace {

// Appends each word in the machine's own byte order, as the block's integers lie in memory, so the
// two compare equal on any host.
QByteArray Words(std::initializer_list<uint32_t> words)
{
    QByteArray b;
    for (uint32_t w : words)
        b.append(reinterpret_cast<const char*>(&w), 4);
    return b;
}

// Copies all sizeof b bytes, so an added field or padding changes the length and fails the
// comparison too.
template <class Block>
QByteArray Raw(const Block& b)
{
    return QByteArray(reinterpret_cast<const char*>(&b), sizeof b);
}

TEST(PivotBlocksTest, DefaultsAndHourRange)
{
    EXPECT_EQ(Raw(sPivotParam{}).toHex(), Words({1, 2, 3, 20, 0}).toHex());
    EXPECT_EQ(Raw(sPivotAppearance{}).toHex(),
              Words({1, 0xF0F0F0, 0, 0, 0x808040, 1, 0xF0F0F0, 0, 3, 0x006CD9, 1, 0xF0F0F0, 0, 0, 0x800080}).toHex());
    EXPECT_EQ(kPivotCurrentDayOnlyDefault, 1);
    // -1 and 24 lie just outside the range, 0 and 23 are its ends.
    for (int32_t h : {-1, 24, 2'000'000'000})
        EXPECT_FALSE(PivotHourAllowed(h)) << h;
    for (int32_t h : {0, 23})
        EXPECT_TRUE(PivotHourAllowed(h)) << h;
}

} // namespace
} // namespace kh::test
