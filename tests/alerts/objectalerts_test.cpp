// The alerts of chart objects: indicator alerts on a line against a level, another line or the
// source, KAlerts on a fiber's value, tool alerts on a horizontal line against the live price;
// their texts and records.

#include "alerts/objectalerts.h"
#include "tests/alerts/owners.h"
#include "core/symbols/symbol.h"
#include "tests/alerts/recording_services.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <functional>
#include <limits>
#include <thread>

#include "chart/model/paramfix.h"

using namespace kh;
using namespace kh::alerts;
using kh::alerts::test::RecordingServices;

using kh::alerts::test::CLines;
using kh::alerts::test::CLineTool;

namespace {

// Checks the alerts of chart objects against owners whose values, prices and symbols the test
// sets, so an expected result can be worked out from the numbers in its case. The first tests ask
// Check for an answer and compare the texts; the record tests pass an alert through Written and
// ReadBack and compare bytes, fields and load notes. The last ones attach an alert to its owner
// and look at what reaches the host and the recorded effects, one of them with a worker thread
// firing while the settings change.
QByteArray Written(const kh::CBaseAlert& a)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(a.Write(b));
    return b.data();
}

// Takes the bytes by value because QBuffer works on a pointer to an array it can hold on to for
// the whole read. The result of Read is returned and not asserted here, so a test can also expect
// a cut record to fail.
bool ReadBack(kh::CBaseAlert& a, QByteArray bytes)
{
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    return a.Read(b, 93);
}

// Each test gets its own host and services, so symbols, clock and recorded effects start afresh.
// Owners and alerts are locals of the test body and are destroyed before these two members.
struct ObjectAlerts : ::testing::Test {
    kh::test::TestHost host;
    RecordingServices services;
};

TEST_F(ObjectAlerts, IndicatorConditionsOnTheLastBar)
{
    struct sCase {
        const char* what;
        std::vector<float> line;
        std::vector<float> other;  // the compare line, empty: against the value
        uint32_t condition;
        float value;
        // Reaching the level counts: 70 is above 70, and 69 then 70 is a cross up. A cross also
        // needs the bar before on the other side, so 71 then 72 does not fire although both lie
        // over 70.
        bool fires;
    } cases[] = {
        {"above at the level", {10, 70}, {}, CIndicatorAlert::kAbove, 70, true},
        {"below", {10, 69}, {}, CIndicatorAlert::kBelow, 70, true},
        {"cross up on the crossing bar", {69, 70}, {}, CIndicatorAlert::kCrossUp, 70, true},
        {"no cross up once above", {71, 72}, {}, CIndicatorAlert::kCrossUp, 70, false},
        {"a single bar never crosses", {75}, {}, CIndicatorAlert::kCrossUp, 70, false},
        {"cross down", {31, 30}, {}, CIndicatorAlert::kCrossDown, 30, true},
        {"lines cross up", {1, 3}, {2, 2}, CIndicatorAlert::kCrossUp, 0, true},
        {"lines stay apart", {3, 3}, {2, 2}, CIndicatorAlert::kCrossUp, 0, false},
        {"line below the other", {1, 1}, {2, 2}, CIndicatorAlert::kBelow, 0, true},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<float>> lines{c.line};
        if (!c.other.empty())
            lines.push_back(c.other);
        CLines owner(host, lines);
        CIndicatorAlert a(services, &owner);
        a.line = 0;
        a.compareLine = c.other.empty() ? -1 : 1;
        a.condition = c.condition;
        a.value = c.value;
        EXPECT_EQ(a.Check(1), c.fires ? 1 : 0);
        // The argument of Check decides whether the enabled switch counts: with 1 a disabled alert
        // gives 0, with 0 it gives the same answer as before it was disabled.
        a.SetEnabled(false);
        EXPECT_EQ(a.Check(1), 0) << "a disabled alert is not checked";
        EXPECT_EQ(a.Check(0), c.fires ? 1 : 0);
    }
    // No line, no bars: nothing fires and the texts are empty.
    CLines empty(host, {{}});
    CIndicatorAlert none(services, &empty);
    none.line = 3;
    EXPECT_EQ(none.Check(1), 0);
    EXPECT_TRUE(none.GetConditionText().isEmpty());
    EXPECT_TRUE(none.GetMessageText().isEmpty());
}

