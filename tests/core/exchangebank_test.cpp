/*
 * Checks how an exchange list is filled from server records, refreshed, written to XCHNG.DAT and
 * read back. The helper functions build raw server records, which enter the fixture's bank through
 * UpdateExchange; several tests then load the file into a second bank, so their expectations rest
 * on what reached the disk. A refresh has a fixed order: BeginRefresh, one UpdateExchange per
 * listed exchange, then RemoveUnconfirmed, which drops what was not listed again. Index 0 holds
 * the built-in synthetic entry, so exchanges from the server start at index 1.
 */
#include "core/catalogue/exchangebank.h"

#include <gtest/gtest.h>

#include <QDir>

#include "tests/core/catalogue_files.h"
#include "tests/core/catalogue_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

// An empty name falls back to the short name: ServerExchange(10, "A") has "A" in both fields.
// Fields not set here stay zero.
sExchangeServerRecord ServerExchange(uint32_t id, std::string_view shortName, std::string_view name = {})
{
    sExchangeServerRecord r{};
    r.id = id;
    PutBytes(r.shortName, sizeof r.shortName, shortName);
    PutBytes(r.name, sizeof r.name, name.empty() ? shortName : name);
    return r;
}

// The defaults, id 0 and an empty name, describe an exchange without a parent.
sExchangeParentRecord Parent(uint32_t id = 0, std::string_view name = {})
{
    sExchangeParentRecord r{};
    r.parentId = id;
    PutBytes(r.parentName, sizeof r.parentName, name);
    return r;
}

// Follows index order and includes the synthetic entry, so a single list comparison checks
// membership, order and count together.
QStringList ShortNames(const CExchangeBank& bank)
{
    QStringList out;
    for (int i = 0; i < bank.GetCount(); ++i)
        out << bank.GetAt(i)->GetShortName();
    return out;
}

// gtest builds a new fixture object for each test, so no bank contents carry over between tests.
// m_env is declared before bank and therefore outlives it.
class ExchangeBankTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist before a Save can create the file in it.
        QDir().mkpath(m_env.DataHome());
        bank.SetFolder(m_env.DataHome());
    }
    QString File() const { return m_env.DataHome() + "/XCHNG.DAT"; }
    // A fresh bank on the same folder, loaded from the file.
    std::unique_ptr<CExchangeBank> Reloaded(bool* loaded = nullptr) const
    {
        auto b = std::make_unique<CExchangeBank>();
        b->SetFolder(m_env.DataHome());
        const bool ok = b->Load();
        if (loaded)
            *loaded = ok;
        return b;
    }
    // A bank holding A, B and C as one server list.
    void FillABC()
    {
        bank.BeginRefresh();
        bank.UpdateExchange(ServerExchange(10, "A"), Parent());
        // B names A (id 10) as its parent, which gives the round trip a nonzero parent to check.
        bank.UpdateExchange(ServerExchange(20, "B"), Parent(10, "A"));
        bank.UpdateExchange(ServerExchange(30, "C"), Parent());
        bank.RemoveUnconfirmed();
    }

    TempEnv m_env;
    CExchangeBank bank;
};

} // namespace

TEST_F(ExchangeBankTest, StartsWithTheSyntheticExchangeOnly)
{
    ASSERT_EQ(bank.GetCount(), 1);
    const CExchange* s = bank.GetAt(0);
    EXPECT_EQ(s->Id(), 99999999u);
    EXPECT_EQ(s->GetShortName(), "Synthetic");
    EXPECT_EQ(s->GetName(), "Synthetic (Custom) symbols");
    EXPECT_EQ(s->GetParentId(), 0u);
    EXPECT_TRUE(s->IsConfirmed());
    EXPECT_EQ(s->GetKind(), uint32_t(CFinancialObject::kExchange));
    EXPECT_EQ(bank.GetStamp(), -1);
    // One past the end and -1 both give null instead of an entry.
    EXPECT_EQ(bank.GetAt(bank.GetCount()), nullptr);
    EXPECT_EQ(bank.GetAt(-1), nullptr);

    // Starts as true, so the false expected below must have come from Load.
    bool loaded = true;
    auto other = Reloaded(&loaded);
    EXPECT_FALSE(loaded) << "no file yet";
    EXPECT_EQ(other->GetCount(), 1);
    EXPECT_EQ(other->GetStamp(), -1);
}

