// The single-dialog editor base on a ZigZag-like test kind: input checks keep the dialog open
// with their message, "Set as Default" stores unchecked, the series combos follow the choice,
// the advanced fold is kept in its "Dialogs" value, radios enable their edits, and only OK
// changes the object. Also the control table's number controls and the No/High/Low list.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QRadioButton>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "indicators/kit/kitindicator.h"
#include "indicators/sheetkit/editor.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "resources/sheetstrings.h"
#include "sheettestkit.h"

namespace kh::test {
namespace {

// A small indicator kind with its own control table, range rule and registered editor gives these
// tests a real dialog to drive. The fixture builds the request, RunRegistered finds the opener by
// type id, and the act works the widgets by their numeric ids and has to end the dialog with OK
// (1) or Cancel (2). Results are then read from the kind's parameters, the view's appearance
// bytes, the host's stored defaults and the recorded dialog values. The other tests open no
// dialog: they run CControlTable over a local struct, or FailingRule over bytes.
struct sZigParam {
    int32_t series = 0;
    int32_t high = 1;
    int32_t low = 2;
    float percent = 5.0f;
    float value = 0.5f;
    int32_t mode = 0;
    int32_t retracement = 0;
};
// Seven fields of 4 bytes and no padding. The controls reach the fields by offset and the defaults
// test compares whole blocks as bytes, so a padding byte could make equal blocks look different.
static_assert(sizeof(sZigParam) == 28);

constexpr sOutputLine kZigOutputs[] = {{u"Value", 0}};

class CTestZigZag final : public CKitIndicator {
public:
    static constexpr uint32_t kTypeId = 0x7E60;
    static constexpr int kDialog = 428;
    static const sIndicatorDescriptor kDescriptor;

    // The base is constructed before m_param and m_look, so at that moment it gets only their
    // addresses, not their default values. Construct() runs in the body, when both members are
    // initialised.
    explicit CTestZigZag(IChartHost& host) : CKitIndicator(host, kDescriptor, &m_param, &m_look) { Construct(); }
    const sZigParam& Param() const { return m_param; }

protected:
    QString MakeLabel() const override { return QString::number(m_param.percent); }
    void Compute() override {}

private:
    sZigParam m_param;
    sLineF m_look{1, 0xF0F0F0, 0, 1.0f, 0x00FF00};
};

// The tests expect these texts literally: the caption as the window title, "TestZigZagParam" and
// "TestZigZagAppearance" as names of the stored defaults, and "TestZigZag" as the name of the
// fold's value. Change them together with the tests.
const sIndicatorDescriptor CTestZigZag::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CTestZigZag",
    .displayName = u"Test ZigZag",
    .key = u"Test ZigZag",
    .stem = u"TestZigZag",
    .paramSize = sizeof(sZigParam),
    .appearanceSize = sizeof(sLineF),
    .outputs = kZigOutputs,
    .ui = eUi::Editor,
    .sheetCaption = u"ZigZag Properties",
    .dialogsName = u"TestZigZag",
};

using res::IDC_LABEL;
// Each row ties a widget id to a byte offset; rows without a block address sZigParam, the
// Appearance rows sLineF. The two radios share the offset of mode and differ in their value: 1278
// stands for 0, 1195 for 1. enabledBy names the radio that must be chosen for an edit to be live,
// so exactly one of 1232 and 1378 can be typed into at a time.
constexpr sControl kZigControls[] = {
    {.kind = eCtl::Series, .id = 1263, .offset = offsetof(sZigParam, high), .label = 1264},
    {.kind = eCtl::Series, .id = 1257, .offset = offsetof(sZigParam, low), .label = 1265},
    {.kind = eCtl::Radio, .id = 1278, .offset = offsetof(sZigParam, mode), .value = 0},
    {.kind = eCtl::Radio, .id = 1195, .offset = offsetof(sZigParam, mode), .value = 1},
    {.kind = eCtl::Float, .id = 1232, .offset = offsetof(sZigParam, percent), .label = 1476, .decimals = 2, .enabledBy = 1278},
    {.kind = eCtl::Float, .id = 1378, .offset = offsetof(sZigParam, value), .decimals = 4, .enabledBy = 1195},
    {.kind = eCtl::Check, .id = 1291, .offset = offsetof(sZigParam, retracement)},
    {.kind = eCtl::StyleNoNull, .id = 1548, .offset = offsetof(sLineF, penStyle), .block = eBlock::Appearance, .label = IDC_LABEL + 1},
    {.kind = eCtl::Float, .id = 1547, .offset = offsetof(sLineF, width), .block = eBlock::Appearance, .label = IDC_LABEL + 0,
     .decimals = 1, .advanced = true},
    {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(sLineF, lineColor), .block = eBlock::Appearance, .label = IDC_LABEL + 2},
};

// Both ends belong to the range: 0 and 100 pass, -1 and 100.5 do not. The rule is consulted on OK
// but not by "Set as Default".
constexpr sRule kZigRules[] = {
    {.block = eBlock::Appearance, .offset = offsetof(sLineF, width), .type = eField::F32, .lo = 0, .hi = 100,
     .message = res::IDS_WIDTH_RANGE},
};

bool OpenTestZigZagEditor(const sSheetRequest& r)
{
    return RunIndicatorEditor(r, {.dialog = CTestZigZag::kDialog, .controls = kZigControls, .rules = kZigRules});
}
} // namespace
} // namespace kh::test

