// The "KPaint Condition" sheet: the operator list and what each choice enables, the join rules,
// the start-up of both pages from a block, the pickers, and the condition block Apply hands to
// the fiber, byte for byte; Cancel hands nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "platform/msgbox.h"
#include "shell/kpaint/kpaintsheet.h"

using namespace kh;

namespace {

// Stands in for the fiber behind the sheet and records what it is told. Calls that change
// something, and help requests, go into one ordered list. Picks, the colour choice and the text
// and chart queries stay out of it, so tests can use the list being empty as proof that nothing
// has been applied yet.
struct RecordingHost : IKPaintSheetHost {
    void ReleaseSourceRefs() override { calls.push_back("release"); }
    bool SetConditionBlock(const sKPaintConditions& block) override
    {
        calls.push_back("set");
        // The whole struct is copied as raw bytes at the moment of the call, so later edits cannot
        // alter the record and a test can compare every byte, reserved ones included.
        blocks.emplace_back(reinterpret_cast<const char*>(&block), int(sizeof block));
        return true;
    }
    void SetLineAppearance(const sKPaintLine& l) override
    {
        calls.push_back("line");
        line = l;
    }
    void RecalcAllCharts() override { calls.push_back("recalc"); }
    void RefreshSymbolCharts() override { calls.push_back("refresh"); }
    QString OperandText(const sKPaintOperand& o) const override
    {
        // Object 0 means no operand and gives an empty text; {3, 2} gives "Obj3 [Line2]".
        return o.object == 0 ? QString() : QStringLiteral("Obj%1 [Line%2]").arg(o.object).arg(o.line);
    }
    bool HasChartView() const override { return chart; }
    bool PickIndicator(sKPaintOperand& operand, bool& chosen, int count, QWidget*) override
    {
        // Noted before the cancel check, so a cancelled pick still shows that the picker was
        // opened.
        pickedWithCount = count;
        // With no answer set the pick counts as cancelled: false is returned, and operand and
        // chosen are left as the caller had them.
        if (!pickAnswer)
            return false;
        operand = *pickAnswer;
        // An answer of object 0 is still a completed pick, but of nothing: the result is true
        // while chosen is false.
        chosen = operand.object != 0;
        return true;
    }
    bool ChooseColour(uint32_t& colour, QWidget*) override
    {
        colour = 0x123456;
        return true;
    }
    void ShowHelp(uint32_t context) override { calls.push_back("help " + std::to_string(context)); }

