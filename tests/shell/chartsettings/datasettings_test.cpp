// The data settings sheet driven offscreen over a real main series: what each page writes to the
// series, the view and the settings store, the colour schemas, the start page, Cancel, and the
// typed numbers it refuses.

#include <cstring>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimeEdit>

#include "../../chart/view/viewfixtures.h"
#include "chart/model/objectview.h"
#include "platform/msgbox.h"
#include "shell/chartsettings/datasettings.h"
#include "ui/swatch.h"
#include "shell/settings/settings.h"
#include "tests/shell/login_support.h"
#include "tests/support/temp_env.h"

namespace kh::test {
namespace {

// The fixture's store and each Stored() call open this same root, so a block written through one
// can be read back through the other.
const QString kRoot = QStringLiteral("Software\\Kavel Group\\Corvane4");

// The series host with its default blocks in a real settings store.
class StoreHost : public SeriesHost {
public:
    explicit StoreHost(CSettingsStore& store) : m_store(store) {}
    std::vector<uint8_t> ReadDefaultBlock(const QString& name) override { return m_store.ReadDefaultBlock(name); }
    void WriteDefaultValue(const QString& name, const void* data, size_t size) override
    {
        m_store.WriteDefaultValue(name, data, size);
    }

private:
    // Held by reference, so the store has to outlive the host; Sheet declares it first for that
    // reason.
    CSettingsStore& m_store;
};

// Gives the raw bytes of a flat block, so one comparison covers every field, including those a
// test does not name. Padding is compared too, and T must hold no pointers or Qt objects for the
// result to mean anything.
template <class T>
QByteArray Bytes(const T& block)
{
    return QByteArray(reinterpret_cast<const char*>(&block), sizeof block);
}

// Reads a default block through a second store object, so the answer does not rest on what the
// fixture's own store holds in memory. The result is empty both when there is no block and when
// its size differs from the one asked for. The isEmpty() checks therefore need the block's exact
// size: if a block grows, the literal 48 and 52 in the tests must follow, or those checks pass
// whatever was stored.
QByteArray Stored(const QString& name, size_t size)
{
    CSettingsStore fresh(kRoot);
    const std::vector<uint8_t> b = fresh.ReadDefaultBlock(name);
    if (b.size() != size)
        return {};
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// Member order matters: the temporary environment is in place before the store opens, the host
// refers to the store and the series to the host. The counters and lists record what the sheet
// asks of its services, and each test starts with them at zero or empty.
struct Sheet : ::testing::Test {
    TempEnv env;
    CSettingsStore store{kRoot};
    StoreHost host{store};
    CBaseData series{host};
    std::unique_ptr<CChartObjectView> view;
    std::unique_ptr<CHistory> history;
    MessageBoxRecorder boxes;
    int recalcs = 0;
    int reattached = 0;
    QStringList refreshed;
    std::vector<uint32_t> helps;
    ColourPicker oldPicker;
    std::vector<COLORREF> picks;  // what the colour dialog answers, in order; empty: cancelled

    // Loads 50 rising bars as symbol TEST and calculates before the view is created. The colour
    // dialog is replaced by a function that answers from picks, so no modal window opens.
    Sheet()
    {
        history = MakeHistory(RisingBars(50), SymbolRecord(3, 4));
        series.SetDataSource(history.get());
        series.SetSymbolAndPeriod(QStringLiteral("TEST"), 1);
        series.Calculate();
        view = series.CreateView(nullptr);
        oldPicker = SetColourPicker([this](COLORREF& c, QWidget*) {
            // An empty list stands for a cancelled dialog: c is left as it was and false is
            // returned. Otherwise each call uses up one entry, so picks must be in the order of
            // the clicks.
            if (picks.empty())
                return false;
            c = picks.front();
            picks.erase(picks.begin());
            return true;
        });
    }
    ~Sheet() override { SetColourPicker(oldPicker); }

    // The callbacks capture the fixture, so a sheet must not outlive it. recalcAll really
    // recalculates the series as well as counting; the others only record the call.
    sDataSettingsServices Services()
    {
        sDataSettingsServices s;
        s.recalcAll = [this] {
            ++recalcs;
            series.Calculate();
        };
        s.refreshSymbolCharts = [this](const QString& symbol) { refreshed << symbol; };
        // The parameter s hides the outer services object here; the check is that the sheet hands
        // over the very series it was opened on.
        s.reattachTickProfile = [this](CBaseData& s) {
            EXPECT_EQ(&s, &series);
            ++reattached;
        };
        s.showHelp = [this](uint32_t id) { helps.push_back(id); };
        return s;
    }
    // Uses show() and not exec(), so the call returns at once and the test can drive the sheet,
    // then read result() after a button has closed it.
    std::unique_ptr<CDataSettingsSheet> Open(int page)
    {
        auto sheet = std::make_unique<CDataSettingsSheet>(series, view.get(), Services(), page);
        sheet->show();
        return sheet;
    }
    // Types into the field whose object name is the decimal id. Key events are used in place of
    // setText() so that the field reacts as it does to a user. A failed ASSERT leaves only this
    // helper, not the calling test.
    static void Set(QWidget* page, int id, const QString& text)
    {
        auto* e = page->findChild<QLineEdit*>(QString::number(id));
        ASSERT_TRUE(e) << id;
        // The selection makes the typed text replace the old. Empty text needs the Delete key,
        // because keyClicks() with no characters sends nothing and the old number would stay.
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }
    // Returns null when no child has both that name and type W; the callers use the result
    // directly, so id and type must match the page. QWidget as W accepts a widget of any class.
    template <class W>
    static W* In(QWidget* page, int id)
    {
        return page->findChild<W*>(QString::number(id));
    }
    // On a check box this is a toggle, so the outcome depends on its starting state. On the sheet
    // itself 1 is OK, 2 Cancel, 0x3021 Apply and 9 Help; 1083 is a page's "Save as Default".
    static void Press(QWidget* w, int id) { In<QAbstractButton>(w, id)->click(); }
    // Returns a copy, so a block taken earlier can be compared after the view has changed. The
    // view holds plain bytes, and memcpy reads them without assuming that they are aligned for the
    // struct.
    sBaseDataAppearance ViewBlock() const
    {
        sBaseDataAppearance a;
        EXPECT_EQ(view->Appearance().size(), sizeof a);
        std::memcpy(&a, view->Appearance().data(), sizeof a);
        return a;
    }
};

TEST(DataSheetStart, FootprintChartsMoveThePage)
{
    // A footprint chart turns request 0 into the tick page and request 4 into the parameter page,
    // while 1 means appearance for both styles. Requests outside the known pages, such as 2 or -4,
    // end at the parameters.
    const struct {
        int requested, style, page;
    } cases[] = {
        {0, kStyleCandles, kDataPageParameters}, {1, kStyleCandles, kDataPageAppearance},
        {4, kStyleCandles, kDataPageTicks},      {2, kStyleCandles, kDataPageParameters},
        {0, kStyleFootprint, kDataPageTicks},    {1, kStyleFootprint, kDataPageAppearance},
        {4, kStyleFootprint, kDataPageParameters}, {-4, kStyleFootprint, kDataPageParameters},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataSheetStartPage(c.requested, c.style), c.page) << c.requested << " " << c.style;
}

TEST_F(Sheet, ParametersGoToTheSeriesOnOk)
{
    auto sheet = Open(kDataPageParameters);
    QWidget* p = sheet->Parameters();
    EXPECT_FALSE(In<QTimeEdit>(p, 1465)->isEnabled()) << "hidden-session times follow the check box";
    Set(p, 1574, QStringLiteral("5"));
    Set(p, 1189, QStringLiteral("20"));
    Set(p, 1592, QStringLiteral("30"));
    Set(p, 1598, QStringLiteral("4"));
    Set(p, 1586, QStringLiteral("40"));
    Set(p, 1191, QStringLiteral("1200"));
    // The combo index is not stored as it is: index 3 has to arrive in the series as forexMode 4.
    In<QComboBox>(p, 1113)->setCurrentIndex(3);
    // These two toggles turn on inversion and the hidden session. The expected values below rely
    // on both boxes starting unticked.
    Press(p, 1322);
    Press(p, 1290);
    EXPECT_TRUE(In<QTimeEdit>(p, 1465)->isEnabled());
    EXPECT_TRUE(sheet->IsChanged());
    In<QTimeEdit>(p, 1465)->setTime(QTime(8, 30));
    In<QTimeEdit>(p, 1468)->setTime(QTime(17, 15));
    Press(sheet.get(), 1);

    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    const sBaseDataParam& q = series.Param();
    EXPECT_EQ(q.lineBreakLines, 5);
    EXPECT_EQ(q.renkoBrick, 20);
    EXPECT_EQ(q.pfBox, 30);
    EXPECT_EQ(q.pfReversal, 4);
    EXPECT_EQ(q.kagiBreak, 40);
    EXPECT_EQ(q.forexMode, 4) << "Bid/Ask";
    EXPECT_EQ(q.inverted, 1);
    EXPECT_EQ(q.style, kStyleCandles) << "the rest of the block is kept";
    EXPECT_EQ(series.GetMaxBars(), 1200);
    EXPECT_TRUE(series.GetHideSession());
    EXPECT_EQ(series.HiddenSessionStart().wHour, 8);
    EXPECT_EQ(series.HiddenSessionStart().wMinute, 30);
    EXPECT_EQ(series.HiddenSessionEnd().wHour, 17);
    EXPECT_EQ(series.HiddenSessionEnd().wMinute, 15);
    EXPECT_EQ(recalcs, 1) << "only the page that was shown applies";
    // Refreshing the symbol's charts belongs to the appearance page and reattaching the tick
    // profile to the tick page, so a parameter change must cause neither.
    EXPECT_TRUE(refreshed.isEmpty());
    EXPECT_EQ(reattached, 0);
    EXPECT_TRUE(boxes.Calls().empty());
}

TEST_F(Sheet, CancelChangesNothing)
{
    // Byte copies taken before the sheet opens. QByteArray copies the data it is given, so later
    // changes to the series or the view cannot alter these.
    const QByteArray param = Bytes(series.Param()), footprint = Bytes(series.FootprintSettings());
    const QByteArray block = QByteArray(reinterpret_cast<const char*>(view->Appearance().data()), 52);
    const int maxBars = series.GetMaxBars();
    const bool bicolor = series.Bicolor();
    picks = {0x123456};
    auto sheet = Open(kDataPageParameters);
    Set(sheet->Parameters(), 1189, QStringLiteral("77"));
    // All three pages are brought to the front and edited, because a page that was not shown would
    // not be applied by OK either and would prove nothing about Cancel.
    sheet->Tabs()->setCurrentWidget(sheet->Appearance());
    sheet->Appearance()->ChooseSchema(6);
    QTest::mouseClick(In<QWidget>(sheet->Appearance(), 1009), Qt::LeftButton);
    sheet->Tabs()->setCurrentWidget(sheet->Ticks());
    Set(sheet->Ticks(), 1649, QStringLiteral("0.5"));
    Press(sheet.get(), 2);

    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_EQ(Bytes(series.Param()), param);
    EXPECT_EQ(Bytes(series.FootprintSettings()), footprint);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(view->Appearance().data()), 52), block);
    EXPECT_EQ(series.GetMaxBars(), maxBars);
    EXPECT_EQ(series.Bicolor(), bicolor);
    EXPECT_EQ(recalcs + reattached, 0);
    EXPECT_TRUE(refreshed.isEmpty());
    EXPECT_TRUE(Stored(QStringLiteral("BaseDataParam"), 48).isEmpty());
}

TEST_F(Sheet, ApplyKeepsTheSheetOpenAndCancelThenKeepsWhatWasApplied)
{
    auto sheet = Open(kDataPageParameters);
    Set(sheet->Parameters(), 1189, QStringLiteral("25"));
    Press(sheet.get(), 0x3021);
    EXPECT_EQ(series.Param().renkoBrick, 25);
    EXPECT_FALSE(sheet->IsChanged()) << "the page reports itself unchanged";
    // This second edit comes after Apply and must be lost: the series keeps 25, and the one
    // recalculation is the one from Apply.
    Set(sheet->Parameters(), 1189, QStringLiteral("26"));
    Press(sheet.get(), 2);
    EXPECT_EQ(series.Param().renkoBrick, 25);
    EXPECT_EQ(recalcs, 1);
}

TEST_F(Sheet, NumbersTheBuildsCannotUseAreRefused)
{
    // Covers values below the range, text that is no number, trailing characters, an empty field
    // and overflow. "2,5" is refused in a whole-number field although the tick size takes a
    // decimal comma. "1e39" is beyond what a float can hold, while "2e30" would fit one but lies
    // above the field's limit of 1e30.
    const struct {
        int page;
        int id;
        const char* text;
    } cases[] = {
        {kDataPageParameters, 1189, "-5"},  {kDataPageParameters, 1592, "-1"},
        {kDataPageParameters, 1191, "0"},   {kDataPageParameters, 1191, "-100"},
        {kDataPageParameters, 1574, "-1"},  {kDataPageParameters, 1598, "-2"},
        {kDataPageParameters, 1586, "-3"},  {kDataPageParameters, 1189, "abc"},
        {kDataPageParameters, 1191, ""},    {kDataPageParameters, 1191, "99999999999"},
        {kDataPageParameters, 1189, "2,5"}, {kDataPageParameters, 1189, "5 bricks"},
        {kDataPageTicks, 1649, "-0.5"},     {kDataPageTicks, 1649, "x1"},
        {kDataPageTicks, 1649, "0.25x"},    {kDataPageTicks, 1649, "1e39"},
        {kDataPageTicks, 1649, "2e30"},
        {kDataPageTicks, 1276, "-1"},       {kDataPageTicks, 1547, "-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " '" << c.text << "'");
        // The recorder is shared by all cases, so it is emptied to let the counts of 1 and 2 below
        // hold for each case.
        boxes.Clear();
        const QByteArray param = Bytes(series.Param()), footprint = Bytes(series.FootprintSettings());
        const int maxBars = series.GetMaxBars();
        auto sheet = Open(c.page);
        // The pages have different classes; the cast gives both arms of the conditional the common
        // type QWidget*.
        QWidget* page = c.page == kDataPageTicks ? static_cast<QWidget*>(sheet->Ticks()) : sheet->Parameters();
        Set(page, c.id, QString::fromLatin1(c.text));
        Press(sheet.get(), 1);
        EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open";
        // Fatal on purpose, since the next lines index the first call.
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_TRUE(boxes.Calls()[0].caption.isEmpty());
        EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK));
        EXPECT_EQ(Bytes(series.Param()), param);
        EXPECT_EQ(Bytes(series.FootprintSettings()), footprint);
        EXPECT_EQ(series.GetMaxBars(), maxBars);
        EXPECT_EQ(recalcs, 0);
        // "Save as Default" checks first as well.
        Press(page, 1083);
        // The second box is the one raised by "Save as Default"; the first came from OK.
        EXPECT_EQ(boxes.Calls().size(), 2u);
        EXPECT_TRUE(Stored(QStringLiteral("BaseDataParam"), 48).isEmpty());
        EXPECT_EQ(recalcs, 0);
    }
}

