// Chart-object base: atoms, flags, levels and their defaults, alerts, and the object record at
// each version gate.

#include <gtest/gtest.h>

#include <QBuffer>

#include <thread>

#include "chart/model/atoms.h"
#include "chart/model/chartio.h"
#include "chart/model/level.h"
#include "chart/model/objectrecord.h"
#include "chartfixtures.h"
#include "testkind.h"

namespace kh::test {
namespace {

// The checks follow one reference count: two adds under different casing raise it to 2, the first
// delete leaves 1, and the second frees the name. Delete the same atom once for each successful
// add, or the name stays findable.
TEST(ChartAtoms, SharedCountedAndCaseBlind)
{
    const ATOM a = AddAtom(QStringLiteral("ScaleAtomTest"));
    const ATOM b = AddAtom(QStringLiteral("scaleatomtest"));
    // Zero is what a failed add and a failed lookup return, so a real atom must differ from it for
    // the later checks to mean anything.
    ASSERT_NE(a, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetAtomName(a), QStringLiteral("ScaleAtomTest"));  // the first spelling stays
    DeleteAtom(a);
    EXPECT_EQ(FindAtom(QStringLiteral("ScaleAtomTest")), a);      // one holder left
    DeleteAtom(b);
    EXPECT_EQ(FindAtom(QStringLiteral("ScaleAtomTest")), 0);
    EXPECT_TRUE(GetAtomName(a).isEmpty());
    EXPECT_EQ(AddAtom(QString()), 0);
    DeleteAtom(0);      // ignored
    DeleteAtom(0xFFFF); // never added: ignored
}

// Four threads each add 50 names four times over, so a name ends up with 16 references spread
// across threads. Equal result vectors show that a name gave the same atom to whichever thread
// asked first.
TEST(ChartAtoms, ThreadsAddingTheSameNamesAgree)
{
    std::vector<std::thread> threads;
    // The outer vector gets its full size before the threads start. Each thread then appends only
    // to its own inner vector, so the results need no lock.
    std::vector<std::vector<ATOM>> got(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                got[size_t(t)].push_back(AddAtom(QStringLiteral("Key%1").arg(i % 50)));
        });
    for (auto& th : threads)
        th.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(got[size_t(t)], got[0]);
    // All 800 adds are given back here, repeats included. A single delete per distinct name would
    // leave 15 of its 16 references, and Key7 would still be found.
    for (auto& v : got)
        for (ATOM a : v)
            DeleteAtom(a);
    EXPECT_EQ(FindAtom(QStringLiteral("Key7")), 0);
}

// A missing source counts as calculated, yet the object itself still can't calculate. Callers must
// not take the first answer as permission to run the calculation.
TEST(ChartObject, ObjectWithoutSource)
{
    TestHost host;
    CTestKind k{host};
    CTestKind other{host};
    EXPECT_TRUE(k.IsSourceCalculated());
    EXPECT_FALSE(k.CanCalculate());
    EXPECT_FALSE(k.DependsOn(&other));
    EXPECT_FALSE(k.DependsOn(nullptr));
    EXPECT_TRUE(k.GetSourceText().isEmpty());
    // This object has one line, so index 0 is the only valid one. Indexes on either side of the
    // range give an empty name.
    EXPECT_EQ(k.GetLineName(0), QStringLiteral("Value"));
    EXPECT_TRUE(k.GetLineName(1).isEmpty());  // index equal to the line count
    EXPECT_TRUE(k.GetLineName(-1).isEmpty());
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QStringLiteral("TSum"));
}

TEST(ChartObject, CalculatesOnlyAfterACalculatedValidSource)
{
    TestHost host;
    // Declared before the object that points at it, so the object is destroyed first and its
    // source outlives it.
    CTestSeries series{host};
    CTestKind k{host};
    // Linking alone establishes the dependency. Readiness takes two further steps on the source,
    // calculated and then valid, and the checks below look after each one.
    k.SetSource(&series, 0);
    EXPECT_TRUE(k.DependsOn(&series));
    EXPECT_FALSE(k.CanCalculate());
    series.SetCalculated();
    EXPECT_FALSE(k.CanCalculate());  // calculated but not valid in this run
    series.SetValid(true);
    EXPECT_TRUE(k.CanCalculate());
    EXPECT_TRUE(k.IsSourceCalculated());
    EXPECT_EQ(k.GetSourceText(), QStringLiteral("TEST, 0 bars"));
}

