// The VK and Trend Signals editor tables over their stored blocks: which check speaks first, and
// an editor run on a stand-in kind with the VK Difference tables.

#include <gtest/gtest.h>

#include <cstring>

#include "indicators/kit/kitindicator.h"
#include "indicators/signals/trendsignalseditor.h"
#include "indicators/systems/vkeditors.h"
#include "sheettestkit.h"

namespace kh::test {
namespace {

// Views a block's own bytes without copying, so the block must outlive the span. The temporaries
// passed below qualify, as they last until the full FailingRule call ends.
template <class T>
std::span<const uint8_t> B(const T& b)
{
    return {reinterpret_cast<const uint8_t*>(&b), sizeof b};
}

// Under FirstFailing the order of the rule table decides which message wins, so rows with two bad
// values pin that order: level before length, width before length. A result of 0 means that no
// rule failed.
TEST(VKEditorRules, TheFirstFailingCheckSpeaks)
{
    struct Case {
        const char* what;
        sVK2Param p;
        sVK2Look look;
        uint32_t message;
    };
    // Both looks start from the defaults and get one bad field each, so the message can be traced
    // to that field or to the lengths.
    sVK2Look level150, wide;
    level150.level1 = 150;
    wide.lines[2].width = 101;
    const Case vk2[] = {
        {"length 0 and level 150: the level", {0, 0, 15}, level150, res::IDS_LEVEL_RANGE},
        {"width 101 and length 0: the width", {0, 0, 15}, wide, res::IDS_WIDTH_RANGE},
        {"length 1001", {0, 5, 1001}, {}, res::IDS_LENGTH_RANGE},
        {"defaults pass", {}, {}, 0},
    };
    for (const Case& c : vk2) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FailingRule(vk::kVK2Rules, eRulePolicy::FirstFailing, B(c.p), B(c.look)), c.message);
    }
    sVKdiffLook negativeWidth;
    // The default lengths pass, so only the width could raise a message here, and the table lets
    // −4 through.
    negativeWidth.levelWidth = -4;
    EXPECT_EQ(FailingRule(vk::kVKdiffRules, eRulePolicy::FirstFailing, B(sVKdiffParam{}), B(negativeWidth)), 0u)
        << "no message for a negative level width";
    sVKdiffLook level;
    // Just below the 0..100 range, with both lengths 0 as well: the level must speak first, as it
    // does for VK_ALL_2.
    level.levelValue = -1;
    EXPECT_EQ(FailingRule(vk::kVKdiffRules, eRulePolicy::FirstFailing, B(sVKdiffParam{0, 0, 0}), B(level)),
              res::IDS_LEVEL_RANGE);
}

constexpr sOutputLine kStandInOutputs[] = {{u"Value", -1}};

// A stand-in for VK Difference until that kind is built: its blocks and its "Dialogs" value.
class CStandInVKdiff final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 0x7E24;
    static const sIndicatorDescriptor kDescriptor;
    // The base is constructed before m_param and m_look, so at that point it can take their
    // addresses but must not read them. Construct() therefore waits for the body, when both blocks
    // hold their defaults.
    explicit CStandInVKdiff(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_look) { Construct(); }
    const sVKdiffParam& Param() const { return m_param; }

protected:
    QString MakeLabel() const override { return {}; }
    // Empty because the editor test checks only the parameters and the stored fold, never a
    // computed line.
    void Compute() override {}

private:
    sVKdiffParam m_param;
    sVKdiffLook m_look;
};

// The two sizes must match the blocks whose addresses the constructor hands to the base.
const sIndicatorDescriptor CStandInVKdiff::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CStandInVKdiff",
    .displayName = u"VK Difference",
    .key = u"VK Difference",
    .stem = u"VKdiff",
    .paramSize = sizeof(sVKdiffParam),
    .appearanceSize = sizeof(sVKdiffLook),
    .outputs = kStandInOutputs,
    .ui = eUi::Editor,
    .dialogsName = u"VKdiff",
};

struct VKdiffEditor : ::testing::Test, KindFixture, SheetServicesLog {
    // Records message boxes, so the test can count the refusals.
    MessageBoxRecorder boxes;
};

TEST_F(VKdiffEditor, LengthsOutOfRangeKeepTheDialogOpenAndTheFoldIsKept)
{
    Bars({1, 2, 3});
    CStandInVKdiff o(host);
    Attach(o);
    auto view = Show(o, 0, 10);
    ModalDriver driver;
    const sSheetRequest request{o, view.get(), false, 0, nullptr, Services()};
    // The steps are queued before RunIndicatorEditor, which runs the dialog and returns only once
    // it has closed. Length 0 with OK (1) must give one box and leave the dialog up; then 7 is
    // typed, 1094 unfolds the advanced part and the second OK is accepted.
    driver.Then(286, [&](QDialog* d) {
        EXPECT_FALSE(In(d, 1095)->isVisible()) << "the advanced part starts folded";
        TypeInto(d, 1130, QStringLiteral("0"));
        Press(d, 1);
        // A failed ASSERT leaves only this lambda, not the test.
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_TRUE(d->isVisible());
        TypeInto(d, 1130, QStringLiteral("7"));
        Press(d, 1094);
        Press(d, 1);
    });
    EXPECT_TRUE(RunIndicatorEditor(request, vk::kVKdiffEditor));
    EXPECT_EQ(o.Param().length1, 7);
    // 1 is the unfolded state, kept under the kind's dialogsName.
    EXPECT_EQ(dialogValues[QStringLiteral("VKdiff")], 1u);
}

TEST(TrendSignalsEditorTables, TheModifiedKindAddsSmooth)
{
    EXPECT_EQ(std::size(ts::kTrendSignalsMControls), std::size(ts::kTrendSignalsControls) + 1);
    // The index equals the plain table's size, so it names the one extra entry, placed after all
    // the shared ones.
    EXPECT_EQ(ts::kTrendSignalsMControls[std::size(ts::kTrendSignalsControls)].id, 1588);
    EXPECT_EQ(kTrendSignalsMParamDefaults.smooth, 20);
    // Unlike the VK tables, this editor has no range rules, so no message can come from its table.
    EXPECT_EQ(ts::kTrendSignalsEditor.rules.size(), 0u);
}

} // namespace
} // namespace kh::test