TEST_F(ObjectAlerts, AboveAndBelowTheSourceCompareWithTheSourcesMainLine)
{
    // Three objects are chained: price has no source, ma lies over price and ofMa over ma. Only
    // price reports base data, as CLines does when its source is null.
    CLines price(host, {{1.0f, 1.2f}}, nullptr, 1, QStringLiteral("EURUSD"));
    CLines ma(host, {{1.1f, 1.1f}}, &price);
    CLines ofMa(host, {{1.3f, 1.3f}}, &ma);
    CIndicatorAlert a(services, &ofMa);
    a.line = 0;
    a.condition = CIndicatorAlert::kAboveSource;
    // The search goes past the direct source ma down to price. The last values are then 1.3
    // against 1.2, so above fires; the text names the root object and not ma.
    EXPECT_EQ(a.RootSource(), &price);
    EXPECT_EQ(a.Check(1), 1);
    EXPECT_EQ(a.GetConditionText(), QStringLiteral("Osc[L0] above > EURUSD"));
    a.condition = CIndicatorAlert::kBelowSource;
    EXPECT_EQ(a.Check(1), 0);
    CIndicatorAlert onMa(services, &ma);
    onMa.line = 0;
    onMa.condition = CIndicatorAlert::kBelowSource;
    EXPECT_EQ(onMa.Check(1), 1) << "1.2 above 1.1";
}

TEST_F(ObjectAlerts, IndicatorTexts)
{
    struct sCase {
        int period;
        // The start of the message depends on the bar period in minutes: 60 is written as "60 min"
        // and 1440, a whole day, as "Daily".
        const char* head;
    } periods[] = {{60, "EURUSD, 60 min\r\n\r\n"}, {1440, "EURUSD, Daily\r\n\r\n"}, {2880, "EURUSD"}};
    for (const sCase& p : periods) {
        CLines owner(host, {{10, 20}, {15, 15}}, nullptr, p.period);
        // One digit is set so that the texts show the owner's precision: 20 is written as "20.0"
        // and 12.5 as "12.5".
        owner.SetDigits(1);
        CIndicatorAlert a(services, &owner);
        a.line = 0;
        a.compareLine = 1;
        a.condition = CIndicatorAlert::kCrossUp;
        a.SetComment(QStringLiteral("look"));
        EXPECT_EQ(a.GetName(), QStringLiteral("Osc"));
        EXPECT_EQ(a.GetConditionText(), QStringLiteral("Osc[L0] cross up Osc[L1]"));
        // With a compare line the value text lists the last value of both lines, 20 from L0 and 15
        // from L1. L0 went from 10 to 20 past a flat 15, which is the cross up named in the
        // message.
        EXPECT_EQ(a.GetValueText(), QStringLiteral("20.0, 15.0"));
        EXPECT_EQ(a.GetMessageText(), QString::fromLatin1(p.head) +
                                          QStringLiteral("Osc[L0] value is 20.0 cross up Osc[L1] value is 15.0\r\n\r\nlook"));
        a.compareLine = -1;
        a.value = 12.5f;
        a.condition = CIndicatorAlert::kAbove;
        EXPECT_EQ(a.GetConditionText(), QStringLiteral("Osc[L0] above > 12.5"));
        a.compareLine = 5;
        EXPECT_TRUE(a.GetConditionText().isEmpty()) << "a compare line that does not exist";
    }
}