TEST(ChartObject, AtomsGoWithTheirLastObject)
{
    TestHost host;
    {
        CTestKind a{host};
        {
            // The second object shares the scale atom, so leaving this block drops one reference
            // while the name must still resolve through the first object.
            CTestKind b{host};
            EXPECT_EQ(a.GetScaleAtom(), b.GetScaleAtom());
        }
        EXPECT_EQ(GetAtomName(a.GetScaleAtom()), QStringLiteral("ScaleTest"));
    }
    // The atom table is shared by the whole process, so these lookups give 0 only if no other
    // living object holds the names. An object leaked by another test would make them fail.
    EXPECT_EQ(FindAtom(QStringLiteral("ScaleTest")), 0);
    EXPECT_EQ(FindAtom(QStringLiteral("TSum")), 0);
}

// The record is six fields of four bytes, read back below in stored order: value, two integers, a
// style of 0, the width as a float, and the line colour. Changing their order or size breaks
// stored files.
TEST(ChartObject, LevelRecordIsTwentyFourBytes)
{
    sLevelLine l;
    l.Init(0.618f);
    const QByteArray bytes = Written([&](QIODevice& d) { ASSERT_TRUE(l.Write(d)); });
    ASSERT_EQ(bytes.size(), 24);
    RecordReader r(bytes);
    EXPECT_EQ(r.F32(), 0.618f);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 0xF2F2F2u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.F32(), 1.0f);
    EXPECT_EQ(r.U32(), 0x800080u);

    // One byte short cuts into the last field, the colour. Read must report failure even though
    // the five fields before it are complete.
    QBuffer shortBuf;
    shortBuf.setData(bytes.left(23));
    shortBuf.open(QIODevice::ReadOnly);
    sLevelLine back;
    EXPECT_FALSE(back.Read(shortBuf));
}

TEST(ChartObject, DefaultLevelsRoundTripThroughTheSettingsStore)
{
    TestHost host;
    CTestKind k{host};
    for (float v : {0.382f, 0.5f, 0.618f}) {
        auto l = std::make_unique<sLevelLine>();
        l->Init(v);
        l->line.lineColor = 0x123456;
        k.AddLevel(std::move(l));
    }
    k.SaveDefaultLevels(QStringLiteral("FiboR"));
    // One count plus a value and a line for each of three levels: 1 + 3 * 2 = 7. Indexes in the
    // keys start at 0, so Line2 belongs to the third level.
    EXPECT_EQ(host.defaults.size(), 7u);
    EXPECT_EQ(host.defaults.count(QStringLiteral("FiboR_FiboLevel_Line2")), 1u);

    // A fresh object has to get its levels from the store, so a load that did nothing could not
    // pass on the levels still held by the first object.
    CTestKind other{host};
    other.LoadDefaultLevels(QStringLiteral("FiboR"));
    ASSERT_EQ(other.GetLevelCount(), 3);
    EXPECT_EQ(other.GetLevel(2)->value, 0.618f);
    EXPECT_EQ(other.GetLevel(2)->line.lineColor, 0x123456u);
    EXPECT_EQ(other.GetLevel(3), nullptr);
}

TEST(ChartObject, DefaultLevelsFromAPartialOrHugeStore)
{
    TestHost host;
    CTestKind k{host};
    // This level tells the outcomes apart: a missing count must leave it in place, while a count
    // that is present replaces the list.
    auto kept = std::make_unique<sLevelLine>();
    kept->Init(0.25f);
    k.AddLevel(std::move(kept));

    k.LoadDefaultLevels(QStringLiteral("None"));  // no count: the list stays
    ASSERT_EQ(k.GetLevelCount(), 1);
    EXPECT_EQ(k.GetLevel(0)->value, 0.25f);

    // The stored count is limited to 1000 levels, so a damaged setting can't make the load build
    // 5000. Only index 1 gets a value, which leaves the rest to their fallbacks.
    const int32_t many = 5000;
    host.WriteDefaultValue(QStringLiteral("Big_FiboLevels"), &many, 4);
    const float v1 = 2.5f;
    host.WriteDefaultValue(QStringLiteral("Big_FiboLevel_Value1"), &v1, 4);
    k.LoadDefaultLevels(QStringLiteral("Big"));
    ASSERT_EQ(k.GetLevelCount(), 1000);
    EXPECT_EQ(k.GetLevel(0)->value, 0.f);  // value missing: 0
    EXPECT_EQ(k.GetLevel(1)->value, 2.5f);
    EXPECT_EQ(k.GetLevel(1)->line.lineColor, 0x800080u);  // line missing: the Init defaults

    // A negative count is still a count: it empties the list of 1000, unlike a missing one, which
    // leaves the list untouched.
    const int32_t negative = -3;
    host.WriteDefaultValue(QStringLiteral("Neg_FiboLevels"), &negative, 4);
    k.LoadDefaultLevels(QStringLiteral("Neg"));
    EXPECT_EQ(k.GetLevelCount(), 0);
}

