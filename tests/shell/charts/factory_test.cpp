// The factory: ids with a category above the low 20 bits, ids no kind took, and kinds that
// registered themselves from a static library nothing refers to (the program's own id list is
// checked against its registrations in kindids_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "chart/model/chartobject.h"
#include "fakes.h"
#include "shell/charts/chartfactory.h"

namespace kh::test {
namespace {

TEST(ChartFactory, MakesBuiltKindsByTheLowTwentyBitsOnly)
{
    QuietHost host;
    CChartFactory factory(host);
    // Registered by a static library this program never names.
    EXPECT_TRUE(BuiltInObjectKinds().Has(2));
    EXPECT_TRUE(BuiltInToolKinds().Has(1));

    // Category 3 in bits 20..31, kind 2 below them.
    std::unique_ptr<CChartObject> ma = factory.CreateChartObject(3'145'730);
    ASSERT_TRUE(ma);
    EXPECT_EQ(ma->GetTypeId(), 2u);
    EXPECT_EQ(ma->GetKindName(), QStringLiteral("Moving Average"));
    EXPECT_EQ(&ma->Host(), &host);

    // The same id in the two spaces: kind 1 is a tool here and not built as a main series.
    std::unique_ptr<CChartObject> trend = factory.CreateTool(0x300001);
    ASSERT_TRUE(trend);
    EXPECT_TRUE(trend->IsTool());
    EXPECT_EQ(factory.CreateChartObject(1), nullptr);
    EXPECT_EQ(factory.CreateTool(2), nullptr);

    // A kind with an id of its own needs nothing but its registration; an id no kind took
    // (here: not linked) gives null.
    std::unique_ptr<CChartObject> own = factory.CreateChartObject((4u << 20) | 22);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->GetTypeId(), 22u);
    EXPECT_EQ(own->GetKindName(), QStringLiteral("Gap"));
    for (uint32_t id : {28u, 43u, 73u, 74u, 97u, 102u, 9'999u, 78u, 0u, 0xFFFFFFFFu})
        EXPECT_EQ(factory.CreateChartObject(id), nullptr) << id;
    EXPECT_EQ(factory.CreateTool(17), nullptr);
}

TEST(ChartFactory, TakesTablesOfItsOwn)
{
    QuietHost host;
    CChartObjectKinds objects, tools;
    objects.Add(78, [](IChartHost& h) { return std::make_unique<FakeObject>(h, nullptr); });
    CChartFactory factory(host, objects, tools);
    EXPECT_TRUE(factory.CreateChartObject(78));
    EXPECT_EQ(factory.CreateChartObject(2), nullptr);
    EXPECT_EQ(factory.CreateTool(1), nullptr);
}

// The main series and the fiber are the kinds that state those roles, whatever their ids; a
// table where none does gives none.
TEST(ChartFactory, MakesTheMainSeriesAndTheFiberByTheirRole)
{
    QuietHost host;
    std::vector<uint32_t> made;
    auto maker = [&made](uint32_t id) {
        return [&made, id](IChartHost& h) {
            made.push_back(id);
            return std::make_unique<FakeObject>(h, nullptr);
        };
    };
    CChartObjectKinds objects, none, tools;
    objects.Add(78, maker(78));
    objects.Add(501, maker(501), kKindFiber);
    objects.Add(500, maker(500), kKindMainSeries | kKindInValuesRow);
    none.Add(78, maker(78));
    CChartFactory factory(host, objects, tools), bare(host, none, tools);
    EXPECT_TRUE(factory.CreateMainSeries());
    EXPECT_TRUE(factory.CreateFiber());
    EXPECT_EQ(made, (std::vector<uint32_t>{500, 501}));
    EXPECT_EQ(bare.CreateMainSeries(), nullptr);
    EXPECT_EQ(bare.CreateFiber(), nullptr);
    EXPECT_EQ(made.size(), 2u);
}

} // namespace
} // namespace kh::test