TEST_F(ObjectAlerts, KAlertsOnTheFibersValue)
{
    struct sCase {
        std::vector<float> values;
        uint32_t condition;
        float value;
        // True and false stand for the values 1 and 0, so 0.5 fires neither. The level conditions
        // work as for indicators: 1 is below 1, and 3 then 1 crosses down through 2.
        bool fires;
    } cases[] = {
        {{0, 1}, CKAlert::kTrue, 0, true},   {{1, 0}, CKAlert::kFalse, 0, true},
        {{0, 0.5f}, CKAlert::kTrue, 0, false}, {{0, 0.5f}, CKAlert::kFalse, 0, false},
        {{1, 3}, CKAlert::kCrossUp, 2, true}, {{3, 3}, CKAlert::kCrossUp, 2, false},
        {{3, 1}, CKAlert::kBelow, 1, true},   {{3, 1}, CKAlert::kCrossDown, 2, true},
    };
    for (const sCase& c : cases) {
        CLines fiber(host, {c.values});
        CKAlert a(services, &fiber);
        a.condition = c.condition;
        a.value = c.value;
        EXPECT_EQ(a.Check(1), c.fires ? 1 : 0) << c.condition << " " << c.values.back();
    }
    CLines fiber(host, {{0, 2}}, nullptr, 1440);
    fiber.SetDigits(2);
    CKAlert a(services, &fiber);
    // No condition was set, so this also pins what a new CKAlert starts with. The last value is 2,
    // yet the message says TRUE: for this condition the texts give the state and not the number.
    EXPECT_EQ(a.GetConditionText(), QStringLiteral("Osc is TRUE"));
    EXPECT_EQ(a.GetMessageText(), QStringLiteral("EURUSD, Daily\r\n\r\nOsc value is TRUE\r\n\r\n"));
    a.condition = CKAlert::kAbove;
    a.value = 1.5f;
    EXPECT_EQ(a.GetConditionText(), QStringLiteral("Osc above > 1.50"));
    EXPECT_EQ(a.GetValueText(), QStringLiteral("2.00"));
    EXPECT_EQ(a.GetMessageText(), QStringLiteral("EURUSD, Daily\r\n\r\nOsc value is 2.00 above 1.50\r\n\r\n"));
}

TEST_F(ObjectAlerts, ToolAlertsCompareTheLivePriceWithTheLine)
{
    // The scale's symbol has to be set before the alert is made, since the alert picks its symbol
    // up on construction.
    services.scaleSymbol = QStringLiteral("EURUSD");
    CLineTool line(host, 1.25f);
    // The kind of alert follows from the owner: a drawing tool gives a CToolAlert, while a plain
    // series gives a CIndicatorAlert, as the detaching test shows.
    auto made = MakeObjectAlert(&line, services);
    auto* a = dynamic_cast<CToolAlert*>(made.get());
    ASSERT_TRUE(a) << "a tool makes tool alerts";
    ASSERT_TRUE(a->Symbol());
    EXPECT_EQ(a->GetSymbolName(), QStringLiteral("EURUSD"));
    EXPECT_EQ(a->Check(1), 0) << "no quote yet";
    // Both prices of the quote lie over the line at 1.25, so the outcome does not hang on which of
    // them is compared. The condition was not set, so a new tool alert watches for above.
    a->Symbol()->OnQuote(1.2600f, 1.2602f, services.now);
    EXPECT_EQ(a->Check(1), 1);
    a->condition = CToolAlert::kBelow;
    EXPECT_EQ(a->Check(1), 0);
    // Now both prices are under 1.25, and the same alert fires without being made again because it
    // reads the symbol's current quote on each check.
    a->Symbol()->OnQuote(1.2400f, 1.2402f, services.now);
    EXPECT_EQ(a->Check(1), 1);
    EXPECT_TRUE(a->GetConditionText().startsWith(QStringLiteral("Price < ")));
    EXPECT_TRUE(a->GetMessageText().contains(QStringLiteral("] is Below than ")));

    // Without a symbol nothing fires; a tool whose price is 0 (not known yet) is no line to pass.
    services.scaleSymbol.clear();
    CToolAlert lone(services, &line);
    EXPECT_FALSE(lone.Symbol());
    EXPECT_EQ(lone.Check(1), 0);
    EXPECT_TRUE(lone.GetMessageText().isEmpty());
    CLineTool zero(host);
    services.scaleSymbol = QStringLiteral("GBPUSD");
    CToolAlert above(services, &zero);
    // Taken as a plain number, 1.5 is above 0 and would fire. Both directions are tried, so the 0
    // is shown to stop the check itself and not just one comparison.
    above.Symbol()->OnQuote(1.5f, 1.5002f, services.now);
    EXPECT_EQ(above.Check(1), 0);
    above.condition = CToolAlert::kBelow;
    EXPECT_EQ(above.Check(1), 0);
}