TEST_F(ExchangeBankTest, ServerRecordsTakeTheirCodePages)
{
    // Short name and name are cp1251; the parent name is ANSI; a 32-byte short name has no
    // terminator and still ends at the field.
    bank.UpdateExchange(ServerExchange(5, "\xCC\xEE\xF1\xE1\xE8\xF0\xE6\xE0", "\xCC\xEE\xF1\xEA\xE2\xE0"),
                        Parent(1, "B\xF6rse"));
    bank.UpdateExchange(ServerExchange(6, std::string(32, 'S')), Parent());
    const CExchange* e = bank.GetAt(1);
    EXPECT_EQ(e->GetShortName(), QString::fromUtf8("Мосбиржа"));
    EXPECT_EQ(e->GetName(), QString::fromUtf8("Москва"));
    // Byte F6 is ö in the Western ANSI page but ц in cp1251, so this expectation tells the two
    // decodings apart.
    EXPECT_EQ(e->GetParentName(), QString::fromUtf8("Börse"));
    EXPECT_EQ(e->GetParentId(), 1u);
    EXPECT_EQ(bank.GetAt(2)->GetShortName(), QString(32, u'S'));
}

TEST_F(ExchangeBankTest, SaveAndLoadRoundTrip)
{
    FillABC();
    bank.SetStamp(4711);
    ASSERT_TRUE(bank.Save());
    // The stamp, then 648 bytes per entry, the synthetic one included.
    EXPECT_EQ(QFile(File()).size(), 4 + 648 * 4);

    bool loaded = false;
    auto other = Reloaded(&loaded);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(other->GetStamp(), 4711);
    EXPECT_EQ(ShortNames(*other), QStringList({"Synthetic", "A", "B", "C"}));
    const CExchange* b = other->GetAt(2);
    EXPECT_EQ(b->Id(), 20u);
    EXPECT_EQ(b->GetParentId(), 10u);
    EXPECT_EQ(b->GetParentName(), "A");
    EXPECT_TRUE(b->IsConfirmed());
}

// The texts are set on the entry itself because a server record could not carry them at this
// length. After the reload 300 characters have become 255 and 40 have become 31.
TEST_F(ExchangeBankTest, LongTextsAreCutToTheFieldLessOne)
{
    const QString longName(300, u'n');
    bank.UpdateExchange(ServerExchange(1, "X"), Parent());
    bank.GetAt(1)->SetName(longName);
    bank.GetAt(1)->SetShortName(QString(40, u's'));
    ASSERT_TRUE(bank.Save());
    auto other = Reloaded();
    EXPECT_EQ(other->GetAt(1)->GetName(), QString(255, u'n'));
    EXPECT_EQ(other->GetAt(1)->GetShortName(), QString(31, u's'));
}

// Load still returns true for a damaged file; the damage shows in LoadWarning. A cut on a record
// boundary, such as 4 + 648 * 2 = 1300 bytes, looks like a shorter list and gives no warning.
TEST_F(ExchangeBankTest, ACutRecordEndsTheLoadAndKeepsTheOnesBefore)
{
    FillABC();
    ASSERT_TRUE(bank.Save());
    QByteArray bytes = ReadFile(File());
    struct Case {
        qsizetype size;
        QStringList names;
        bool damaged;
    };
    const Case cases[] = {
        {4 + 648 * 3 + 300, {"Synthetic", "A", "B"}, true},  // C cut in the middle
        {4 + 648 * 2, {"Synthetic", "A"}, false},            // exactly after A
        {4 + 10, {"Synthetic"}, true},
        {2, {"Synthetic"}, true},                            // not even the stamp
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(File(), bytes.left(c.size)));
        bool loaded = false;
        auto other = Reloaded(&loaded);
        SCOPED_TRACE(c.size);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(ShortNames(*other), c.names);
        EXPECT_EQ(!other->LoadWarning().isEmpty(), c.damaged);
    }
}