// The answer to a refused whole number names the range the field takes: a number past the top is
// not told to be "at least" a bound it already passes.
TEST_F(Sheet, ARefusedWholeNumberIsAnsweredWithTheRangeTheFieldTakes)
{
    // 2147483648 is one more than a 32-bit signed integer holds, so it must be caught as out of
    // range and not wrap to a negative number. The tick size gives the same answer for too large
    // and too small.
    const struct {
        int page;
        int id;
        const char* text;
        const char* answer;
    } cases[] = {
        {kDataPageParameters, 1574, "2147483648", "Number of Breaks: enter a whole number from 0 to 2147483647."},
        {kDataPageParameters, 1191, "0", "Max Bars: enter a whole number from 1 to 2147483647."},
        {kDataPageTicks, 1547, "", "Bar's Width: enter a whole number from 0 to 2147483647."},
        {kDataPageTicks, 1649, "1e39", "Tick Size: enter a number from 0 to 1e+30."},
        {kDataPageTicks, 1649, "-1", "Tick Size: enter a number from 0 to 1e+30."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.Clear();
        auto sheet = Open(c.page);
        QWidget* page = c.page == kDataPageTicks ? static_cast<QWidget*>(sheet->Ticks()) : sheet->Parameters();
        Set(page, c.id, QString::fromLatin1(c.text));
        Press(sheet.get(), 1);
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text.toStdString(), c.answer);
    }
}