TEST(ChartObject, RemovedLevelGoesBackToTheCaller)
{
    TestHost host;
    CTestKind k{host};
    auto l = std::make_unique<sLevelLine>();
    sLevelLine* raw = l.get();
    k.AddLevel(std::move(l));
    // Ownership returns with the pointer, so the level stays alive in back. That keeps raw valid
    // for the second removal, which finds nothing in the list and returns null.
    std::unique_ptr<sLevelLine> back = k.RemoveLevel(raw);
    EXPECT_EQ(back.get(), raw);
    EXPECT_EQ(k.GetLevelCount(), 0);
    EXPECT_EQ(k.RemoveLevel(raw), nullptr);
}

TEST(ChartObject, AlertsAreCheckedFiredAndForgottenWithTheObject)
{
    TestHost host;
    // Both pointers are declared outside the block so they can be compared after the object has
    // deleted its alerts. From then on they serve only as addresses and must not be dereferenced.
    FakeAlert* quiet;
    FakeAlert* firing;
    {
        CTestKind k{host};
        auto a = std::make_unique<FakeAlert>();
        quiet = a.get();
        k.AttachAlert(std::move(a));
        auto b = std::make_unique<FakeAlert>();
        b->fires = true;
        firing = b.get();
        k.AttachAlert(std::move(b));
        // Attaching an alert also lists it in the alerts window, with no separate call.
        EXPECT_EQ(host.alertsWindow.size(), 2u);
        k.CheckAlerts();
        EXPECT_EQ(quiet->fired, 0);
        EXPECT_EQ(firing->fired, 1);
        EXPECT_EQ(k.GetAlert(1), firing);
        EXPECT_EQ(k.GetAlert(2), nullptr);

        // The host decides whether a new alert goes through. On refusal the count stays at 2; on
        // acceptance the object attaches the alert itself.
        host.confirmNewAlerts = false;
        k.CreateAlert();  // cancelled: not attached
        EXPECT_EQ(k.GetAlertCount(), 2);
        host.confirmNewAlerts = true;
        k.CreateAlert();
        EXPECT_EQ(k.GetAlertCount(), 3);
    }
    // The traffic light first, then every alert off the alerts window before it is deleted.
    EXPECT_EQ(host.trafficLightRemoved.size(), 1u);
    // Three alerts are forgotten, the two attached by hand and the one confirmed later, starting
    // with the first attached. The traffic light is removed once for the object, not once per
    // alert.
    ASSERT_EQ(host.forgotten.size(), 3u);
    EXPECT_EQ(host.forgotten[0], quiet);
    EXPECT_TRUE(host.alertsWindow.empty());
}

// --- Object records ---

struct RecordFixture : ::testing::Test {
    // Members are built in declaration order, so the host and the kinds table must precede the
    // factory that is constructed from them. The series comes last and also needs the host.
    TestHost host;
    CChartObjectKinds kinds;
    TestFactory factory{kinds, host};
    CTestSeries series{host};

    // The kinds must be registered before any record is read, since the reader creates objects
    // from the type id it finds.
    RecordFixture() { RegisterTestKinds(kinds); }

