// The settings store: defaults with an empty registry, the clamps and rules of each value, the
// values of another type that are ignored, what Save writes back, the default blocks and the
// small registry services.

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "shell/settings/settings.h"
#include "tests/support/temp_env.h"

namespace kh::test {
namespace {

// Exercises the settings store against a registry that belongs to the test environment. Most tests
// put raw values under the root key or its subkeys, load them through a new store and compare the
// resulting fields with the expected ones. The save test goes the other way as well: it loads,
// edits the fields, saves, and reads everything again from the registry file. The last tests call
// the store's small read and write services directly, without Load.
const QString kRoot = QStringLiteral("Software\\Kavel Group\\Corvane4");
const QString kPopup = kRoot + QStringLiteral("\\PopupWindows");

struct Store : ::testing::Test {
    TempEnv env;
    CSettingsStore store{kRoot};

    // Creates the key if it is absent, so a test that needs PopupWindows to be missing must not
    // call this.
    reg::Key Popup() { return *reg::Key::Create(kPopup); }
    // Uses a new store for each call, so a field can't keep its value from an earlier load. The
    // settings are returned as a copy because the store ends with the function.
    sMainSettings Loaded()
    {
        CSettingsStore s(kRoot);
        s.Load();
        return s.Settings();
    }
};

TEST_F(Store, AnEmptyRegistryKeepsEveryDefault)
{
    store.Load();
    const sMainSettings& s = store.Settings();
    EXPECT_EQ(s.ChartMaxBars, 2500);
    EXPECT_EQ(s.LastNewsID, 0u) << "the rewind applies to a stored value only";
    EXPECT_EQ(s.ShowToasts, 1u);
    EXPECT_EQ(s.TBCharts, 1u);
    EXPECT_EQ(s.IndicatorsTB, 1u);
    EXPECT_EQ(s.EnableTrade, 1u);
    EXPECT_EQ(s.TradeFolder, QStringLiteral("C:/Program Files/SmartTrade"));
    EXPECT_EQ(s.LastVersion, 0u);
    EXPECT_FALSE(s.LayersPlacement);
    EXPECT_FALSE(s.MSFolder);
    EXPECT_FALSE(reg::Key::Open(kRoot)) << "loading creates nothing";
}

TEST_F(Store, StoredValuesAndTheirRules)
{
    // The rows share one registry, so the second LastNewsID replaces the first. Loading takes 50
    // off that value: 1000 gives 950, while 30 stops at 0 instead of wrapping around.
    const struct {
        const char* name;
        uint32_t stored;
        uint32_t sMainSettings::*field;
        uint32_t loaded;
    } cases[] = {
        {"ShowToasts", 0, &sMainSettings::ShowToasts, 0},
        {"TBStatus", 0, &sMainSettings::TBStatus, 0},
        {"Magnet", 0, &sMainSettings::Magnet, 0},
        {"LastMessage", 77, &sMainSettings::LastMessage, 77},
        {"LastNewsID", 1000, &sMainSettings::LastNewsID, 950},
        {"LastNewsID", 30, &sMainSettings::LastNewsID, 0},  // never below 0
        {"IndicatorsTB", 0, &sMainSettings::IndicatorsTB, 0},
        {"IndicatorsTB", 1, &sMainSettings::IndicatorsTB, 1},
        {"IndicatorsTB", 7, &sMainSettings::IndicatorsTB, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Popup().SetDword(QLatin1String(c.name), c.stored);
        EXPECT_EQ(Loaded().*c.field, c.loaded);
    }
    // ChartMaxBars is signed and doesn't fit the member pointer of the table above. Values are
    // held between 100 and 15000. 0xFFFFFFFF ends at the lower limit, as it is -1 when read as
    // signed.
    const struct {
        uint32_t stored;
        int32_t loaded;
    } bars[] = {{50, 100}, {100, 100}, {14999, 14999}, {20000, 15000}, {0xFFFFFFFF, 100}};
    for (const auto& b : bars) {
        Popup().SetDword(QStringLiteral("ChartMaxBars"), b.stored);
        EXPECT_EQ(Loaded().ChartMaxBars, b.loaded) << b.stored;
    }
}

TEST_F(Store, ValuesOfAnotherTypeOrSizeAreIgnored)
{
    Popup().SetString(QStringLiteral("TBCharts"), QStringLiteral("0"));
    Popup().SetString(QStringLiteral("IndicatorsTB"), QStringLiteral("0"));
    // These four bytes would be 50 as a little-endian number and load as 100 after the clamp, so
    // 2500 shows that the type alone rules the value out.
    Popup().SetBinary(QStringLiteral("ChartMaxBars"), "\x32\0\0\0", 4);
    const uint8_t shortPlacement[40] = {};
    Popup().SetBinary(QStringLiteral("Layers"), shortPlacement, sizeof shortPlacement);
    const sMainSettings s = Loaded();
    EXPECT_EQ(s.TBCharts, 1u);
    EXPECT_EQ(s.IndicatorsTB, 1u);
    EXPECT_EQ(s.ChartMaxBars, 2500);
    EXPECT_FALSE(s.LayersPlacement);
}

TEST_F(Store, WithoutTheRootOrThePopupKeyNothingIsRead)
{
    // Creating the subkey also creates the root, which the next line opens. PopupWindows stays
    // missing, so the 5 stored here must not be loaded, while the root's own value still is.
    reg::Key::Create(kRoot + QStringLiteral("\\MetaStock"))->SetDword(QStringLiteral("EachQuotes"), 5);
    reg::Key::Open(kRoot)->SetString(QStringLiteral("DefChartTemplate"), QStringLiteral("Mine"));
    const sMainSettings s = Loaded();
    EXPECT_EQ(s.DefChartTemplate, QStringLiteral("Mine"));
    EXPECT_EQ(s.EachQuotes, 0u) << "the routine stops where PopupWindows is missing";
}

TEST_F(Store, SaveWritesWhatLoadReadsBackWithTheBuildNumber)
{
    // Both numbers change on the way: 50 loads as 100 and is saved so, and 1000 loads as 950,
    // which the second load lowers to 900.
    Popup().SetDword(QStringLiteral("ChartMaxBars"), 50);
    Popup().SetDword(QStringLiteral("LastNewsID"), 1000);
    PlacementBlock layers;
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i] = uint8_t(i);
    Popup().SetBinary(QStringLiteral("Layers"), layers.data(), uint32_t(layers.size()));
    store.Load();
    sMainSettings& s = store.Settings();
    // Texts as long as the editors allow come back whole.
    s.TradeFolder = QString(CSettingsStore::kTradeFolderChars, u'T');
    s.DefChartTemplate = QString(CSettingsStore::kDefChartTemplateChars, u'D');
    s.MSFolder = QString(CSettingsStore::kMSFolderChars, u'M');
    s.EachQuotes = 3;
    s.ActivePage = 2;
    store.Save();
    // Written by the test itself, so the later check of this text covers loading and not Save.
    reg::Key::Open(kRoot)->SetString(QStringLiteral("DefChartTemplate"), s.DefChartTemplate);

    reg::Store::Instance().SetFile(env.RegistryFile());  // from the file
    const sMainSettings back = Loaded();
    EXPECT_EQ(back.ChartMaxBars, 100);
    EXPECT_EQ(back.LastNewsID, 900u) << "950 was held, saved as held";
    // The test never sets this field, so the number comes from Save.
    EXPECT_EQ(back.LastVersion, 15749635u);
    EXPECT_EQ(back.TradeFolder, s.TradeFolder);
    EXPECT_EQ(back.DefChartTemplate, s.DefChartTemplate);
    EXPECT_EQ(back.MSFolder, s.MSFolder);
    EXPECT_EQ(back.EachQuotes, 3u);
    EXPECT_EQ(back.ActivePage, 2);
    ASSERT_TRUE(back.LayersPlacement);
    EXPECT_EQ(*back.LayersPlacement, layers);
    EXPECT_FALSE(back.ExchangesPlacement) << "nothing stored, nothing written";

    store.Settings().ActivePage = 5;
    // With three pages the valid indexes are 0 to 2. An index of 5 goes back to the first page,
    // not to the last.
    store.ClampActivePage(3);
    EXPECT_EQ(store.Settings().ActivePage, 0);
    store.Settings().ActivePage = 2;
    store.ClampActivePage(3);
    EXPECT_EQ(store.Settings().ActivePage, 2);
}

// The store gives the stored bytes whatever their size: the size rule is the caller's
// (chart/model/charthost.h).
TEST_F(Store, DefaultBlocksComeWholeWhateverTheirSize)
{
    EXPECT_TRUE(store.ReadDefaultBlock(QStringLiteral("MovingParam")).empty());
    // The same value is rewritten with a growing size, so each read must follow the size stored
    // last.
    for (size_t size : {size_t(10), size_t(40), size_t(50)}) {
        std::vector<uint8_t> value(size);
        for (size_t i = 0; i < size; ++i)
            value[i] = uint8_t(i + 1);
        store.WriteDefaultValue(QStringLiteral("MovingParam"), value.data(), value.size());
        EXPECT_EQ(store.ReadDefaultBlock(QStringLiteral("MovingParam")), value) << size;
    }
    auto t = reg::Type::None;
    uint32_t size = 0;
    reg::Key::Open(kRoot + QStringLiteral("\\Default"))->Query(QStringLiteral("MovingParam"), &t, nullptr, &size);
    EXPECT_EQ(t, reg::Type::Binary);
}

TEST_F(Store, DialogAndRootValues)
{
    EXPECT_EQ(store.ReadRegistryDword(QStringLiteral("DefPeriod")), 60u);
    EXPECT_EQ(store.ReadDialogValue(QStringLiteral("AroonOsc")), 0u);
    // With no root key this write is dropped and must not create the key.
    store.WriteDialogValue(QStringLiteral("AroonOsc"), 1);
    EXPECT_FALSE(reg::Key::Open(kRoot)) << "no dialog value without the program's key";

    // Unlike the dialog write, this one creates the root key, which is why the same dialog write
    // succeeds afterwards.
    store.WriteRegistryDword(QStringLiteral("DefPeriod"), 240);
    EXPECT_EQ(store.ReadRegistryDword(QStringLiteral("DefPeriod")), 240u);
    store.WriteDialogValue(QStringLiteral("AroonOsc"), 1);
    EXPECT_EQ(store.ReadDialogValue(QStringLiteral("AroonOsc")), 1u);
    // A text "1" is not converted: it reads as 0, like a missing value.
    reg::Key::Open(kRoot + QStringLiteral("\\Dialogs"))->SetString(QStringLiteral("Swing"), QStringLiteral("1"));
    EXPECT_EQ(store.ReadDialogValue(QStringLiteral("Swing")), 0u);
}

} // namespace
} // namespace kh::test
