// Every kind of the volume family: identity and built-in blocks byte for byte, the class record
// through pages both ways, short records refused, and degenerate data (no bars, one, two, NaN
// and infinities) calculated, drawn, ranged, hit and written as text without harm.

#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <functional>
#include <limits>

#include "chart/model/chartio.h"
#include "chart/model/kinds.h"
#include "chart/model/objectrecord.h"
#include "indicators/volume/openinterest.h"
#include "indicators/volume/pitvolshare.h"
#include "indicators/volume/pitvolume.h"
#include "indicators/volume/pitvolumediv.h"
#include "indicators/volume/totalbo.h"
#include "indicators/volume/volume.h"
#include "indicators/volume/volumeprofile.h"
#include "indicators/volume/vwap.h"
#include "volumefixture.h"

namespace kh::test {
namespace {

// One row of expectations that the three tests below run through. The two hex strings are the
// blocks as they lie in memory, low byte first, so 0d000000 is 13.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<CKitIndicator>(IChartHost&)> make;
    std::function<void(CChartObjectKinds&)> add;
    uint32_t id;
    const char16_t* display;
    const char16_t* label;
    bool ownPane;
    const char* paramHex;
    const char* lookHex;
};

// Takes the maker, the registration and the type id from the same class K, so a row cannot mix two
// kinds; only the names and the bytes are written by hand.
template <class K>
Kind Of(const char* name, const char16_t* display, const char16_t* label, bool ownPane, const char* param,
        const char* look)
{
    return {name, [](IChartHost& h) { return std::make_unique<K>(h); },
            [](CChartObjectKinds& k) { k.Add<K>(K::kTypeId); }, K::kTypeId, display, label, ownPane, param, look};
}

const std::vector<Kind>& Kinds()
{
    // Built on the first call and kept for the later ones. Each quoted piece is one field, mostly
    // a 4-byte word: e8030000 is 1000, 0000803f is 1.0 as a float, and 0000000000000040 is 2.0 as
    // a double. A change to a block's layout or to a built-in value has to be repeated here.
    static const std::vector<Kind> kinds = {
        Of<CVolume>("Volume", u"Volume", u"", true, "00000000", "00ff0000" "00800000" "01000000" "00000000"),
        Of<CVolumeTick>("Tick volume", u"Tick volume", u"", true, "00000000", "00ff0000" "00800000" "01000000" "00000000"),
        Of<COpenInt>("Open Interest", u"Open Interest", u"", true, "0d000000",
                     "01000000" "f0f0f000" "00000000" "00000040" "0000dc00" "00000000"),
        Of<CTotalBid>("Total Bid", u"Total Bid Volume", u"", true, "0e000000",
                      "01000000" "f0f0f000" "00000000" "00000040" "00c80000" "00000000"),
        Of<CTotalOffer>("Total Offer", u"Total Offer Volume", u"", true, "0f000000",
                        "01000000" "f0f0f000" "00000000" "00000040" "c8000000" "00000000"),
        Of<CPitVolume>("Pit Volume", u"Pit Volume", u"", true, "00000000" "00000000",
                       "00c80000" "c8000000" "01000000" "00000000" "01000000" "00000000"),
        Of<CPitTickVolume>("Pit Tick Volume", u"Pit Tick Volume", u"", true, "00000000" "00000000",
                           "00c80000" "c8000000" "01000000" "00000000" "01000000" "00000000"),
        Of<CPitVolShare>("Pit Volume Share", u"Pit Volume Share", u"", true, "00000000" "00000000",
                         "00000000" "01000000" "f0f0f000" "00000000" "0000803f" "0000dc00"),
        Of<CPitVolumeDiv>("Pit Volume Divergence", u"Pit Volume Divergence (Market Delta)", u"", true,
                          "00000000" "00000000", "00c80000" "c8000000" "01000000" "00000000"),
        Of<CVolumeProfile>("Volume Profile", u"Volume Profile", u"1000", false,
                           "04000000" "01000000" "02000000" "e8030000" "c8000000", "ff942800"),
        // The reserved word is written as 0.
        Of<CVWAP>("VWAP", u"VWAP", u"Per. 14, Dev. 2.00", false,
                  "03000000" "04000000" "0e000000" "00000000" "0000000000000040",
                  "01000000" "f0f0f000" "00000000" "02000000" "96000000"
                  "01000000" "f0f0f000" "00000000" "01000000" "00009600"),
    };
    return kinds;
}

struct VolumeFamilyTest : ::testing::Test, VolumeFixture {};

TEST_F(VolumeFamilyTest, EachKindStartsWithItsNamesAndBuiltInBlocks)
{
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        // Nothing is attached, so these are the blocks as constructed. That is why the Pit Volume
        // lines are still 0 here, while pitvolume_test.cpp finds 9 and 10 after attaching.
        auto o = k.make(host);
        EXPECT_EQ(o->GetTypeId(), k.id);
        EXPECT_EQ(o->GetKindName(), QString::fromUtf16(k.display));
        EXPECT_EQ(o->GetLabel(), QString::fromUtf16(k.label));
        EXPECT_EQ(o->HasOwnPane(), k.ownPane);
        EXPECT_EQ(Hex(o->ParamBytes()), QByteArray(k.paramHex));
        EXPECT_EQ(Hex(o->AppearanceBytes()), QByteArray(k.lookHex));
    }
}

