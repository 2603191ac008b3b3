// "LCD.DAT": the defaults without a file, the layout written, a full-width name, and damaged
// files that keep only what was read before the damage.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/record.h"
#include "shell/settings/lcdsettings.h"
#include "tests/support/temp_env.h"

namespace kh::test {
namespace {

// Checks LoadLcdSettings and SaveLcdSettings against a file in a temporary data folder. Header and
// Name build the expected bytes independently of the code under test: three 32-bit values, then 64
// bytes for each name. Write puts such bytes, whole or cut, where the loader looks, and the tests
// compare the load result, line mode and symbols.
struct LcdFile : ::testing::Test {
    TempEnv env;
    // env must stay declared above this, as members are initialised in order. Path() relies on the
    // closing slash.
    QString folder = env.Root() + QStringLiteral("/data/");
    QString Path() const { return folder + QStringLiteral("LCD.DAT"); }

    void SetUp() override { QDir().mkpath(folder); }
    void Write(const QByteArray& bytes)
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Takes at most 32 UTF-16 units, since a longer name would wrap the unsigned padding count.
    // "EURUSD" gives 12 bytes and 52 zeros.
    static QByteArray Name(const QString& name)
    {
        RecordWriter w;
        w.Bytes(name.utf16(), size_t(name.size()) * 2).Zeros(64 - size_t(name.size()) * 2);
        return w.ToByteArray();
    }
    static QByteArray Header(uint32_t mode, uint32_t count)
    {
        RecordWriter w;
        w.U32(1).U32(mode).U32(count);
        return w.ToByteArray();
    }
};

TEST_F(LcdFile, MissingFileGivesTheFourDefaultSymbolsOnThreeLines)
{
    sLcdSettings s;
    s.lineMode = 4;
    EXPECT_EQ(LoadLcdSettings(folder, s), LcdLoad::Missing);
    EXPECT_EQ(s.lineMode, 3u);
    EXPECT_EQ(s.symbols, (QStringList{"GBPCHF", "USDCHF", "AUDUSD", "EURCAD"}));
    EXPECT_FALSE(QFile::exists(Path())) << "loading writes nothing";
}

TEST_F(LcdFile, SavedFileHasTheLayoutAndReadsBack)
{
    // A 32-character name fills its field without a terminator and comes back whole.
    const QString full = QString(32, u'Z');
    sLcdSettings s;
    s.lineMode = 4;
    s.symbols = {QStringLiteral("EURUSD"), full, QStringLiteral("Ш"), QStringLiteral("USDJPY")};
    ASSERT_TRUE(SaveLcdSettings(folder, s));

    const QByteArray bytes = ReadFile(Path());
    EXPECT_EQ(bytes, Header(4, 4) + Name("EURUSD") + Name(full) + Name(QStringLiteral("Ш")) + Name("USDJPY"));
    sLcdSettings back;
    EXPECT_EQ(LoadLcdSettings(folder, back), LcdLoad::Read);
    EXPECT_EQ(back, s);

    // Code units that look like byte-order marks are a name's own characters, not a marker.
    s.symbols = {QString(QChar(0xFEFF)) + u'A', QString(QChar(0xFFFE)) + QStringLiteral("BC")};
    // back still holds four symbols, so the next load must replace the list, not add to it.
    ASSERT_TRUE(SaveLcdSettings(folder, s));
    EXPECT_EQ(LoadLcdSettings(folder, back), LcdLoad::Read);
    EXPECT_EQ(back, s);
}

TEST_F(LcdFile, DamagedFilesKeepWhatWasReadBeforeTheDamage)
{
    // Ten header bytes still contain mode 4, yet an incomplete header counts for nothing and the
    // mode is 3. A name with 40 of its 64 bytes is dropped whole. Mode 7 loads as 4 without
    // counting as damage.
    const struct {
        const char* what;
        QByteArray bytes;
        LcdLoad result;
        uint32_t mode;
        QStringList symbols;
    } cases[] = {
        {"short header", Header(4, 2).left(10), LcdLoad::Damaged, 3, {}},
        {"count above four", Header(4, 5) + Name("A") + Name("B") + Name("C") + Name("D") + Name("E"), LcdLoad::Damaged, 4, {"A", "B", "C", "D"}},
        {"cut second name", Header(4, 3) + Name("EURUSD") + Name("GBPUSD").left(40), LcdLoad::Damaged, 4, {"EURUSD"}},
        {"other line mode", Header(7, 1) + Name("EURUSD"), LcdLoad::Read, 4, {"EURUSD"}},
    };
    for (const auto& c : cases) {
        Write(c.bytes);
        sLcdSettings s;
        EXPECT_EQ(LoadLcdSettings(folder, s), c.result) << c.what;
        EXPECT_EQ(s.lineMode, c.mode) << c.what;
        EXPECT_EQ(s.symbols, c.symbols) << c.what;
    }
}

TEST_F(LcdFile, AFolderInPlaceOfTheFileIsRefusedAndTheSaveReportsIt)
{
    // The path exists but is no readable file, so the load gives Damaged and not the default
    // symbols of a missing file.
    QDir().mkpath(Path());
    sLcdSettings s;
    EXPECT_EQ(LoadLcdSettings(folder, s), LcdLoad::Damaged);
    EXPECT_TRUE(s.symbols.isEmpty());
    QString error;
    EXPECT_FALSE(SaveLcdSettings(folder, s, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace kh::test