// 0 is a value the styles take and say what it does: one line to break, a Renko brick of 0.01,
// a Point & Figure chart without boxes, a reversal at the next box, a Kagi turn at any move.
// Only "Max Bars" needs at least one.
TEST_F(Sheet, ZeroGoesToTheSeriesWhereTheStylesTakeIt)
{
    auto sheet = Open(kDataPageParameters);
    for (int id : {1574, 1189, 1592, 1598, 1586})
        Set(sheet->Parameters(), id, QStringLiteral("0"));
    // 1 is the lowest count the field accepts.
    Set(sheet->Parameters(), 1191, QStringLiteral("1"));
    Press(sheet.get(), 1);

    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.Calls().empty());
    const sBaseDataParam& q = series.Param();
    EXPECT_EQ(q.lineBreakLines, 0);
    // The series keeps the plain 0 as typed, unlike the tick size, where a typed 0 is stored as
    // 0.01.
    EXPECT_EQ(q.renkoBrick, 0);
    EXPECT_EQ(q.pfBox, 0);
    EXPECT_EQ(q.pfReversal, 0);
    EXPECT_EQ(q.kagiBreak, 0);
    EXPECT_EQ(series.GetMaxBars(), 1);
    EXPECT_EQ(recalcs, 1);
}

TEST_F(Sheet, ParametersSaveAsDefaultStoresTheBlockOnScreen)
{
    auto sheet = Open(kDataPageParameters);
    Set(sheet->Parameters(), 1189, QStringLiteral("33"));  // typed, not applied
    Set(sheet->Parameters(), 1574, QStringLiteral("2"));
    Press(sheet->Parameters(), 1083);

    // A default block with just the two typed fields changed. This matches only because the
    // fixture's series starts from the defaults, so the other fields on screen equal those of a
    // fresh struct.
    sBaseDataParam expected;
    expected.renkoBrick = 33;
    expected.lineBreakLines = 2;
    EXPECT_EQ(Stored(QStringLiteral("BaseDataParam"), sizeof expected), Bytes(expected));
    EXPECT_EQ(series.Param().renkoBrick, 33) << "it applies first";
    EXPECT_EQ(recalcs, 1);
    EXPECT_TRUE(Stored(QStringLiteral("BaseDataAppearance"), 52).isEmpty());
}