TEST_F(ObjectAlerts, RecordsReadBackWholeAndFailWhenCutShort)
{
    CLines owner(host, {{1, 2}, {3, 4}});
    CLineTool tool(host);
    services.scaleSymbol = QStringLiteral("EURUSD");
    std::vector<std::unique_ptr<kh::CBaseAlert>> alerts;
    {
        auto i = std::make_unique<CIndicatorAlert>(services, &owner);
        i->line = 1;
        i->compareLine = 0;
        i->value = 2.5f;
        i->condition = 3;
        i->SetName(QStringLiteral("ind"));
        alerts.push_back(std::move(i));
        auto k = std::make_unique<CKAlert>(services, &owner);
        k->value = -1;
        k->condition = 5;
        alerts.push_back(std::move(k));
        auto t = std::make_unique<CToolAlert>(services, &tool);
        t->line = 1;
        t->condition = 1;
        alerts.push_back(std::move(t));
    }
    // Bytes of each kind's own fields, in the order the alerts were pushed above: indicator, K,
    // tool. The branches that make the second alert rely on the same order, so a new kind has to
    // be added in all three places.
    const qsizetype kindBytes[] = {16, 8, 72};
    for (size_t n = 0; n < alerts.size(); ++n) {
        const QByteArray bytes = Written(*alerts[n]);
        std::unique_ptr<kh::CBaseAlert> again;
        if (n == 0)
            again = std::make_unique<CIndicatorAlert>(services, &owner);
        else if (n == 1)
            again = std::make_unique<CKAlert>(services, &owner);
        else
            again = std::make_unique<CToolAlert>(services, &tool);
        ASSERT_TRUE(ReadBack(*again, bytes)) << n;
        // Writing the alert again and comparing the bytes covers every stored field, including
        // ones this test does not set.
        EXPECT_EQ(Written(*again), bytes) << n;
        // One missing byte must make the read fail. This comes after the comparison because a
        // failed read may leave the alert partly filled.
        EXPECT_FALSE(ReadBack(*again, bytes.left(bytes.size() - 1))) << n;
        // The kind's fields follow the base and action records.
        const QByteArray plain = Written(*std::make_unique<CTimeAlert>(services));
        // Taking 12 off the time alert's record leaves the part shared by the kinds. The first
        // alert is named "ind" and the time alert is not, so the sum also holds only while a name
        // takes the same space whatever its length.
        EXPECT_EQ(bytes.size(), plain.size() - 12 + kindBytes[n]) << n;
    }
}

