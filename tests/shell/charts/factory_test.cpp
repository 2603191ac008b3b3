// The factory: the id tables, ids with a category above the low 20 bits, gaps, kinds not built
// yet, and kinds that registered themselves from a static library nothing refers to.

#include <gtest/gtest.h>

#include <algorithm>

#include "chart/model/chartobject.h"
#include "fakes.h"
#include "shell/charts/chartfactory.h"

namespace kh::test {
namespace {

TEST(ChartFactory, EveryIdOfBothSpaces)
{
    const std::vector<uint32_t> gaps{22, 28, 43, 73, 74, 97};
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id <= 10'002; ++id)
        if (CChartFactory::FindObjectKind(id))
            ids.push_back(id);
    std::vector<uint32_t> expected;
    for (uint32_t id = 1; id <= 101; ++id)
        if (std::find(gaps.begin(), gaps.end(), id) == gaps.end())
            expected.push_back(id);
    expected.push_back(10'000);
    expected.push_back(10'001);
    EXPECT_EQ(ids, expected);
    EXPECT_TRUE(CChartFactory::FindObjectKind(1'000'000));
    EXPECT_FALSE(CChartFactory::FindObjectKind(999'999));
    EXPECT_FALSE(CChartFactory::FindObjectKind(1'000'001));
    EXPECT_EQ(CChartFactory::ObjectKindTable().size(), expected.size() + 1);

    for (uint32_t id = 0; id <= 20; ++id)
        EXPECT_EQ(CChartFactory::FindToolKind(id) != nullptr, id >= 1 && id <= 16) << id;

    const struct {
        uint32_t id;
        const char* cls;
        const char* name;
    } rows[] = {
        {1, "CBaseData", "Base Data"},
        {13, "CATR", "ATR (Average True Range"},
        {15, "CADMI", "ADMI / ADX"},
        {78, "CMurrey", "Murrey Math"},
        {101, "CSuperOsc", "Super Oscillator"},
        {10'001, "CMTS2MA", "MTS: 2: Moving Averages"},
        {1'000'000, "CFiber", "Fiber (Custom Indicator-I)"},
    };
    for (const auto& r : rows) {
        const sKindInfo* k = CChartFactory::FindObjectKind(r.id);
        ASSERT_TRUE(k) << r.id;
        EXPECT_STREQ(k->className, r.cls);
        EXPECT_STREQ(k->displayName, r.name);
    }
    EXPECT_STREQ(CChartFactory::FindToolKind(16)->className, "CToolRegression");
}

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

    // A gap stays a gap even with something registered under it; a kind not built gives null.
    EXPECT_TRUE(BuiltInObjectKinds().Has(22));
    for (uint32_t id : {22u, 28u, 43u, 73u, 74u, 97u, 102u, 9'999u, 78u, 0u, 0xFFFFFFFFu})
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

} // namespace
} // namespace kh::test