    std::vector<std::string> calls;
    std::vector<QByteArray> blocks;
    sKPaintLine line;
    bool chart = true;
    std::optional<sKPaintOperand> pickAnswer;
    // Stays -1 until the picker is first called, which tells "never opened" from any real object
    // count.
    int pickedWithCount = -1;
};

// Finds a control by its numeric id, which the sheet stores as the object name. The type must
// match too, or nothing is found. EXPECT is used because gtest's ASSERT macros cannot return from
// a function that has a result.
template <class T>
T* Control(QWidget& sheet, int id)
{
    T* w = sheet.findChild<T*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Imitates a user's choice. QComboBox sends activated only for user action, not for
// setCurrentIndex, so the signal is emitted by hand; it goes out even when the index was already
// the current one.
void Choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Goes through click(), which toggles a check box and does nothing on a disabled button. A test
// must therefore first make the choices that enable the button it wants to press.
void Click(QAbstractButton* b) { b->click(); }

// These four tables share one index, the condition row counted from 0: index 1 gives the operator,
// value edit, first-operand picker and first-operand edit of row 2.
constexpr int kOperatorCombos[4] = {1160, 1177, 1444, 1185};
constexpr int kValueEdits[4] = {1573, 1595, 1211, 1215};
constexpr int kSourcePickers[4] = {1046, 1063, 1070, 1075};
constexpr int kSourceEdits[4] = {1186, 1591, 1601, 1213};

// The block and line are the sheet's starting values, so a test changes them before calling Open.
// The sheet is declared last and is therefore destroyed first, while the host and the data it was
// built from still exist.
struct SheetFixture : ::testing::Test {
    RecordingHost host;
    MessageBoxRecorder boxes;
    sKPaintConditions block;
    sKPaintLine line{2.0f, 1, 0xFF, 0};
    std::unique_ptr<CKPaintProp> sheet;

    // The object count comes back out as the count given to PickIndicator.
    void Open(int objectCount = 5) { sheet = std::make_unique<CKPaintProp>(host, block, line, objectCount); }
};

// Writes in the machine's own byte order, matching the struct's bytes in memory, and memcpy allows
// any alignment. The offset is not checked and must leave four bytes inside the array.
void PutU32(QByteArray& b, int offset, uint32_t v) { std::memcpy(b.data() + offset, &v, 4); }
void PutF32(QByteArray& b, int offset, float v) { std::memcpy(b.data() + offset, &v, 4); }

} // namespace

TEST_F(SheetFixture, TheOperatorListAndWhatEachChoiceEnables)
{
    Open();
    QComboBox* op = Control<QComboBox>(*sheet, 1160);
    ASSERT_EQ(op->count(), 38);
    struct Case {
        int index;
        uint32_t code;
        const char* text;
        bool value;
    };
    // The list order is not the code order: index 21 carries code 20, after codes 22 and 23 at
    // indexes 19 and 20. Code must be read from the item data, never worked out from the index.
    const Case cases[] = {
        {0, 1, "> (Above value)", true},
        {5, 6, "Cross Down value", true},
        {6, 7, "Trend Up", false},
        {18, 19, "Both Indicators Down", false},
        {19, 22, "Both Indicators Up - First Only", false},
        {20, 23, "Both Indicators Down - First Only", false},
        {21, 20, "Three last values Up", false},
        {23, 100, "Math plus (+)", true},
        {26, 103, "Math div (/)", true},
        {27, 108, "Abs (Absolute value)", false},
        {28, 104, "Math plus 2-nd Indicator (+)", false},
        {33, 110, "Min of indicators", false},
        {37, 203, "Logical XOR", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(op->itemText(c.index), QString::fromLatin1(c.text));
        EXPECT_EQ(op->itemData(c.index).toUInt(), c.code);
        Choose(op, c.index);
        // An operator that compares with a value makes the edit writable and turns the
        // second-operand picker off; the others do the reverse, as the edit then shows the picked
        // line.
        EXPECT_EQ(Control<QLineEdit>(*sheet, 1573)->isReadOnly(), !c.value);
        EXPECT_EQ(Control<QPushButton>(*sheet, 1057)->isEnabled(), !c.value);
    }
    // Every operator combo carries the same list.
    for (int id : kOperatorCombos)
        for (int i = 0; i < 38; ++i)
            EXPECT_EQ(Control<QComboBox>(*sheet, id)->itemData(i).toUInt(), kKPaintOperators[size_t(i)].code);
}

TEST_F(SheetFixture, JoinsEnableTheRowsBehindThem)
{
    Open();
    struct Case {
        int j1, j2, j3;
        bool row2, row3, row4;
    };
    // A row is enabled only if every join before it is nonzero. With joins 0, 2, 3 the first one
    // already cuts off rows 2 to 4; with 1, 0, 5 only row 2 is on, and the 5 has no effect.
    const Case cases[] = {
        {0, 0, 0, false, false, false}, {0, 2, 3, false, false, false}, {1, 0, 5, true, false, false},
        {2, 4, 0, true, true, false},   {6, 3, 1, true, true, true},    {0, 1, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.j1 << c.j2 << c.j3);
        // Set from the last join to the first: each change re-applies the rule behind it.
        Choose(Control<QComboBox>(*sheet, 1459), c.j3);
        Choose(Control<QComboBox>(*sheet, 1458), c.j2);
        Choose(Control<QComboBox>(*sheet, 1456), c.j1);
        const bool on[4] = {true, c.row2, c.row3, c.row4};
        // Starts at 1 because row 1 has no join before it and is not governed by this rule.
        for (int r = 1; r < 4; ++r) {
            EXPECT_EQ(Control<QComboBox>(*sheet, kOperatorCombos[r])->isEnabled(), on[r]) << "row " << r + 1;
            EXPECT_EQ(Control<QLineEdit>(*sheet, kSourceEdits[r])->isEnabled(), on[r]) << "row " << r + 1;
            EXPECT_EQ(Control<QPushButton>(*sheet, kSourcePickers[r])->isEnabled(), on[r]) << "row " << r + 1;
            EXPECT_EQ(Control<QLineEdit>(*sheet, kValueEdits[r])->isEnabled(), on[r]) << "row " << r + 1;
        }
        // A join combo belongs to the row in front of it: the second join follows row 2 and the
        // third follows row 3.
        EXPECT_EQ(Control<QComboBox>(*sheet, 1458)->isEnabled(), c.row2);
        EXPECT_EQ(Control<QComboBox>(*sheet, 1459)->isEnabled(), c.row3);
    }
}

TEST_F(SheetFixture, PagesStartFromTheBlock)
{
    block.SetName(QStringLiteral("Cross"));
    // The block stores the operator's code, not its list index: code 7 must select index 6 below.
    block.operators[0] = 7;  // Trend Up: the second operand's text
    block.Second(0) = {3, 1};
    block.First(0) = {2, 0};
    block.operators[1] = 1;  // a value: the constant
    // This value has no exact float form, so the edit has to round it to show "1.2345" and not a
    // longer tail of digits.
    block.constants[1] = 1.2345f;
    block.joins[0] = 1;
    block.target = {4, 2};
    block.flags = kKPaintIndicator | kKPaintMark;
    // Mark and place share one number, mark index times 2 plus place: 7 = 3 * 2 + 1, which is the
    // mark "ArrowDown" at place 1, "Below data".
    block.marker = 7;
    line.showAs = 1;
    Open();
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1016)->text(), QStringLiteral("Cross"));
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1573)->text(), QStringLiteral("Obj3 [Line1]"));
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1186)->text(), QStringLiteral("Obj2 [Line0]"));
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1595)->text(), QStringLiteral("1.2345"));
    EXPECT_EQ(Control<QComboBox>(*sheet, 1160)->currentIndex(), 6);
    EXPECT_TRUE(Control<QComboBox>(*sheet, 1177)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(*sheet, 1444)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1209)->text(), QStringLiteral("Obj4 [Line2]"));
    EXPECT_EQ(Control<QComboBox>(*sheet, 1457)->currentText(), QStringLiteral("ArrowDown"));
    EXPECT_EQ(Control<QComboBox>(*sheet, 1461)->currentText(), QStringLiteral("Below data"));
    EXPECT_TRUE(Control<QComboBox>(*sheet, 1457)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(*sheet, 1445)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(*sheet, 1300)->isEnabled());
    // Used as an indicator and shown as a histogram: no width or style.
    EXPECT_TRUE(Control<QComboBox>(*sheet, 1467)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(*sheet, 1547)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(*sheet, 1548)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1547)->text(), QStringLiteral("2.0"));
    // Filling the controls from the block must not count as an edit, nor reach the host.
    EXPECT_FALSE(sheet->IsChanged());
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(SheetFixture, ApplyHandsTheEditedBlockToTheFiberByteForByte)
{
    block.useAlert = 1;  // cleared by Apply
    block.constants[1] = 9.5f;
    block.reserved[100] = 0x5A;  // kept as it is
    Open(7);
    // Taken before any edit, so it holds the starting bytes. Only the fields Apply should change
    // are patched later, and every other byte must come through untouched.
    QByteArray want(reinterpret_cast<const char*>(&block), int(sizeof block));

    // Conditions: a name, row 1 "> 1.5", row 2 (AND) "Trend Up" of picked lines with a stray
    // value that is not stored, row 3 (OR) "Math div (/) 4".
    Control<QLineEdit>(*sheet, 1016)->setText(QStringLiteral("My condition"));
    Control<QLineEdit>(*sheet, 1573)->setText(QStringLiteral("1.5"));
    // The joins come first because the picker of row 2 is disabled, and would ignore the click,
    // until the first join is set.
    Choose(Control<QComboBox>(*sheet, 1456), 1);
    Choose(Control<QComboBox>(*sheet, 1458), 2);
    // "Trend Up" takes a second line, which is what enables the second-operand picker 1066 clicked
    // below.
    Choose(Control<QComboBox>(*sheet, 1177), 6);
    host.pickAnswer = sKPaintOperand{3, 2};
    Click(Control<QPushButton>(*sheet, 1063));
    EXPECT_EQ(host.pickedWithCount, 7);
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1591)->text(), QStringLiteral("Obj3 [Line2]"));
    host.pickAnswer = sKPaintOperand{4, 0};
    Click(Control<QPushButton>(*sheet, 1066));
    // setText works on a read-only edit too, so this puts in text that a user could not type here.
    Control<QLineEdit>(*sheet, 1595)->setText(QStringLiteral("77"));
    Choose(Control<QComboBox>(*sheet, 1444), 26);
    Control<QLineEdit>(*sheet, 1211)->setText(QStringLiteral("4"));

    // Appearance: paint, mark with "Star" below, a picked target and a new mark colour.
    sheet->Tabs()->setCurrentIndex(1);
    Click(Control<QCheckBox>(*sheet, 1569));
    Click(Control<QCheckBox>(*sheet, 1593));
    Choose(Control<QComboBox>(*sheet, 1457), 8);
    Choose(Control<QComboBox>(*sheet, 1461), 1);
    host.pickAnswer = sKPaintOperand{1, 3};
    Click(Control<QPushButton>(*sheet, 1068));
    Click(Control<QPushButton>(*sheet, 1446));
    // The box "use as indicator" is not ticked, yet the width is still expected to reach the host.
    Control<QLineEdit>(*sheet, 1547)->setText(QStringLiteral("3.5"));
    ASSERT_TRUE(host.calls.empty()) << "nothing reaches the fiber before Apply";

    ASSERT_TRUE(sheet->ApplyPages());
    // The block is handed over twice in one Apply. Each time the source references are released
    // before the new block is set, and the charts are recalculated after it. The line goes out
    // between the two rounds, and the symbol's charts are refreshed once at the end.
    const std::vector<std::string> order = {"release", "set",  "recalc", "line",
                                            "release", "set", "recalc", "refresh"};
    EXPECT_EQ(host.calls, order);
    ASSERT_EQ(host.blocks.size(), 2u);

    const QString name = QStringLiteral("My condition");
    // Copies the 12 UTF-16 units, 24 bytes, without a terminator; the units after them keep their
    // starting values.
    std::memcpy(want.data(), name.utf16(), size_t(name.size()) * 2);
    // An operand is the object followed by the line, four bytes each: the pick {3, 2} puts 3 at
    // 2064 and 2 at 2068.
    PutU32(want, 2064, 3);  // row 2 first operand
    PutU32(want, 2068, 2);
    PutU32(want, 2072, 4);  // row 2 second operand
    PutU32(want, 2076, 0);
    // The four operators as codes: list indexes 0, 6, 26 and 0 become 1, 7, 103 and 1. Row 4 is
    // written although its join is 0.
    PutU32(want, 2112, 1);
    PutU32(want, 2116, 7);
    PutU32(want, 2120, 103);
    PutU32(want, 2124, 1);
    // The three joins are stored as their combo indexes, here 1, 2 and 0.
    PutU32(want, 2128, 1);
    PutU32(want, 2132, 2);
    PutU32(want, 2136, 0);
    PutF32(want, 2140, 1.5f);
    PutF32(want, 2144, 9.5f);  // row 2 takes a second line: its constant stays
    PutF32(want, 2148, 4.0f);
    PutF32(want, 2152, 0.0f);  // row 4 "> (Above value)" with an empty edit
    PutU32(want, 2156, 1);  // target
    PutU32(want, 2160, 3);
    PutU32(want, 2164, kKPaintPaint | kKPaintMark);
    // "Star" is index 8 and "below" is place 1, giving 17.
    PutU32(want, 2172, 8 * 2 + 1);
    PutU32(want, 2180, 0x123456);
    // The copied bytes still have useAlert at 1, so it is zeroed here to match what Apply clears.
    PutU32(want, 2184, 0);
    EXPECT_EQ(host.blocks.back(), want);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&sheet->Applied()), int(sizeof block)), want);
    EXPECT_EQ(host.line, (sKPaintLine{3.5f, 1, 0xFF, 0}));
}