// A value that is no number (an older file, a damaged one) cannot be compared with: the alert is
// kept with 0 and switched off for good, so that it fires on nothing it was not set for, and the
// load says so; the next save writes what it holds.
TEST_F(ObjectAlerts, AValueThatIsNoNumberIsReadAsZeroAndSwitchedOff)
{
    CLines owner(host, {{1, 2}});
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::function<std::unique_ptr<alerts::CBaseAlert>()> makers[] = {
        [&] { return std::make_unique<CIndicatorAlert>(services, &owner); },
        [&] { return std::make_unique<CKAlert>(services, &owner); },
        [&] { return std::make_unique<CPriceAlert>(services); },
    };
    // Returns a reference so that one helper can both plant the odd value and read the result. The
    // final static_cast is valid only because the makers yield these three kinds; a fourth would
    // need its own branch.
    auto valueOf = [](alerts::CBaseAlert& a) -> float& {
        if (auto* i = dynamic_cast<CIndicatorAlert*>(&a))
            return i->value;
        if (auto* k = dynamic_cast<CKAlert*>(&a))
            return k->value;
        return static_cast<CPriceAlert&>(a).value;
    };
    for (const auto& make : makers) {
        for (float odd : {nan, inf, -inf}) {
            auto a = make();
            a->SetName(QStringLiteral("odd"));
            // kActionAuto is set on purpose: the read has to clear it along with the enabled
            // switch, leaving only the sound flag.
            a->Actions().SetFlags(kActionSound | kActionAuto);
            valueOf(*a) = odd;
            const QByteArray bytes = Written(*a);
            auto back = make();
            // The scope is opened just before the read, so the notes counted below come from this
            // alert and not from an earlier round.
            CLoadNotesScope notes;
            ASSERT_TRUE(ReadBack(*back, bytes));
            EXPECT_EQ(valueOf(*back), 0.0f);
            EXPECT_FALSE(back->IsEnabled());
            EXPECT_EQ(back->Actions().Settings().flags, uint32_t(kActionSound)) << "no re-arm brings it back";
            ASSERT_EQ(notes.Lines().size(), 1u);
            EXPECT_TRUE(notes.Lines()[0].startsWith(QStringLiteral("odd: Value "))) << notes.Lines()[0].toStdString();
            EXPECT_TRUE(notes.Lines()[0].endsWith(QStringLiteral("\u2192 0, switched off"))) << notes.Lines()[0].toStdString();
            // A second trip through the record shows that the repair is stable: 0 is a valid
            // value, so the bytes stay the same and no second note is added.
            auto again = make();
            ASSERT_TRUE(ReadBack(*again, Written(*back)));
            EXPECT_EQ(Written(*again), Written(*back));
            EXPECT_EQ(notes.Lines().size(), 1u) << "what it saved reads without a change";
        }
    }
}

// Orders go out in whole lots. A record that holds a fraction of one (a sheet that took it) reads
// as the whole lots the order file got from it, and the load says so, naming the alert as its
// list does (an unnamed price or tool alert by its symbol); any other amount is left to the order
// file's own refusal.
TEST_F(ObjectAlerts, AnOrderOfAFractionOfALotReadsAsTheWholeLotsOrdered)
{
    CLines owner(host, {{1, 2}});
    CLineTool tool(host);
    const struct {
        std::function<std::unique_ptr<alerts::CBaseAlert>()> make;
        QString unnamed;
    } kinds[] = {
        {[&] { return std::make_unique<CIndicatorAlert>(services, &owner); }, QStringLiteral("Osc")},
        {[&] { return std::make_unique<CTimeAlert>(services); }, QStringLiteral("-time-")},
        {[&] { return std::make_unique<CPriceAlert>(services); }, QStringLiteral("EURUSD")},
        {[&] { return std::make_unique<CToolAlert>(services, &tool); }, QStringLiteral("GBPUSD")},
    };
    const struct {
        // The fraction is cut and not rounded: 2.5 becomes 2 and 0.75 becomes 0, each with a note.
        // -2.5 has a fraction too but is kept as stored, without a note, as is 1e10.
        float stored, read;
        bool told;
    } cases[] = {
        {2.5f, 2.0f, true}, {0.75f, 0.0f, true}, {3.0f, 3.0f, false}, {-2.5f, -2.5f, false}, {1e10f, 1e10f, false},
    };
    for (const auto& kind : kinds)
        for (const QString& name : {QStringLiteral("lots"), QString()})
            for (const auto& c : cases) {
                SCOPED_TRACE(c.stored);
                SCOPED_TRACE(kind.unnamed.toStdString());
                auto a = kind.make();
                a->SetName(name);
                // The symbol is in the record: the alert read back learns it there, as a load does.
                if (auto* price = dynamic_cast<CPriceAlert*>(a.get()))
                    price->SetSymbol(kind.unnamed);
                a->Actions().Change([&](sActionSettings& s) { s.order.amount = c.stored; });
                auto back = kind.make();
                CLoadNotesScope notes;
                ASSERT_TRUE(ReadBack(*back, Written(*a)));
                EXPECT_EQ(back->Actions().Settings().order.amount, c.read);
                // An assertion and not an expectation, since the first line is read right after it
                // and must exist.
                ASSERT_EQ(notes.Lines().size(), c.told ? 1u : 0u);
                if (c.told)
                    EXPECT_EQ(notes.Lines()[0], QStringLiteral("%1: Order amount %2 \u2192 %3 lots")
                                                    .arg(name.isEmpty() ? kind.unnamed : name, NoteNumber(c.stored),
                                                         NoteNumber(c.read)));
            }
}

