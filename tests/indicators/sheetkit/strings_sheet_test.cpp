// The sheets' text table is written by every kind that adds a page: an id given twice would let
// one text hide another (an hour list showing time zones).

#include <gtest/gtest.h>

#include "resources/strings_internal.h"

namespace kh::test {
namespace {

TEST(SheetStrings, EveryIdIsGivenOnce)
{
    EXPECT_EQ(res::SheetStrings().size(), res::SheetStringEntries());
}

} // namespace
} // namespace kh::test
