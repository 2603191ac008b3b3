// A synthetic symbol of two served symbols in the application core against the local quote
// server: priced on every leg quote, its history built from the legs' histories, and the symbol
// and its history back after a restart.

#include <gtest/gtest.h>

#include <QFile>

#include "core/app/appcore.h"
#include "platform/msgbox.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

const QString kSyn = QStringLiteral("EURGBP.S");
const QString kEur = QStringLiteral("EURUSD");
const QString kGbp = QStringLiteral("GBPUSD");

// The mid of a two-price symbol, as the formula takes it.
float Mid(const CSymbol& s)
{
    const sDayState d = s.GetDayState();
    return (d.last1 + d.last2) * 0.5f;
}

bool SameBars(const std::vector<sBar>& a, const std::vector<sBar>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(sBar)) == 0;
}

} // namespace

TEST(SyntheticEndToEnd, PricedOnEveryLegQuoteBuiltFromTheLegsAndBackAfterARestart)
{
    TempEnv env;
    ChildProcess server;
    QString why;
    const uint16_t port = server.StartQuoteServer({QStringLiteral("--rate"), QStringLiteral("10")}, &why);
    ASSERT_NE(port, 0) << why.toStdString();
    UseServer(port);
    const QString folder = env.DataHome() + QStringLiteral("/Synthetic/");
    TestCoreHost host(folder);
    std::vector<sBar> saved;
    sSyntFields fields;
    {
        CAppCore core(host, kTestAppKey);
        ASSERT_TRUE(core.TakeDataFolder());
        core.Start(QuickReconnect());
        // As the manager adds one.
        fields.name = kSyn;
        fields.description = QStringLiteral("EUR in GBP");
        fields.first = kEur;
        fields.second = kGbp;
        fields.between = kSyntDivide;
        fields.digits = 5;
        auto made = std::make_unique<CSyntSymbol>();
        made->SetFields(fields);
        CSyntSymbol* syn = core.Synthetics().Add(std::move(made));
        ASSERT_TRUE(core.Synthetics().Save());
        EXPECT_EQ(core.FindOrCreateSymbol(kSyn), syn);

        ReadyLogin(*core.DataFeed());
        CHistory* h = core.FindOrCreateHistory(kSyn, 1, 0);
        ASSERT_TRUE(h);
        EXPECT_TRUE(h->IsSynthetic());
        EXPECT_EQ(h->GetSymbolId(), syn->GetId());
        EXPECT_EQ(core.Histories().GetCount(), 3) << "the synthetic history and its two legs";
        CHistory* eurH = core.Histories().Find(kEur, 1, 0);
        CHistory* gbpH = core.Histories().Find(kGbp, 1, 0);
        ASSERT_TRUE(eurH && gbpH);
        EXPECT_FALSE(eurH->IsSynthetic());

        CSymbol* eur = core.Symbols().FindByName(kEur);
        CSymbol* gbp = core.Symbols().FindByName(kGbp);
        ASSERT_TRUE(eur && gbp);
        ASSERT_TRUE(WaitFor([&] { return eurH->IsActive() && gbpH->IsActive() && h->IsActive() && h->GetCount() > 0; }, 30000))
            << "the legs did not synchronise or the synthetic history was not built";

        // Between two dispatches the synthetic price is the formula of the legs' latest prices,
        // taken at the time of a leg's last quote: every leg quote recomputed it.
        for (int round = 0; round < 5; ++round) {
            const FILETIME before = syn->GetLastQuoteTime();
            ASSERT_TRUE(WaitFor([&] { return syn->GetLastQuoteTime() != before; })) << "no leg quote came";
            // Packed quotes carry whole seconds: the latest quote is not always the latest time.
            const FILETIME at = syn->GetLastQuoteTime();
            EXPECT_TRUE(at == eur->GetLastQuoteTime() || at == gbp->GetLastQuoteTime());
            EXPECT_EQ(syn->GetDayState().last1, SyntBetween(kSyntDivide, SyntComponent(kSyntMultiply, 1.0, Mid(*eur)),
                                                             SyntComponent(kSyntMultiply, 1.0, Mid(*gbp)), 0.0));
            EXPECT_TRUE(SameBars(h->CopyBars(), BuildSyntheticBars(syn->Formula(), eurH->CopyBars(), gbpH->CopyBars())))
                << "the history is the legs' histories combined";
        }
        core.Shutdown();
        saved = h->CopyBars();
        EXPECT_EQ(QFile(h->FilePath()).size(), qint64(392 + 64 * saved.size()));
    }

    UseServer(RefusedPort());  // the next run stays offline
    CAppCore core(host, kTestAppKey);
    ASSERT_TRUE(core.TakeDataFolder());
    core.Start(QuickReconnect());
    ASSERT_EQ(core.Synthetics().GetCount(), 1);
    CSyntSymbol* syn = core.Synthetics().FindByName(kSyn);
    ASSERT_TRUE(syn);
    EXPECT_EQ(syn->Fields(), fields);
    EXPECT_EQ(syn->GetId(), 1'000'000u);
    CHistory* h = core.FindOrCreateHistory(kSyn, 1, 0);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->IsSynthetic());
    EXPECT_TRUE(SameBars(h->CopyBars(), saved));
}

TEST(SyntheticEndToEnd, ADamagedFileIsToldAtStartAndLeftAsItIs)
{
    TempEnv env;
    MessageBoxRecorder boxes;
    UseServer(RefusedPort());
    const QString folder = env.DataHome() + QStringLiteral("/Damaged/");
    TestCoreHost host(folder);
    const QByteArray bytes("\x02\x00\x00\x00garbage", 11);
    {
        QFile f(folder + QStringLiteral("SYNTSYMBOLS.DAT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    {
        CAppCore core(host, kTestAppKey);
        ASSERT_TRUE(core.TakeDataFolder());
        core.Start(QuickReconnect());
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_TRUE(boxes.Calls()[0].text.contains(QStringLiteral("SYNTSYMBOLS.DAT"))) << boxes.Calls()[0].text.toStdString();
        EXPECT_EQ(boxes.Calls()[0].type, unsigned(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(core.Synthetics().GetCount(), 0);
    }
    EXPECT_EQ(ReadFile(folder + QStringLiteral("SYNTSYMBOLS.DAT")), bytes);
}