TEST_F(SheetFixture, AnEmptyNameIsRefusedAndNothingIsApplied)
{
    Open();
    Control<QLineEdit>(*sheet, 1016)->setText(QString());
    sheet->Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(sheet->ApplyPages());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Assign the name to Condition"));
    EXPECT_EQ(boxes.Calls()[0].caption, QStringLiteral("Warning"));
    EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_ICONINFORMATION));
    // The refusal brings back the page that holds the name, although the other page was open.
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
    EXPECT_TRUE(host.calls.empty());
    // OK keeps the sheet open.
    sheet->show();
    Click(Control<QPushButton>(*sheet, IDOK));
    EXPECT_TRUE(sheet->isVisible());
    // A dialog's result is 0 until it is accepted, so together with the visible check this shows
    // that OK neither accepted nor closed it.
    EXPECT_EQ(sheet->result(), 0);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(SheetFixture, AValueOrWidthThatIsNoNumberIsRefusedOnItsPage)
{
    block.SetName(QStringLiteral("Named"));
    line.width = 2.0f;
    Open();
    // The text must be a number as a whole; a valid start such as "1.5" is not enough.
    Control<QLineEdit>(*sheet, 1573)->setText(QStringLiteral("1.5 or more"));
    sheet->Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(sheet->ApplyPages());
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Value: enter a number."));
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
    EXPECT_TRUE(host.calls.empty());

    // A decimal comma is accepted as well as a point, and is read as 1.5 further down.
    Control<QLineEdit>(*sheet, 1573)->setText(QStringLiteral("1,5"));
    Click(Control<QCheckBox>(*sheet, 1295));  // use as indicator: the width can be edited
    Control<QLineEdit>(*sheet, 1547)->setText(QStringLiteral("wide"));
    sheet->Tabs()->setCurrentIndex(0);
    EXPECT_FALSE(sheet->ApplyPages());
    ASSERT_EQ(boxes.Calls().size(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, QStringLiteral("Width: enter a number."));
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 1);
    // The first page is valid by now, yet it was not handed over either: both pages are checked
    // before the first call to the host.
    EXPECT_TRUE(host.calls.empty());

    Control<QLineEdit>(*sheet, 1547)->setText(QStringLiteral("2,5"));
    ASSERT_TRUE(sheet->ApplyPages());
    // 1.5 and 2.5 are exact as floats, so plain equality is enough.
    EXPECT_EQ(sheet->Applied().constants[0], 1.5f);
    EXPECT_EQ(host.line.width, 2.5f);
}