TEST_F(Sheet, AppearanceGoesToTheViewAndNotToTheSeriesBlock)
{
    const sBaseDataAppearance own = series.ObjectAppearance();
    // Two answers for three clicks: the first goes to the up colour, the second to the session
    // delimiter, and the third click finds the list empty and counts as cancelled. COLORREF keeps
    // red in the low byte, so these are red and green.
    picks = {0x0000FF, 0x00FF00};
    auto sheet = Open(kDataPageAppearance);
    CAppearanceData* a = sheet->Appearance();
    QTest::mouseClick(In<QWidget>(a, 1009), Qt::LeftButton);  // up
    QTest::mouseClick(In<QWidget>(a, 1702), Qt::LeftButton);  // session delimiter
    QTest::mouseClick(In<QWidget>(a, 1010), Qt::LeftButton);  // cancelled: stays
    Press(a, 1296);                                           // price line off
    Press(a, 1712);                                           // high/low off
    Press(a, 1278);                                           // % change off
    Press(a, 1537);                                           // auto shadow on
    Press(a, 1562);                                           // gradient on
    EXPECT_FALSE(In<QWidget>(a, 1109)->isEnabled()) << "the price-line colour follows \"Show\"";
    Press(sheet.get(), 1);

    // The page writes to two places: the up and down colours and the price line go to the view's
    // block, while the delimiter colour, high/low, % change, auto shadow and gradient go to the
    // series.
    const sBaseDataAppearance v = ViewBlock();
    EXPECT_EQ(v.upColour, 0x0000FFu);
    EXPECT_EQ(v.downColour, own.downColour);
    EXPECT_EQ(v.showPriceLine, 0);
    EXPECT_EQ(Bytes(series.ObjectAppearance()), Bytes(own)) << "the series' own block stays";
    EXPECT_EQ(series.SessionDelimiterColour(), 0x00FF00u);
    EXPECT_FALSE(series.ShowHighLow());
    EXPECT_FALSE(series.DisplayPercentChange());
    EXPECT_TRUE(series.AutoShadowColour());
    EXPECT_TRUE(series.GradientFill());
    // One refresh for the series' own symbol, and no recalculation, since only the drawing
    // changes.
    EXPECT_EQ(refreshed, QStringList{QStringLiteral("TEST")});
    EXPECT_EQ(recalcs, 0);

    // A new view starts from the series' own (older) block.
    std::unique_ptr<CChartObjectView> later = series.CreateView(nullptr);
    ASSERT_EQ(later->Appearance().size(), sizeof own);
    EXPECT_EQ(std::memcmp(later->Appearance().data(), &own, sizeof own), 0);
}

