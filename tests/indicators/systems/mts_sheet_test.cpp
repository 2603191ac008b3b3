// The MTS kinds have no sheet: opening their properties shows nothing.

#include <gtest/gtest.h>

#include "indicators/systems/mts1.h"
#include "indicators/systems/mts2.h"
#include "ui/sheetmakers.h"

namespace kh::test {
namespace {

TEST(MTSSheets, NoneIsRegistered)
{
    EXPECT_EQ(BuiltInSheets().Find(CSheetMakers::kObjects, CMTS1Stochastic::kTypeId), nullptr);
    EXPECT_EQ(BuiltInSheets().Find(CSheetMakers::kObjects, CMTS2MA::kTypeId), nullptr);
}

} // namespace
} // namespace kh::test