    // Builds an object with something in each optional piece of a record: digits, one alert and
    // one linked level. The digits are 3 because an object whose record carries none reports 2, so
    // a skipped piece shows.
    std::unique_ptr<CTestKind> MakeKind()
    {
        auto k = std::make_unique<CTestKind>(host);
        sTestKindParam p{0, 5, 1, 2};
        k->SetPropertiesBlock(&p, sizeof p);
        k->SetSource(&series, 0);
        k->SetDigits(3);
        auto a = std::make_unique<FakeAlert>(QByteArray("alert-one"));
        k->AttachAlert(std::move(a));
        auto l = std::make_shared<FakeLevel>();
        l->value = 70.f;
        l->colour = 0x0000FF;
        k->AddLinkedObject(l);
        return k;
    }

    // Reads one record and also checks how much was consumed. A piece that the reader skips at the
    // wrong version leaves bytes behind, which the end check catches even when the object looks
    // right.
    sObjectRecordRead Read(const QByteArray& bytes, int version, eObjectSection section)
    {
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        // A record stores its source as an index, not a pointer, and this callback resolves it.
        // Only index 0 names an object here.
        auto r = ReadObjectRecord(buf, version, section, factory, [&](int32_t i) -> CChartObject* {
            return i == 0 ? &series : nullptr;
        });
        // A failed read may stop anywhere, so the position is checked only when an object came
        // back.
        if (r.object) {
            EXPECT_TRUE(buf.atEnd()) << "record not read to its end";
        }
        return r;
    }
};

TEST_F(RecordFixture, HeaderIsTypeIdAndTheWholeNameBuffer)
{
    auto k = MakeKind();
    const QByteArray bytes = Written([&](QIODevice& d) { WriteObjectRecord(d, *k, 0, eObjectSection::Chart); });
    RecordReader r(bytes);
    EXPECT_EQ(r.I32(), 0);
    EXPECT_EQ(r.U32(), CTestKind::kTypeId);
    EXPECT_EQ(r.WideField(256), u"Test Sum");
    // The source index takes 4 bytes and the header 516: a 4-byte type id and 256 characters of
    // two bytes each. The name buffer is written whole, whatever the length of the name.
    EXPECT_EQ(r.Position(), 4u + 516u);
    // The bytes after the name's terminator are zero.
    EXPECT_EQ(bytes.mid(8 + 2 * 8, 512 - 2 * 8), QByteArray(512 - 16, '\0'));
}

// Which trailing pieces each section carries at each version gate, and that a record read back
// writes the same bytes again.
TEST_F(RecordFixture, RoundTripsByteExactAtEachVersionGate)
{
    struct Case {
        eObjectSection section;
        int version;
        bool digits, alerts, levels;
    };
    // Rows sit on both sides of a gate where a piece appears. For page indicators, alerts start at
    // 39, levels at 40 and digits at 42; for page tools, alerts start at 44. Chart records carry
    // no digits even at 93.
    const Case cases[] = {
        {eObjectSection::PageIndicators, 38, false, false, false},
        {eObjectSection::PageIndicators, 39, false, true, false},
        {eObjectSection::PageIndicators, 40, false, true, true},
        {eObjectSection::PageIndicators, 41, false, true, true},
        {eObjectSection::PageIndicators, 42, true, true, true},
        {eObjectSection::PageIndicators, 93, true, true, true},
        {eObjectSection::Chart, 39, false, true, false},
        {eObjectSection::Chart, 93, false, true, true},
        {eObjectSection::PageTools, 43, false, false, false},
        {eObjectSection::PageTools, 44, false, true, false},
    };
    auto k = MakeKind();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "section " << int(c.section) << " version " << c.version);
        // What a file of that version holds: the header, the class record, then the pieces.
        QByteArray file = Written([&](QIODevice& d) {
            // The bytes are put together piece by piece from the table rather than by
            // WriteObjectRecord, so a mistake shared by the record's writer and reader can't
            // cancel itself out. The leading 0 is the source index of the series.
            ASSERT_TRUE(chartio::Put(d, int32_t(0)) && k->SaveHeader(d) && k->Save(d));
            if (c.digits) {
                ASSERT_TRUE(k->SaveDigits(d));
            }
            if (c.alerts) {
                ASSERT_TRUE(k->SaveAlerts(d));
            }
            if (c.levels) {
                ASSERT_TRUE(k->SaveLinkedObjects(d));
            }
        });
        sObjectRecordRead r = Read(file, c.version, c.section);
        ASSERT_TRUE(r.object) << r.error.toStdString();
        auto* back = static_cast<CTestKind*>(r.object.get());
        EXPECT_EQ(back->GetSource(), &series);
        EXPECT_EQ(back->Param().length, 5);
        EXPECT_EQ(back->GetDigits(), c.digits ? 3 : 2);
        EXPECT_EQ(back->GetAlertCount(), c.alerts ? 1 : 0);
        EXPECT_EQ(back->GetLinkedObjectCount(), c.levels ? 1 : 0);
        // The writer takes no version, so it can only reproduce the current layout. Rows of older
        // versions are checked by reading alone.
        if (c.version == 93) {
            // A current file: the record read back writes the same bytes.
            const QByteArray again =
                Written([&](QIODevice& d) { ASSERT_TRUE(WriteObjectRecord(d, *back, r.sourceIndex, c.section)); });
            EXPECT_EQ(again, file);
        }
    }
}