TEST_F(Sheet, ColourSchemasSetTheirColours)
{
    struct Expect {
        COLORREF up, down, shadow, text, line;
        bool bicolor;
    };
    // Indexed by the combo entry. Colours are COLORREF, blue first: 0x2F97FF is red FF, green 97,
    // blue 2F.
    const Expect rows[kColourSchemaCount] = {
        {0, 0, 0, 0, 0, false},  // Custom: unchanged (checked below)
        {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0x808080, false},
        {0xFFFFFF, 0x800000, 0x800000, 0xFFFFFF, 0x808080, false},
        {0xFFE7CE, 0xE67300, 0xE67300, 0xFFFFFF, 0x808080, false},
        {0x00C800, 0x0000C8, 0x000000, 0xFFFFFF, 0x808080, false},
        {0x000000, 0x00DC00, 0x00DC00, 0x000000, 0x808080, false},
        {0x2F97FF, 0x2F97FF, 0x2F97FF, 0x000000, 0xC0C0C0, true},
    };
    // Starts as true so that Custom can be seen to keep it and the next entry to clear it. The
    // loop must therefore begin at entry 0, before any schema has changed the flag.
    series.SetBicolor(true);
    series.SetSessionDelimiterColour(0x445566);
    for (int entry = 0; entry < kColourSchemaCount; ++entry) {
        SCOPED_TRACE(entry);
        // Taken on each pass, as the view carries the colours of the previous schema over.
        const sBaseDataAppearance before = ViewBlock();
        auto sheet = Open(kDataPageAppearance);
        auto* combo = In<QComboBox>(sheet->Appearance(), 1627);
        EXPECT_EQ(combo->currentIndex(), 0) << "opens at Custom";
        combo->setCurrentIndex(entry);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so
        // the test emits it. For entry 0 the index does not even change, and this signal is all
        // the page gets.
        Q_EMIT combo->activated(entry);
        EXPECT_TRUE(sheet->IsChanged());
        Press(sheet.get(), 1);
        const sBaseDataAppearance a = ViewBlock();
        if (entry == 0) {
            EXPECT_EQ(Bytes(a), Bytes(before));
            EXPECT_TRUE(series.Bicolor());
        } else {
            const Expect& e = rows[entry];
            EXPECT_EQ(a.upColour, e.up);
            EXPECT_EQ(a.downColour, e.down);
            EXPECT_EQ(a.shadowColour, e.shadow);
            EXPECT_EQ(a.labelTextColour, e.text);
            EXPECT_EQ(a.priceLineColour, e.line);
            EXPECT_EQ(series.Bicolor(), e.bicolor);
        }
        EXPECT_EQ(series.SessionDelimiterColour(), 0x445566u) << "the delimiter colour is not a schema's";
    }
}