// Stands outside the namespaces, hence the full names; the opener in the unnamed namespace can
// still be reached this way within the same source file. RunRegistered looks the opener up by the
// type id given here, and without an entry it returns false before the act ever runs.
KH_OBJECT_SHEET(kh::test::CTestZigZag::kTypeId, kh::test::OpenTestZigZagEditor);

namespace kh::test {
namespace {

// The bases come first in construction, so host exists when zig is made from it. The message box
// recorder lives as long as the fixture and keeps adding calls across runs; a test that opens the
// editor more than once clears it or counts the total.
struct Editor : ::testing::Test, KindFixture, SheetServicesLog {
    CTestZigZag zig{host};
    std::unique_ptr<CChartObjectView> view;
    MessageBoxRecorder boxes;

    Editor()
    {
        Bars({1, 2, 3, 4, 5});
        Attach(zig);
        view = Show(zig, 0, 10);
        // The width edit 1547 is an advanced row and would start hidden if this value were
        // missing, since a name that is not found reads as 0.
        dialogValues[QStringLiteral("TestZigZag")] = 1;  // advanced options open
    }
    // Returns true when the dialog ended with OK and false after Cancel. canChoose goes into the
    // request and decides whether the series combos are enabled.
    bool Run(bool canChoose, const std::function<void(QDialog*)>& act)
    {
        return RunRegistered(sSheetRequest{zig, view.get(), canChoose, 0, nullptr, Services()}, act, CTestZigZag::kDialog);
    }
    // Appearance changes are looked for in the view's block, not in the kind's own m_look. The
    // block is raw bytes, so it is copied into a typed struct instead of being cast.
    sLineF ViewLine() const
    {
        sLineF a;
        std::memcpy(&a, view->Appearance().data(), sizeof a);
        return a;
    }
};

TEST_F(Editor, AWidthOutsideItsRangeKeepsTheDialogOpenWithTheMessage)
{
    const struct {
        const char* width;
        bool accepted;
    } cases[] = {{"100", true}, {"100.5", false}, {"-1", false}, {"0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        boxes.Clear();
        // The cases build on each other: "100" is accepted first, so the refused "100.5" and "-1"
        // must both leave 100 and not the initial 1.
        const float before = ViewLine().width;
        const bool ok = Run(true, [&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("ZigZag Properties"));
            TypeInto(d, 1547, QString::fromLatin1(c.width));
            Press(d, 1);
            // An accepted OK has already ended the dialog; the checks below hold only for one that
            // stayed open, which then needs Cancel to let Run return.
            if (c.accepted)
                return;
            EXPECT_TRUE(d->isVisible());
            ASSERT_EQ(boxes.Calls().size(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Width must be between 1 and 100"));
            EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Invalid parameters"));
            EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK | MB_ICONERROR));
            EXPECT_EQ(In<QLineEdit>(d, 1547)->text(), QString::fromLatin1(c.width)) << "the typed value stays";
            Press(d, 2);
        });
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(ViewLine().width, c.accepted ? QString::fromLatin1(c.width).toFloat() : before);
        if (c.accepted)
            EXPECT_TRUE(boxes.Calls().empty());
    }
}

TEST_F(Editor, ANumberThatDoesNotReadKeepsTheDialogOpenUnlessItsFieldIsSwitchedOff)
{
    EXPECT_TRUE(Run(true, [&](QDialog* d) {
        // The comma would be read as a decimal mark, so it is the percent sign that makes this
        // text unreadable. The message starts with the text of the edit's label, 1476.
        TypeInto(d, 1232, QStringLiteral("7,5%"));
        Press(d, 1);
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Deviation (percent): enter a number."));
        Press(d, 1083);
        // The recorder was not cleared after the refused OK, so the count of 2 means one more box
        // for this press.
        EXPECT_EQ(boxes.Calls().size(), 2u) << "nor is it stored as a default";
        TypeInto(d, 1232, QStringLiteral("7,5"));
        Press(d, 1);
    }));
    EXPECT_EQ(zig.Param().percent, 7.5f);
    EXPECT_FALSE(host.defaults.count(QStringLiteral("TestZigZagParam")));
    // In the value mode the percent cannot be edited: what it holds is not read.
    boxes.Clear();
    EXPECT_TRUE(Run(true, [&](QDialog* d) {
        // Typed while the percent mode still has the edit enabled; the next press switches to mode
        // 1 and disables it with the junk inside. OK then has to skip the edit both when checking
        // and when storing, which leaves 7.5 from the first run.
        TypeInto(d, 1232, QStringLiteral("junk"));
        Press(d, 1195);
        Press(d, 1);
    }));
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(zig.Param().percent, 7.5f);
    EXPECT_EQ(zig.Param().mode, 1);
}

TEST(EditorRules, FirstOrLastFailingCheckSpeaks)
{
    // The offsets match Block below: a 4-byte integer, a 4-byte float, then a double at 8. No rule
    // names a block, so the bytes are passed as the first block and the other one is empty.
    constexpr sRule rules[] = {
        {.offset = 0, .type = eField::I32, .lo = 1, .hi = 1000, .message = 172},
        {.offset = 4, .type = eField::F32, .lo = 0, .hi = 100, .message = 173},
        {.offset = 8, .type = eField::F64, .lo = 0, .hi = 100, .message = 174},
    };
    struct Block {
        int32_t length;
        float width;
        double level;
    };
    // A result of 0 means that no rule failed. In {0, 101, 150} all three fail, so the first
    // policy gives 172 and the last one 174. NaN must count as failing although it is neither
    // below 0 nor above 100: a check written only as "less than lo or greater than hi" would let
    // it pass.
    const struct {
        Block b;
        uint32_t first, last;
    } cases[] = {
        {{10, 1, 50}, 0, 0},
        {{0, 1, 50}, 172, 172},
        {{0, 101, 150}, 172, 174},
        {{10, std::numeric_limits<float>::quiet_NaN(), 50}, 173, 173},
        {{10, 1, -0.5}, 174, 174},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(sizeof(Block));
        std::memcpy(bytes.data(), &c.b, sizeof c.b);
        EXPECT_EQ(FailingRule(rules, eRulePolicy::FirstFailing, bytes, {}), c.first);
        EXPECT_EQ(FailingRule(rules, eRulePolicy::LastFailing, bytes, {}), c.last);
    }
}

TEST_F(Editor, SetAsDefaultStoresBothBlocksUncheckedAndLeavesTheObject)
{
    const QByteArray param = Bytes(zig.Param());
    const QByteArray look = Bytes(ViewLine());
    EXPECT_FALSE(Run(true, [&](QDialog* d) {
        // 500 breaks the width rule, yet it is stored without a box: the range is not checked
        // here. Text that is no number is still refused by the same button, as the test above
        // shows.
        TypeInto(d, 1547, QStringLiteral("500"));
        TypeInto(d, 1232, QStringLiteral("7.25"));
        Press(d, 1083);
        EXPECT_TRUE(d->isVisible());
        Press(d, 2);
    }));
    EXPECT_TRUE(boxes.Calls().empty());
    // The expected blocks are the object's own with just the typed field replaced, so the byte
    // comparison also catches any other field that changes on the way to the defaults.
    sZigParam storedParam = zig.Param();
    storedParam.percent = 7.25f;
    sLineF storedLook = ViewLine();
    storedLook.width = 500;
    EXPECT_EQ(host.defaults[QStringLiteral("TestZigZagParam")], Bytes(storedParam));
    EXPECT_EQ(host.defaults[QStringLiteral("TestZigZagAppearance")], Bytes(storedLook));
    EXPECT_EQ(Bytes(zig.Param()), param) << "Cancel after Set as Default leaves the object";
    EXPECT_EQ(Bytes(ViewLine()), look);
}

TEST_F(Editor, SeriesCombosFollowTheChoice)
{
    // The locked run has to come first: it must leave high at 1 and low at 2, and the second run
    // then sets both to 0. In the other order the locked run would start from 0 and its
    // expectations would fail.
    for (bool canChoose : {false, true}) {
        SCOPED_TRACE(canChoose);
        EXPECT_TRUE(Run(canChoose, [&](QDialog* d) {
            for (int id : {1263, 1264, 1257, 1265})
                EXPECT_EQ(In(d, id)->isEnabled(), canChoose) << id;
            // Setting the index from code works on a disabled combo too. The locked run therefore
            // also proves that OK does not store the entry of a combo the user could not have
            // changed.
            Choose(d, 1263, 0);
            Choose(d, 1257, 0);
            Press(d, 1);
        }));
        EXPECT_EQ(zig.Param().high, canChoose ? 0 : 1);
        EXPECT_EQ(zig.Param().low, canChoose ? 0 : 2);
    }
}

TEST_F(Editor, RadiosEnableTheirEditsAndOkAppliesTheBlocks)
{
    EXPECT_TRUE(Run(true, [&](QDialog* d) {
        // The kind starts with mode 0, so radio 1278 is chosen and the percent edit is live. Its
        // label 1476 is switched together with it.
        EXPECT_TRUE(In(d, 1232)->isEnabled());
        EXPECT_TRUE(In(d, 1476)->isEnabled());
        EXPECT_FALSE(In(d, 1378)->isEnabled());
        Press(d, 1195);
        EXPECT_FALSE(In(d, 1232)->isEnabled());
        EXPECT_FALSE(In(d, 1476)->isEnabled());
        EXPECT_TRUE(In(d, 1378)->isEnabled());
        TypeInto(d, 1378, QStringLiteral("1.2345"));
        Press(d, 1291);
        Choose(d, 1548, 2);
        Press(d, 1084);  // no help context: nothing
        Press(d, 1);
    }));
    EXPECT_EQ(zig.Param().mode, 1);
    EXPECT_EQ(zig.Param().value, 1.2345f);
    EXPECT_EQ(zig.Param().retracement, 1);
    EXPECT_EQ(ViewLine().penStyle, 2);
    EXPECT_TRUE(helps.empty());
}

TEST_F(Editor, AdvancedOptionsFoldIsKeptInItsDialogsValue)
{
    // Removes the 1 set by the fixture, so the editor finds no stored value and starts folded.
    dialogValues.clear();
    EXPECT_FALSE(Run(true, [&](QDialog* d) {
        EXPECT_FALSE(In<QCheckBox>(d, 1094)->isChecked());
        EXPECT_TRUE(In(d, 1547)->isHidden()) << "folded: the advanced rows are hidden";
        Press(d, 1094);
        EXPECT_FALSE(In(d, 1547)->isHidden());
        Press(d, 2);
    }));
    EXPECT_EQ(dialogValues[QStringLiteral("TestZigZag")], 1u) << "Cancel keeps the fold too";
}

// Each kind of number control with the same typed texts: stored as its field takes it (a
// period or a comma as the decimal mark), or refused with a message named by the control's
// label, the field left as it was.
TEST(ControlTable, NumberControlsStoreWhatIsTypedOrRefuseIt)
{
    // Every field starts at 5, a number that none of the typed texts gives. A field that still
    // holds 5 after Store was therefore left alone.
    struct Block {
        int32_t whole = 5;
        float decimal = 5;
        double wide = 5;
        float width = 5;
    };
    constexpr sControl rows[] = {
        {.kind = eCtl::Int, .id = 1541, .offset = offsetof(Block, whole), .label = IDC_LABEL + 0},
        {.kind = eCtl::Float, .id = 1542, .offset = offsetof(Block, decimal), .label = IDC_LABEL + 1, .decimals = 2},
        {.kind = eCtl::Double, .id = 1543, .offset = offsetof(Block, wide), .label = IDC_LABEL + 2, .decimals = 2},
        {.kind = eCtl::WholeFloat, .id = 1547, .offset = offsetof(Block, width), .label = IDC_LABEL + 3},
    };
    using Read = std::optional<double>;
    // An empty Read means refused. The whole-number controls refuse "1.5" and also "1e3", although
    // that is 1000. "1e39" is beyond the largest float, about 3.4e38, so the float control refuses
    // it while the double control takes it. Blanks around " 12 " are ignored.
    const struct {
        const char* typed;
        Read whole, decimal, wide;
    } cases[] = {
        {"1.5", {}, 1.5, 1.5},    {"1,5", {}, 1.5, 1.5}, {"1e3", {}, 1000.0, 1000.0}, {"", {}, {}, {}},
        {"1.5abc", {}, {}, {}},   {"-0", 0.0, 0.0, 0.0}, {"nan", {}, {}, {}},          {"1e39", {}, {}, 1e39},
        {" 12 ", 12.0, 12.0, 12.0},
    };
    // Each control picks its column of the expectations through want. 1547 stores into a float but
    // reads whole numbers, so it shares the column of the integer control 1541.
    const struct {
        int id;
        const char* message;
        double (*field)(const Block&);
        Read (*want)(const Read& whole, const Read& decimal, const Read& wide);
    } controls[] = {
        {1541, "Length: enter a whole number.", [](const Block& b) { return double(b.whole); },
         [](const Read& w, const Read&, const Read&) { return w; }},
        {1542, "Shift X: enter a number.", [](const Block& b) { return double(b.decimal); },
         [](const Read&, const Read& d, const Read&) { return d; }},
        {1543, "Shift Y: enter a number.", [](const Block& b) { return b.wide; },
         [](const Read&, const Read&, const Read& x) { return x; }},
        {1547, "Type: enter a whole number.", [](const Block& b) { return double(b.width); },
         [](const Read& w, const Read&, const Read&) { return w; }},
    };
    for (const auto& k : controls)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(k.id) + " \"" + c.typed + "\"");
            MessageBoxRecorder boxes;
            QWidget page;
            auto* grid = new QGridLayout(&page);
            Block block;
            CControlTable table(&page, grid, {.dialog = 476, .param = {reinterpret_cast<uint8_t*>(&block), sizeof block}},
                                rows, {});
            In<QLineEdit>(&page, k.id)->setText(QString::fromLatin1(c.typed));
            const Read want = k.want(c.whole, c.decimal, c.wide);
            EXPECT_EQ(table.Validate(), want.has_value());
            if (want) {
                EXPECT_TRUE(boxes.Calls().empty());
            } else {
                ASSERT_EQ(boxes.Calls().size(), 1u);
                EXPECT_EQ(boxes.Calls()[0].text, QString::fromLatin1(k.message));
            }
            // Store runs even after a refusal. Typing "1.5" into 1541 gives Validate false and one
            // box, and Store must then keep the 5.
            table.Store();
            EXPECT_EQ(k.field(block), want.value_or(5.0));
        }
}