// The program's own levels through the record reader: a file up to version 90 holds 24-byte
// level records with an f32 value, which are written back as 28-byte records with an f64
// value; a count of -1 reads as no levels and the record still loads.
TEST(LevelSection, OldRecordsAndANegativeCountThroughTheRecordReader)
{
    // The reader gets its levels from the host, so this override makes it fill CLevel objects. The
    // casts to CLevel further down depend on it.
    struct LevelHost : TestHost {
        std::shared_ptr<ILinkedLevel> CreateLevel() override { return std::make_shared<CLevel>(); }
    } host;
    CChartObjectKinds kinds;
    RegisterTestKinds(kinds);
    TestFactory factory{kinds, host};
    CTestSeries series{host};
    CTestKind k(host);
    sTestKindParam p{0, 5, 1, 2};
    k.SetPropertiesBlock(&p, sizeof p);
    k.SetSource(&series, 0);
    // Digits and alerts go in before the levels because page indicators carry both at the versions
    // used here, 90 and 93. Without them the reader would take level bytes for those pieces.
    auto file = [&](const QByteArray& levels) {
        return Written([&](QIODevice& d) {
            ASSERT_TRUE(chartio::Put(d, int32_t(0)) && k.SaveHeader(d) && k.Save(d) && k.SaveDigits(d) && k.SaveAlerts(d));
            d.write(levels);
        });
    };
    auto read = [&](const QByteArray& bytes, int version) {
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        sObjectRecordRead r = ReadObjectRecord(b, version, eObjectSection::PageIndicators, factory,
                                               [&](int32_t i) -> CChartObject* { return i == 0 ? &series : nullptr; });
        EXPECT_TRUE(b.atEnd()) << "record not read to its end";
        return r;
    };

    // Two 24-byte records: f32 value, show, text colour, style, f32 width, colour.
    QByteArray old;
    {
        // The result is 4 + 2 * 24 = 52 bytes. The values 70.25, -1.5 and 2.5 have exact binary
        // forms, so widening from f32 to f64 loses nothing and plain equality works.
        QBuffer b(&old);
        b.open(QIODevice::WriteOnly);
        chartio::Put(b, int32_t(2));
        for (auto [value, colour] : {std::pair{70.25f, 0x0000FFu}, std::pair{-1.5f, 0x00FF00u}}) {
            chartio::Put(b, value);
            for (uint32_t field : {1u, 0x123456u, 2u})
                chartio::Put(b, field);
            chartio::Put(b, 2.5f);
            chartio::Put(b, colour);
        }
    }
    sObjectRecordRead r = read(file(old), 90);
    ASSERT_TRUE(r.object) << r.error.toStdString();
    ASSERT_EQ(r.object->GetLinkedObjectCount(), 2);
    const auto* first = static_cast<const CLevel*>(r.object->GetLinkedObject(0).get());
    const auto* second = static_cast<const CLevel*>(r.object->GetLinkedObject(1).get());
    EXPECT_EQ(first->value, 70.25);
    EXPECT_EQ(first->showMarker, 1u);
    EXPECT_EQ(first->markerTextColor, 0x123456u);
    EXPECT_EQ(first->penStyle, 2u);
    EXPECT_EQ(first->width, 2.5f);
    EXPECT_EQ(first->lineColor, 0x0000FFu);
    EXPECT_EQ(second->value, -1.5);
    const QByteArray again =
        Written([&](QIODevice& d) { ASSERT_TRUE(WriteObjectRecord(d, *r.object, 0, eObjectSection::PageIndicators)); });
    // Levels are the last piece of the record, so the section is cut from the end: a 4-byte count
    // and two 28-byte records, 60 bytes in all.
    const QByteArray section = again.right(4 + 2 * 28);
    EXPECT_EQ(section.left(4).toHex(), QByteArray("02000000"));
    double value = 0;
    // Copied out rather than read through a cast pointer, because a double at this offset in a
    // byte array need not be aligned.
    std::memcpy(&value, section.constData() + 4, 8);
    EXPECT_EQ(value, 70.25) << "written back with an f64 value";
    // The tail starts at byte 12 in the new section and at byte 8 in the old one, since only the
    // value grew, from 4 to 8 bytes. The other five fields keep their order and size.
    EXPECT_EQ(section.mid(4 + 8, 20), old.mid(4 + 4, 20)) << "the same 20-byte tail";

    // A count of -1: no levels, the record loads (the kind's own default levels are replaced).
    QByteArray none;
    none.append(QByteArray::fromHex("ffffffff"));
    // Both level layouts are tried, the 24-byte one at 90 and the 28-byte one at 93, as the count
    // is handled alike in either.
    for (int version : {90, 93}) {
        SCOPED_TRACE(version);
        sObjectRecordRead empty = read(file(none), version);
        ASSERT_TRUE(empty.object) << empty.error.toStdString();
        EXPECT_EQ(empty.object->GetLinkedObjectCount(), 0);
    }
}