TEST_F(Sheet, BloombergChecksBiColorAndHidesTheShadowSwatch)
{
    series.SetBicolor(false);
    auto sheet = Open(kDataPageAppearance);
    auto* shadow = In<CColourSwatch>(sheet->Appearance(), 1104);
    sheet->Appearance()->ChooseSchema(6);
    EXPECT_TRUE(In<QCheckBox>(sheet->Appearance(), 1610)->isChecked());
    // grab() renders the swatch without a visible screen. The centre pixel is read to stay clear
    // of any frame.
    const QImage img = shadow->grab().toImage();
    const QColor centre = img.pixelColor(img.width() / 2, img.height() / 2);
    EXPECT_NE(centre, QColor(0xFF, 0x97, 0x2F)) << "an unpainted swatch shows the page's background";
    EXPECT_EQ(centre, sheet->Appearance()->palette().color(QPalette::Window));
    // The colour was only hidden, not lost: the schema's shadow colour shows again as soon as the
    // box is off.
    Press(sheet->Appearance(), 1610);  // BiColor off again: painted
    const QImage again = shadow->grab().toImage();
    EXPECT_EQ(again.pixelColor(again.width() / 2, again.height() / 2), QColor(0xFF, 0x97, 0x2F));
}

TEST_F(Sheet, AppearanceSaveAsDefaultStoresTheViewBlockAndHelpOpensItsContext)
{
    picks = {0x010203};
    auto sheet = Open(kDataPageAppearance);
    QTest::mouseClick(In<QWidget>(sheet->Appearance(), 1010), Qt::LeftButton);
    // OK is not pressed in this test, so the new colour in the view shows that saving applies the
    // page first.
    Press(sheet->Appearance(), 1083);
    const sBaseDataAppearance v = ViewBlock();
    EXPECT_EQ(v.downColour, 0x010203u);
    EXPECT_EQ(Stored(QStringLiteral("BaseDataAppearance"), sizeof v), Bytes(v));
    EXPECT_TRUE(Stored(QStringLiteral("BaseDataParam"), 48).isEmpty());
    Press(sheet.get(), 9);
    EXPECT_EQ(helps, std::vector<uint32_t>{122});
}