TEST(ControlTable, NoHighLowShowsANegativeOneHigher)
{
    // A stored -1 shows the first entry, as 0 does, and comes back as 0: storing without any
    // choice changes that field. The values 0, 1 and 2 come back unchanged.
    const struct {
        int32_t stored;
        QString shown;
        int32_t back;
    } cases[] = {{-1, "No", 0}, {0, "No", 0}, {1, "High", 1}, {2, "Low", 2}};
    for (const auto& c : cases) {
        QWidget page;
        auto* grid = new QGridLayout(&page);
        int32_t field = c.stored;
        constexpr sControl row[] = {{.kind = eCtl::NoHighLow, .id = 1300, .offset = 0}};
        CControlTable table(&page, grid, {.param = {reinterpret_cast<uint8_t*>(&field), sizeof field}}, row, {});
        EXPECT_EQ(In<QComboBox>(&page, 1300)->currentText(), c.shown) << c.stored;
        table.Store();
        EXPECT_EQ(field, c.back) << c.stored;
    }
}

TEST(AppearanceFamilies, WidthsReadByTheirFormAndShowChecksEnableTheirTextColour)
{
    // Single line with a decimal width; single line after one more field with a whole width;
    // two lines of whole widths.
    struct Look {
        int32_t lead = 7;
        sLineF single{0, 0x111111, 0, 1.0f, 0x222222};
        sLineI whole{1, 0x333333, 0, 1, 0x444444};
        sLineI two[2]{{1, 0x555555, 0, 1, 0x666666}, {0, 0x777777, 0, 1, 0x888888}};
    };
    // The width lies 12 bytes into a line record and a record takes 20 bytes, so the second line's
    // width is at 20 + 12 = 32. Widths outside the range are pulled to its ends instead of being
    // refused: "-5" is stored as 0 and "400" as 100.
    const struct {
        const char* what;
        std::vector<sControl> rows;
        int widthId, showId, textId;
        size_t widthOffset;
        const char* typed;
        float read;  // as a float for f32 widths, whole otherwise
        bool isFloat;
    } cases[] = {
        {"single, decimal", SingleLineControls(eWidth::F32, offsetof(Look, single)), 1547, 1550, 1012,
         offsetof(Look, single) + 12, "2.5", 2.5f, true},
        {"single, whole", SingleLineControls(eWidth::I32, offsetof(Look, whole)), 1547, 1550, 1012,
         offsetof(Look, whole) + 12, "2", 2.0f, false},
        {"negative width", SingleLineControls(eWidth::I32, offsetof(Look, whole)), 1547, 1550, 1012,
         offsetof(Look, whole) + 12, "-5", 0.0f, false},
        {"two lines, first", TwoLineControls(offsetof(Look, two), offsetof(Look, two) + 20), 1171, 1165, 1169,
         offsetof(Look, two) + 12, "3", 3.0f, false},
        {"two lines, second", TwoLineControls(offsetof(Look, two), offsetof(Look, two) + 20), 1172, 1166, 1170,
         offsetof(Look, two) + 32, "400", 100.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Look look;
        const Look before = look;
        QWidget page;
        auto* grid = new QGridLayout(&page);
        sTableContext ctx;
        ctx.appearance = {reinterpret_cast<uint8_t*>(&look), sizeof look};
        CControlTable table(&page, grid, ctx, c.rows, {});
        auto* show = In<QCheckBox>(&page, c.showId);
        ASSERT_TRUE(show);
        // Compared once before and once after the press, so the text colour is checked with its
        // box in both states, whichever one the record starts with.
        EXPECT_EQ(In(&page, c.textId)->isEnabled(), show->isChecked());
        Press(&page, c.showId);
        EXPECT_EQ(In(&page, c.textId)->isEnabled(), show->isChecked()) << "the text colour follows its check";
        if (c.widthId)
            In<QLineEdit>(&page, c.widthId)->setText(QString::fromLatin1(c.typed));
        table.Store();
        if (c.widthId) {
            // The same 4 bytes are a float in one record form and an integer in the other, so they
            // are copied out and read by the case's type.
            const uint8_t* w = reinterpret_cast<const uint8_t*>(&look) + c.widthOffset;
            if (c.isFloat) {
                float f;
                std::memcpy(&f, w, 4);
                EXPECT_EQ(f, c.read);
            } else {
                int32_t i;
                std::memcpy(&i, w, 4);
                EXPECT_EQ(i, int32_t(c.read));
            }
        }
        EXPECT_EQ(look.lead, before.lead) << "the field before the record is not touched";
        EXPECT_EQ(look.single.markerTextColor, before.single.markerTextColor) << "colours stay in the record";
    }
}

} // namespace
} // namespace kh::test