TEST_F(RecordFixture, DamageFailsTheRecordWithAReason)
{
    auto k = MakeKind();
    const QByteArray good =
        Written([&](QIODevice& d) { ASSERT_TRUE(WriteObjectRecord(d, *k, 0, eObjectSection::PageIndicators)); });
    // The offsets add up the pieces before the alerts: source index 4, header 516, class record 16
    // and digits 4, giving 540. A change to any of these sizes must be carried over here, or the
    // patches hit other fields.
    const int alertsAt = 4 + 516 + 16 + 4;
    // Past the alert count come four more bytes and the nine of "alert-one", so the level count is
    // at 557.
    const int levelsAt = alertsAt + 4 + 4 + 9;

    auto patched = [&](int at, uint32_t v) {
        QByteArray b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray unknown = good;
    const uint32_t otherType = 0x300000 | 999;  // flags above the id are ignored, the id is not known
    std::memcpy(unknown.data() + 4, &otherType, 4);
    // The cuts land inside the name buffer, after 10 of 16 class bytes, and after 2 of 4 digit
    // bytes. The level count stays below 0x80000000 on purpose: with the top bit set it would read
    // as negative, which means no levels and succeeds.
    const Case cases[] = {
        {"short header", good.left(300)},
        {"short class record", good.left(4 + 516 + 10)},
        {"short digits", good.left(alertsAt - 2)},
        {"alert count beyond the file", patched(alertsAt, 0xFFFFFFF0u)},
        {"level count beyond the file", patched(levelsAt, 0x7FFFFFF0u)},
        {"short level", good.left(good.size() - 3)},
        {"source index naming no object", patched(0, 7)},
        {"negative source index", patched(0, uint32_t(-2))},
        {"unknown type", unknown},
        // The shift sizes the output buffer: 0x7FFFFFFF would ask 8 GiB.
        {"forward shift past any chart", patched(4 + 516 + 12, 0x7FFFFFFFu)},
        {"backward shift past any chart", patched(4 + 516 + 12, uint32_t(-CIndicator::kMaxShift - 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer buf;
        buf.setData(c.bytes);
        buf.open(QIODevice::ReadOnly);
        sObjectRecordRead r = ReadObjectRecord(buf, 93, eObjectSection::PageIndicators, factory,
                                               [&](int32_t i) -> CChartObject* { return i == 0 ? &series : nullptr; });
        // Failure is all or nothing: no half-filled object is handed out, and the caller gets a
        // text to report instead.
        EXPECT_FALSE(r.object);
        EXPECT_FALSE(r.error.isEmpty());
    }

    // Shifts within the bound load.
    for (int32_t shift : {CIndicator::kMaxShift, -CIndicator::kMaxShift}) {
        sObjectRecordRead in = Read(patched(4 + 516 + 12, uint32_t(shift)), 93, eObjectSection::PageIndicators);
        ASSERT_TRUE(in.object) << shift;
        EXPECT_EQ(static_cast<CTestKind*>(in.object.get())->Param().shift, shift);
    }

    // A count of zero or less reads no level and succeeds.
    sObjectRecordRead r = Read(patched(levelsAt, uint32_t(-1)).left(levelsAt + 4), 93, eObjectSection::PageIndicators);
    ASSERT_TRUE(r.object);
    EXPECT_EQ(r.object->GetLinkedObjectCount(), 0);
}

TEST_F(RecordFixture, KindsTableIgnoresFlagsAboveTheTypeId)
{
    EXPECT_TRUE(kinds.Has(CTestKind::kTypeId | 0x100000));
    EXPECT_FALSE(kinds.Add<CTestKind>(CTestKind::kTypeId));  // taken
    // The flags only have to be ignored for the lookup. The object made from the flagged id
    // reports the plain type id.
    auto obj = kinds.Create(CTestKind::kTypeId | 0x700000, host);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->GetTypeId(), CTestKind::kTypeId);
    EXPECT_EQ(kinds.Create(12345, host), nullptr);
}

} // namespace
} // namespace kh::test

namespace kh::test {
namespace {

// A kind that states its flags, as a tool spanning the panes would.
class CFlaggedKind final : public CTestKind {
public:
    // Registration picks this constant up from the class, so a kind states its flags here and
    // passes nothing extra to Add.
    static constexpr uint32_t kKindFlags = kKindSpansPanes | kKindOffersAlert;
    using CTestKind::CTestKind;
};

TEST(KindsTable, FlagsComeWithTheKindsRegistration)
{
    TestHost host;
    CChartObjectKinds kinds;
    // The id given to Add is the key, not the kTypeId that this class inherits. That is why both
    // classes can be registered side by side.
    ASSERT_TRUE(kinds.Add<CFlaggedKind>(7));
    ASSERT_TRUE(kinds.Add<CTestKind>(CTestKind::kTypeId));
    EXPECT_FALSE(kinds.Add<CTestKind>(7)) << "the first registration stays";
    EXPECT_EQ(kinds.Flags(7), kKindSpansPanes | kKindOffersAlert);
    EXPECT_EQ(kinds.Flags(7 | 0x100000), kKindSpansPanes | kKindOffersAlert) << "flags above the id are ignored";
    EXPECT_EQ(kinds.Flags(CTestKind::kTypeId), 0u) << "a class stating none has none";
    // An unknown id and a kind without flags both give 0, so Flags can't tell whether a kind
    // exists; Has can.
    EXPECT_EQ(kinds.Flags(8), 0u) << "an id without a kind";
}

// The size rules of stored default blocks: the main series takes only its exact size, indicators
// and tools fill their leading bytes from a shorter block and ignore a longer one.
TEST(DefaultBlocks, TheCallerSizesTheStoredBytes)
{
    TestHost host;
    const struct {
        int stored;
        bool exact, leading;
        int leadingBytes;
    } cases[] = {{10, false, true, 10}, {40, true, true, 40}, {50, false, false, 0}, {0, false, false, 0}};
    // Byte i of the stored block holds i + 1, at most 50, so it can't be mistaken for the 0xAB
    // filler. For 10 stored bytes the leading read must give 1 to 10 and leave the other 30 as
    // filler.
    for (const auto& c : cases) {
        QByteArray value;
        for (int i = 0; i < c.stored; ++i)
            value.append(char(i + 1));
        host.defaults[QStringLiteral("Block")] = value;
        uint8_t block[40];
        std::fill(std::begin(block), std::end(block), 0xAB);
        EXPECT_EQ(ReadDefaultExact(host, QStringLiteral("Block"), block, sizeof block), c.exact) << c.stored;
        EXPECT_EQ(block[0], c.exact ? 1 : 0xAB) << c.stored;
        // Filled again because the exact read has overwritten the block in the 40-byte case, and
        // its bytes would hide a leading read that wrote nothing.
        std::fill(std::begin(block), std::end(block), 0xAB);
        EXPECT_EQ(ReadDefaultLeading(host, QStringLiteral("Block"), block, sizeof block), c.leading) << c.stored;
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(block[i], i < c.leadingBytes ? uint8_t(i + 1) : 0xAB) << c.stored << " byte " << i;
    }
}

} // namespace
} // namespace kh::test