TEST_F(Sheet, TickDataGoesToTheFootprintSettings)
{
    // A comma works as the decimal sign, and 0 becomes the smallest size, 0.01.
    const struct {
        const char* typed;
        double tick;
    } sizes[] = {{"0.25", 0.25}, {"0,25", 0.25}, {"0", 0.01}, {"2", 2.0}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.typed);
        // The counters add up over the fixture's life; without the reset the expected 1 would hold
        // only in the first pass.
        recalcs = reattached = 0;
        auto sheet = Open(kDataPageTicks);
        CTickData* t = sheet->Ticks();
        Set(t, 1649, QString::fromLatin1(s.typed));
        In<QComboBox>(t, 1546)->setCurrentIndex(1);
        Set(t, 1276, QStringLiteral("10"));
        Set(t, 1547, QStringLiteral("6"));
        // Two toggles that end with the composite off and the profile values on, the reverse of
        // how a fresh settings block has them.
        Press(t, 1650);
        Press(t, 1538);
        Press(sheet.get(), 1);
        const sFootprintSettings& f = series.FootprintSettings();
        EXPECT_DOUBLE_EQ(f.tickSize, s.tick);
        EXPECT_EQ(f.type, 1) << "Delta";
        EXPECT_EQ(f.filterVolume, 10);
        EXPECT_EQ(f.barWidth, 6);
        EXPECT_EQ(f.showComposite, 0);
        EXPECT_EQ(f.showProfileValues, 1);
        EXPECT_EQ(reattached, 1);
        EXPECT_EQ(recalcs, 1);
        // Back to the defaults, because the toggles of the next pass would otherwise undo those of
        // this one.
        series.SetFootprintSettings(sFootprintSettings{});
    }
    // The page shows the size with four decimals; its "Save as Default" stores nothing.
    auto sheet = Open(kDataPageTicks);
    // 10 is the tick size of the default settings restored at the end of the last pass.
    EXPECT_EQ(In<QLineEdit>(sheet->Ticks(), 1649)->text(), QStringLiteral("10.0000"));
    Press(sheet->Ticks(), 1083);
    // One reattachment is left from the last pass, the other comes from this button, which applies
    // the page although it stores nothing.
    EXPECT_EQ(reattached, 2);
    EXPECT_TRUE(Stored(QStringLiteral("BaseDataParam"), 48).isEmpty());
    EXPECT_TRUE(Stored(QStringLiteral("BaseDataAppearance"), 52).isEmpty());
}