TEST_F(VolumeFamilyTest, ClassRecordRoundTripsByteForByteAndAShortOneFailsTheLoad)
{
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        Lines({{CTestBars::kClose, {1, 2, 3}}});
        auto o = k.make(host);
        Attach(*o);
        // Only the kind under test is registered, so the factory can rebuild the object only if
        // the record carries the right type id.
        CChartObjectKinds kinds;
        k.add(kinds);
        TestFactory factory(kinds, host);
        // The first writing is the reference: the object read back from it must write the same
        // bytes again.
        const QByteArray bytes =
            Written([&](QIODevice& f) { return WriteObjectRecord(f, *o, -1, eObjectSection::PageIndicators); });
        QBuffer b;
        b.setData(bytes);
        b.open(QIODevice::ReadOnly);
        // The callback answers null whatever number it is asked for, so the record has to load
        // without help from it.
        sObjectRecordRead read = ReadObjectRecord(b, 93, eObjectSection::PageIndicators, factory, [](int32_t) { return nullptr; });
        ASSERT_TRUE(read.object) << read.error.toStdString();
        // The cast holds because the only registered class is a CKitIndicator.
        auto& back = static_cast<CKitIndicator&>(*read.object);
        EXPECT_EQ(Hex(back.ParamBytes()), Hex(o->ParamBytes()));
        EXPECT_EQ(back.GetLabel(), o->GetLabel());
        // Comparing the whole second record also covers fields that have no check of their own
        // above.
        EXPECT_EQ(Written([&](QIODevice& f) { return WriteObjectRecord(f, back, -1, eObjectSection::PageIndicators); }),
                  bytes);

        const QByteArray saved = Written([&](QIODevice& f) { return o->Save(f); });
        // Save writes as many bytes as the parameter block has, so the appearance is not part of
        // what it writes.
        EXPECT_EQ(saved.size(), qsizetype(o->ParamBytes().size()));
        QBuffer shortRecord;
        // One byte less is the smallest possible cut: a kind with a 4-byte block gets 3 bytes and
        // must return false, not load a partly filled block.
        shortRecord.setData(saved.left(saved.size() - 1));
        shortRecord.open(QIODevice::ReadOnly);
        auto loaded = k.make(host);
        EXPECT_FALSE(loaded->Load(shortRecord, 93));
    }
}

TEST_F(VolumeFamilyTest, DegenerateDataNeverBreaksAnyKind)
{
    const float inf = std::numeric_limits<float>::infinity();
    // No bars, one, two, and six bars mixing NaN, both infinities, a huge value, a negative one
    // and zero. Each set runs against every kind, 44 rounds in all.
    const std::vector<float> data[] = {{}, {5}, {5, 6}, {NAN, inf, -inf, 1e30f, -3, 0}};
    for (const Kind& k : Kinds())
        for (const auto& d : data) {
            SCOPED_TRACE(std::string(k.name) + " over " + std::to_string(d.size()) + " bars");
            // All lines get the same data, so a kind meets it on whichever lines it reads, its own
            // fixed ones included.
            std::map<int, std::vector<float>> lines;
            for (int l = 0; l < CTestBars::kLines; ++l)
                lines[l] = d;
            Lines(lines);
            auto o = k.make(host);
            Attach(*o);
            auto view = Show(*o, -10, 10);
            // Selected before painting, so that drawing runs in the selected state too.
            view->SetSelected(true);
            Painted(*o, *view);
            float lo = 1e9f, hi = -1e9f;
            int digits = 0;
            o->GetMinMax(Minute(0), Minute(10), lo, hi, digits);
            // Either the low end was left at its starting value, as may happen without usable
            // bars, or it is a finite number; NaN and the infinities fail both halves.
            EXPECT_TRUE(lo == 1e9f || std::isfinite(lo));
            // -1 lies before the first bar and 7 past the end of even the longest set; 0 and 1 are
            // past the end for the shorter ones. The results are not compared, since the calls
            // only have to return.
            for (int bar : {-1, 0, 1, 7}) {
                o->GetValueText(0, bar, 1);
                o->CheckPoint(bar, 200, 100, view.get());
            }
            o->GetCursorValueAsText(QStringLiteral("T"), Minute(1), view.get());
        }
}

} // namespace
} // namespace kh::test