// The loading bank already has its own synthetic entry. If the saved one were taken as well, each
// save and load would add another.
TEST_F(ExchangeBankTest, ASyntheticRecordInTheFileIsDropped)
{
    ASSERT_TRUE(bank.Save());  // the synthetic entry alone
    auto other = Reloaded();
    other->UpdateExchange(ServerExchange(1, "A"), Parent());
    ASSERT_TRUE(other->Save());
    EXPECT_EQ(ShortNames(*Reloaded()), QStringList({"Synthetic", "A"}));
}

TEST_F(ExchangeBankTest, AFailedRewriteLeavesTheOldFileWhole)
{
    FillABC();
    bank.SetStamp(1);
    ASSERT_TRUE(bank.Save());
    const QByteArray before = ReadFile(File());

    // Twenty more entries make 24, so the new file would need 4 + 648 * 24 = 15556 bytes.
    for (int i = 0; i < 20; ++i)
        bank.UpdateExchange(ServerExchange(100 + i, "N"), Parent());
    bank.SetStamp(2);
    {
        // The limit of 3244 bytes lies above the old file's 2596 and below the new size, so the
        // rewrite fails partway. The block ends the limit's lifetime before the file is read back.
        ScopedFileSizeLimit limit(4 + 648 * 5);
        EXPECT_FALSE(bank.Save());
    }
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(QDir(m_env.DataHome()).entryList(QDir::Files), QStringList({"XCHNG.DAT"})) << "no temporary left";
}

TEST_F(ExchangeBankTest, RefreshKeepsOrderDropsTheUnlistedAndAppendsTheNew)
{
    FillABC();
    CExchange* b = bank.GetAt(2);
    bool created = false;
    // Gives B a group, so that the removal below runs on an exchange that has one.
    b->FindOrAddGroup("Shares", &created);
    EXPECT_TRUE(created);

    // A and C listed again, D new; B not listed.
    bank.BeginRefresh();
    // Id 30 is already known, so C is renamed in its place; id 40 is new and goes to the end. The
    // order of the server's records does not reorder known entries.
    bank.UpdateExchange(ServerExchange(30, "C2"), Parent());
    bank.UpdateExchange(ServerExchange(40, "D"), Parent());
    bank.UpdateExchange(ServerExchange(10, "A"), Parent());
    EXPECT_TRUE(bank.GetAt(0)->IsConfirmed()) << "the synthetic entry is never unconfirmed";
    // B stays at index 2, unconfirmed, until RemoveUnconfirmed ends the refresh. The pointer b is
    // not used after that.
    EXPECT_FALSE(bank.GetAt(2)->IsConfirmed());
    EXPECT_EQ(bank.RemoveUnconfirmed(), 1);
    EXPECT_EQ(ShortNames(bank), QStringList({"Synthetic", "A", "C2", "D"}));

    // An end of list without a start removes nothing.
    EXPECT_EQ(bank.RemoveUnconfirmed(), 0);
    EXPECT_EQ(bank.GetCount(), 4);
}

TEST_F(ExchangeBankTest, GroupsAreFoundByExactName)
{
    CExchange e(1);
    bool created = false;
    CExcGroup* g = e.FindOrAddGroup("Futures", &created);
    ASSERT_TRUE(created);
    EXPECT_EQ(g->GetKind(), uint32_t(CFinancialObject::kGroup));
    EXPECT_TRUE(g->GetCaption().isEmpty());
    EXPECT_EQ(g->GetTreeItem(), nullptr);
    // A second lookup must return the same object and set created back to false; the names compare
    // case-sensitively, so "futures" below is a separate group.
    EXPECT_EQ(e.FindOrAddGroup("Futures", &created), g);
    EXPECT_FALSE(created);
    EXPECT_NE(e.FindOrAddGroup("futures", &created), g);
    EXPECT_TRUE(created);
    EXPECT_EQ(e.GetGroupCount(), 2);
    e.RemoveAllGroups();
    EXPECT_EQ(e.GetGroupCount(), 0);
}