TEST_F(Sheet, RunOpensAFootprintChartAtTickData)
{
    sBaseDataParam p = series.Param();
    p.style = kStyleFootprint;
    series.SetParam(p);
    const struct {
        int requested;
        int page;
    } cases[] = {{0, kDataPageTicks}, {1, kDataPageAppearance}};
    for (const auto& c : cases) {
        // Clears the 7 left by the first case, so that the 0 expected in the second shows that
        // nothing was written.
        series.SetFootprintSettings(sFootprintSettings{});
        int seen = -1;
        ModalDriver driver;
        // Queued before the call below, because RunDataSettingsSheet() blocks in a modal dialog
        // until the driver accepts it. If the step does not run, seen stays at -1, which is no
        // page.
        driver.Then(0, [&](QDialog* dlg) {
            auto* sheet = qobject_cast<CDataSettingsSheet*>(dlg);
            ASSERT_TRUE(sheet);
            seen = sheet->CurrentPage();
            // The filter is typed on the tick page in both cases. With request 1 the sheet opens
            // at the appearance page and the tick page is not brought up, so accepting must drop
            // the 7.
            Set(sheet->Ticks(), 1276, QStringLiteral("7"));
            sheet->accept();
        });
        const bool ok = RunDataSettingsSheet(series, view.get(), c.requested, Services());
        EXPECT_TRUE(driver.Done());
        EXPECT_TRUE(ok);
        EXPECT_EQ(seen, c.page);
        EXPECT_EQ(series.FootprintSettings().filterVolume, c.page == kDataPageTicks ? 7 : 0)
            << "a page never shown is not applied";
    }
}

} // namespace
} // namespace kh::test