TEST_F(ObjectAlerts, DetachingAnAlertTakesItOffItsOwner)
{
    CLines owner(host, {{1, 2}});
    auto made = MakeObjectAlert(&owner, services);
    ASSERT_TRUE(dynamic_cast<CIndicatorAlert*>(made.get()));
    // The plain pointer is taken before the move, which leaves made empty. The owner holds the
    // alert from then on, and the test no longer uses the pointer once the alert is detached.
    auto* a = static_cast<alerts::CBaseAlert*>(made.get());
    owner.AttachAlert(std::move(made));
    ASSERT_EQ(owner.GetAlertCount(), 1);
    EXPECT_EQ(host.alertsWindow.size(), 1u);
    a->DetachFromOwner();
    EXPECT_EQ(owner.GetAlertCount(), 0);
    EXPECT_EQ(host.forgotten.size(), 1u);
}

// An indicator alert is checked and fired on the recalculation worker that has just calculated
// its owner, while the UI thread may apply the action sheet: each firing acts on one whole set
// of settings, and nothing is read while it is written (ThreadSanitizer sees the suite too).
TEST_F(ObjectAlerts, ActionSettingsAppliedWhileAWorkerFiresReachEachFiringWhole)
{
    CLines owner(host, {{1, 2}});
    auto alert = std::make_unique<CIndicatorAlert>(services, &owner);
    alert->line = 0;
    alert->value = 0;  // above 0: it holds on every check
    // The starting settings already keep the rule checked at the end, with 0 in both path and
    // duration, so a firing that comes before the first change passes as well.
    alert->Actions().Change([](sActionSettings& s) {
        s.flags = kActionSound;
        s.soundPath = QStringLiteral("Sounds\\0.wav");
        s.soundDuration = 0;
    });
    CIndicatorAlert* a = alert.get();
    owner.AttachAlert(std::move(alert));
    constexpr int kRounds = 300;
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The flags lack kActionAuto, so nothing re-arms the alert after a firing. Enabling it
            // before each check is what makes the count of kRounds sounds possible.
            a->SetEnabled(true);
            owner.CheckAlerts();
        }
    });
    // Path and duration change within one call and carry the same number. A firing that mixed two
    // changes would show up as a pair such as 17 and 16.
    for (int i = 1; i <= kRounds; ++i)
        a->Actions().Change([&](sActionSettings& s) {
            s.flags = kActionSound;
            s.soundPath = QStringLiteral("Sounds\\%1.wav").arg(i);
            s.soundDuration = uint32_t(i);
        });
    // The effects are read below without their lock, which is sound only because the worker has
    // ended by then.
    worker.join();
    int sounds = 0;
    for (const QString& e : services.effects) {
        if (!e.startsWith(QStringLiteral("sound ")))
            continue;
        ++sounds;
        // "sound Sounds\N.wav loop=0 stop=M": the path and the duration of one apply.
        const QString n = e.section(u'\\', 1).section(u'.', 0, 0);
        const QString m = e.section(QStringLiteral("stop="), 1);
        EXPECT_EQ(n, m) << e.toStdString();
    }
    EXPECT_EQ(sounds, kRounds) << "each check fired once";
}

} // namespace