TEST_F(SheetFixture, CancelChangesNothing)
{
    block.SetName(QStringLiteral("Kept"));
    const QByteArray before(reinterpret_cast<const char*>(&block), int(sizeof block));
    Open();
    Control<QLineEdit>(*sheet, 1016)->setText(QStringLiteral("Other"));
    Choose(Control<QComboBox>(*sheet, 1160), 10);
    sheet->Tabs()->setCurrentIndex(1);
    Click(Control<QCheckBox>(*sheet, 1569));
    Click(Control<QPushButton>(*sheet, 1445));
    sheet->show();
    Click(Control<QPushButton>(*sheet, IDCANCEL));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(host.calls.empty());
    // The applied block still equals the starting one, so edits in the controls stay out of it
    // until Apply.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&sheet->Applied()), int(sizeof block)), before);
    EXPECT_EQ(sheet->AppliedLine(), line);
}

TEST_F(SheetFixture, PickersNeedAChartAndMayChooseNothing)
{
    block.First(0) = {2, 1};
    host.chart = false;
    Open();
    host.pickAnswer = sKPaintOperand{3, 0};
    Click(Control<QPushButton>(*sheet, 1046));
    // Without a chart the button does not even open the picker, and the operand's text stays.
    EXPECT_EQ(host.pickedWithCount, -1);
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1186)->text(), QStringLiteral("Obj2 [Line1]"));

    host.chart = true;
    // Picking nothing is an answer, not a cancel: it clears the operand and empties the edit.
    host.pickAnswer = sKPaintOperand{0, 0};
    Click(Control<QPushButton>(*sheet, 1046));
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1186)->text(), QString());
    host.pickAnswer.reset();  // cancelled: the edit stays
    // A text that no operand could produce, so any rewrite of the edit after the cancelled pick
    // would show.
    Control<QLineEdit>(*sheet, 1186)->setText(QStringLiteral("same"));
    Click(Control<QPushButton>(*sheet, 1046));
    EXPECT_EQ(Control<QLineEdit>(*sheet, 1186)->text(), QStringLiteral("same"));
}
