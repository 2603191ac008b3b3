// "KALERTS.DAT": what the window writes reads back whole; older stores read; damaged ones keep
// the alerts read before the damage and are set aside.

#include "alerts/alertsstore.h"
#include "platform/record.h"
#include "tests/alerts/recording_services.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace kh;
using namespace kh::alerts;
using kh::alerts::test::RecordingServices;

namespace {

// GoogleTest builds a new fixture for each test, so each gets its own TempEnv and services. Alerts
// held in a test's locals are destroyed before the services they were built with.
struct StoreFixture : ::testing::Test {
    QString Path() const { return QDir(env.DataHome()).filePath(QStringLiteral("KALERTS.DAT")); }
    // The ASSERT needs a void function and leaves only this helper when it fails, so the calling
    // test runs on. Closing the file at the end of the scope flushes the bytes before a load.
    void WriteFile(const QByteArray& bytes)
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Empty both for a file that can't be opened and for one without bytes.
    QByteArray ReadFile() const
    {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Two price alerts and a time alert, in that order of the list, with a chart alert between.
    std::vector<std::unique_ptr<alerts::CBaseAlert>> Sample()
    {
        std::vector<std::unique_ptr<alerts::CBaseAlert>> v;
        auto p = std::make_unique<CPriceAlert>(services);
        p->SetSymbol(QStringLiteral("EURUSD"));
        p->value = 1.25f;
        p->SetName(QStringLiteral("first"));
        v.push_back(std::move(p));
        auto t = std::make_unique<CTimeAlert>(services);
        t->repeat = CTimeAlert::kEachDay;
        t->SetComment(QStringLiteral("daily"));
        v.push_back(std::move(t));
        auto q = std::make_unique<CPriceAlert>(services);
        q->SetSymbol(QStringLiteral("GBPUSD"));
        q->condition = CPriceAlert::kBelow;
        q->SetEnabled(false);
        v.push_back(std::move(q));
        return v;
    }
    // Lends the pointers in list order; they are valid only while the vector's alerts live.
    static std::vector<alerts::CBaseAlert*> Raw(const std::vector<std::unique_ptr<alerts::CBaseAlert>>& v)
    {
        std::vector<alerts::CBaseAlert*> r;
        for (const auto& a : v)
            r.push_back(a.get());
        return r;
    }

    kh::test::TempEnv env;
    RecordingServices services;
};

} // namespace

TEST_F(StoreFixture, SavedAlertsReadBackWholeAfterARestart)
{
    const auto alerts = Sample();
    ASSERT_TRUE(SaveAlertsStore(Path(), {90, 70, 200}, Raw(alerts)));
    const QByteArray first = ReadFile();
    // The mask leaves just the two read bits, so equality with an empty set means neither group
    // nor others may read the store.
    EXPECT_EQ(QFile(Path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // Stands for the restarted program's services. Declared before the store, it outlives the
    // alerts loaded with it.
    RecordingServices later;
    sAlertsStore store;
    ASSERT_EQ(LoadAlertsStore(Path(), later, store), StoreLoad::Loaded);
    EXPECT_EQ(store.widths, (ColumnWidths{90, 70, 200}));
    ASSERT_EQ(store.alerts.size(), 3u);
    EXPECT_EQ(store.alerts[0]->Kind(), uint32_t(kPriceAlert));
    EXPECT_EQ(store.alerts[0]->GetName(), QStringLiteral("first"));
    EXPECT_EQ(store.alerts[0]->GetSymbolName(), QStringLiteral("EURUSD"));
    // The cast is unchecked; it relies on Sample() putting the time alert at index 1.
    EXPECT_EQ(static_cast<CTimeAlert&>(*store.alerts[1]).repeat, CTimeAlert::kEachDay);
    EXPECT_FALSE(store.alerts[2]->IsEnabled());
    // Writing the loaded alerts again must give the same bytes, which also covers what isn't
    // checked singly, such as the "daily" comment and the 1.25 value.
    EXPECT_EQ(AlertsStoreBytes({90, 70, 200}, Raw(store.alerts)), first);
}

TEST_F(StoreFixture, StoreOfVersion3HasNoWidths)
{
    // Version 3: no widths, the count after the reserved word; the alert's action record has
    // neither order nor re-arm fields.
    RecordWriter w;
    w.U32(3).U32(0).U32(1).U32(kPriceAlert);
    w.U32(1).WideField(u"old", 512).WideField(u"", 1024);
    sMailSettings mail{};
    mail.port = 25;
    w.U32(0x11).Raw(mail).WideField(u"Sounds/x.wav", 1024);
    // The price alert's own part: value 1.5, condition 1, which must read back as kBelow, then the
    // symbol.
    w.F32(1.5f).U32(1).WideField(u"EURUSD", 32);
    WriteFile(w.ToByteArray());
    sAlertsStore store;
    ASSERT_EQ(LoadAlertsStore(Path(), services, store), StoreLoad::Loaded);
    EXPECT_EQ(store.widths, kDefaultWidths);
    ASSERT_EQ(store.alerts.size(), 1u);
    auto& price = static_cast<CPriceAlert&>(*store.alerts[0]);
    EXPECT_EQ(price.GetName(), QStringLiteral("old"));
    EXPECT_EQ(price.value, 1.5f);
    EXPECT_EQ(price.condition, CPriceAlert::kBelow);
    // The record holds no such field, so 600 has to come from the alert's default.
    EXPECT_EQ(price.Actions().Settings().rearmInterval, 600u);
    EXPECT_EQ(price.GetSymbolName(), QStringLiteral("EURUSD"));
}

TEST_F(StoreFixture, DamagedStoreKeepsTheAlertsBeforeTheDamageAndIsSetAside)
{
    const auto alerts = Sample();
    const QByteArray whole = AlertsStoreBytes(kDefaultWidths, Raw(alerts));
    // The first price alert, then an entry of kind 2 (an indicator alert, never stored here).
    QByteArray kindTwo = AlertsStoreBytes(kDefaultWidths, {alerts[0].get()});
    // Offset 20 is the low byte of the little-endian alert count: a store of one alert now claims
    // two.
    kindTwo[20] = 2;
    // The explicit length 4 keeps the zero bytes, at which a plain C string would end.
    kindTwo += QByteArray("\x02\0\0\0", 4) + QByteArray(64, '\0');
    QByteArray newer = whole;
    // The version's low byte comes first in the file.
    newer[0] = char(94);
    // Cutting 10 bytes off the end hits the third alert, so two are kept. A 10-byte file ends
    // before the count at offset 20, so its message can't give a total. The bytes ff ff ff 7f are
    // 2147483647 in little-endian.
    const struct {
        const char* what;
        QByteArray bytes;
        size_t kept;
        const char* told;
    } cases[] = {
        {"cut inside an alert", whole.left(whole.size() - 10), 2, "2 of its 3 alerts were read"},
        {"cut in the header", whole.left(10), 0, "no alert was read"},
        {"an entry of kind 2", kindTwo, 1, "1 of its 2 alerts were read"},
        {"a count beyond the file", whole.left(20) + QByteArray("\xff\xff\xff\x7f", 4) + whole.mid(24), 3,
         "3 of its 2147483647 alerts were read"},
        {"bytes after the last alert", whole + QByteArray("x"), 3, "3 of its 3 alerts were read"},
        {"a newer version", newer, 0, "0 of its 3 alerts were read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Also removes the previous case's ".bad" file, so the one checked below comes from this
        // case.
        QDir(env.DataHome()).removeRecursively();
        QDir().mkpath(env.DataHome());
        WriteFile(c.bytes);
        const QByteArray& bytes = c.bytes;
        sAlertsStore store;
        QString error;
        EXPECT_EQ(LoadAlertsStore(Path(), services, store, &error), StoreLoad::Damaged);
        // Must stop the test on a mismatch, as the loop below indexes up to the expected count.
        ASSERT_EQ(store.alerts.size(), c.kept);
        for (size_t i = 0; i < c.kept; ++i)
            EXPECT_EQ(store.alerts[i]->Kind(), alerts[i]->Kind());
        // With nothing kept there is no first element to look at.
        if (c.kept)
            EXPECT_EQ(store.alerts[0]->GetName(), QStringLiteral("first"));
        EXPECT_FALSE(store.keepFile);
        EXPECT_TRUE(error.contains(QLatin1String(c.told))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral(".bad"))) << error.toStdString();
        // The store is moved, not copied: its old path is free and the bytes are found under
        // ".bad".
        EXPECT_FALSE(QFile::exists(Path()));
        QFile aside(Path() + QStringLiteral(".bad"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes) << "the damaged bytes are kept";
    }
}

TEST_F(StoreFixture, MissingStoreIsNoDamage)
{
    sAlertsStore store;
    // The new data folder holds no store, and this must be told apart from Damaged.
    EXPECT_EQ(LoadAlertsStore(Path(), services, store), StoreLoad::Missing);
    EXPECT_TRUE(store.alerts.empty());
}
