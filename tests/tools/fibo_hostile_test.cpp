// Every Fibonacci tool and the channel far outside the data and from damaged records: anchors at
// absurd or non-finite prices paint, hit and describe themselves without harm and keep finite
// prices; records of junk bytes fail cleanly or leave finite anchors.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "tools/channel.h"
#include "tools/dinapoli.h"
#include "tools/fiboe.h"
#include "tools/fibofan.h"
#include "tools/fibor.h"
#include "tools/spiral.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

struct Kind {
    const char* name;
    std::function<std::unique_ptr<CKitTool>(IChartHost&)> make;
};

const Kind kKinds[] = {
    {"retracement", [](IChartHost& h) { return std::make_unique<CToolFiboR>(h); }},
    {"DiNapoli", [](IChartHost& h) { return std::make_unique<CToolDiNapoliR>(h); }},
    {"spiral", [](IChartHost& h) { return std::make_unique<CToolSpiral>(h); }},
    {"channel", [](IChartHost& h) { return std::make_unique<CToolChannel>(h); }},
    {"fan", [](IChartHost& h) { return std::make_unique<CToolFiboFan>(h); }},
    {"extension", [](IChartHost& h) { return std::make_unique<CToolFiboE>(h); }},
};

// The anchors' prices in a fresh record are finite.
bool FinitePrices(CKitTool& tool)
{
    const QByteArray rec = Written([&](QIODevice& d) { tool.Save(d); });
    // Every record starts with its anchors: a FILETIME and an f32 each, prices at 8 and 20.
    for (int at : {8, 20})
        if (rec.size() >= at + 4) {
            float p;
            std::memcpy(&p, rec.data() + at, 4);
            if (!std::isfinite(p))
                return false;
        }
    return true;
}

TEST(FiboToolsHostile, FarAnchorsPaintAndHitWithoutHarm)
{
    const float prices[] = {0.0f, -1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    for (const Kind& k : kKinds)
        for (float price : prices) {
            SCOPED_TRACE(testing::Message() << k.name << " " << price);
            ToolFixture f;
            std::unique_ptr<CKitTool> t = k.make(f.host);
            const FILETIME times[] = {Minute(0), Minute(100000), Minute(0)};
            const float at[] = {price, -price, price};
            for (int c = 0; c < 3 && !t->AddPoint(times[c], at[c], -1); ++c) {
            }
            auto view = f.Placed(*t, true);
            t->CheckPoint(0, 100, 100, view.get());
            t->GetCursorValueAsText(QString(), Minute(3), view.get());
            t->GetEndTime();
            EXPECT_TRUE(FinitePrices(*t));
        }
}

TEST(FiboToolsHostile, JunkRecordsFailOrLeaveFiniteAnchors)
{
    for (const Kind& k : kKinds)
        for (char fill : {'\xFF', '\x7F', '\0'})
            for (int size : {0, 3, 40, 700, 4000}) {
                SCOPED_TRACE(testing::Message() << k.name << " " << int(fill) << " " << size);
                ToolFixture f;
                std::unique_ptr<CKitTool> t = k.make(f.host);
                if (LoadRecord(*t, QByteArray(size, fill), 93))
                    EXPECT_TRUE(FinitePrices(*t));
                // Whatever the record left, the tool still paints and answers hits.
                auto view = f.Placed(*t, true);
                t->CheckPoint(0, 100, 100, view.get());
            }
}

} // namespace
} // namespace kh::test
