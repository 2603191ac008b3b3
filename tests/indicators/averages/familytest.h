#pragma once
// What the averages family's tests share: one small series of bars (values computed from it
// independently sit in each kind's test), the kind calculated with a block, its page and
// template records read back through the factory, and the degenerate inputs every kind meets.

#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "chart/model/chartio.h"
#include "chart/model/kinds.h"
#include "chart/model/level.h"
#include "chart/model/objectrecord.h"
#include "indicators/kit/kitindicator.h"
#include "kitfixture.h"

namespace kh::test::averages {

// Twelve bars; the tests' expected values were computed from these with a short Python script
// (f64, the formulas as the kinds state them), so they agree to single-precision rounding.
inline const std::vector<float> kClose = {10, 11, 10.5f, 12, 13, 12.5f, 14, 13, 15, 16, 15.5f, 17};
inline const std::vector<float> kHigh = {10.5f, 11.6f, 11.2f, 12.4f, 13.5f, 13.1f, 14.3f, 13.9f, 15.2f, 16.4f, 16.1f, 17.3f};
inline const std::vector<float> kLow = {9.6f, 10.4f, 10.1f, 11.2f, 12.6f, 12.0f, 13.4f, 12.7f, 14.1f, 15.5f, 15.0f, 16.2f};

template <class T>
std::span<const uint8_t> Block(const T& t)
{
    return {reinterpret_cast<const uint8_t*>(&t), sizeof t};
}

// A row of a one-length kind's value table: line 0 over these closes with this length.
struct sLengthCase {
    const char* what;
    int32_t length;
    std::vector<float> closes;
    std::vector<float> expected;
};

struct FamilyTest : ::testing::Test, KindFixture {
    // The twelve bars with their own highs and lows.
    void Series() { Bars(kClose, kHigh, kLow, kClose); }

    // `kind` attached to the close (or `line`), given `param`, and calculated.
    template <class Kind, class Param>
    void Run(Kind& kind, const Param& param, int line = CTestBars::kClose)
    {
        Attach(kind, line);
        ASSERT_TRUE(kind.ApplyParams(Block(param)));
        kind.SyncWithSource();
        kind.Calculate();
    }

    static void ExpectLine(const CChartObject& kind, int line, const std::vector<float>& expected, float tolerance = 1e-4f)
    {
        const float* s = kind.GetSeries(line);
        ASSERT_NE(s, nullptr);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(s[i], expected[i], tolerance) << "line " << line << " bar " << i;
    }

    // The class record is exactly the parameter block; a record one byte short fails the load
    // and leaves the block as it was.
    template <class Kind>
    void ExpectExactRecord()
    {
        Kind kind(host);
        const QByteArray saved = Written([&](QIODevice& f) { return kind.Save(f); });
        EXPECT_EQ(saved.toHex(), Hex(kind.ParamBytes()));
        ExpectLoadFails<Kind>(saved.left(saved.size() - 1));
    }

    // A record the kind refuses (its loops or buffers would go past reason) loads with the
    // refused values mended.
    template <class Kind, class Param>
    void ExpectRefused(const Param& p)
    {
        ExpectLoadsMended<Kind>(host, QByteArray(reinterpret_cast<const char*>(&p), sizeof p));
    }

    template <class Kind>
    void ExpectLoadFails(const QByteArray& record)
    {
        QBuffer b;
        b.setData(record);
        b.open(QIODevice::ReadOnly);
        Kind loaded(host);
        const QByteArray before = Hex(loaded.ParamBytes());
        EXPECT_FALSE(loaded.Load(b, 93));
        EXPECT_EQ(Hex(loaded.ParamBytes()), before);
    }

    // One row of a value table: line 0 of the kind over these closes with this block.
    template <class Kind, class Param>
    void ExpectValues(const char* what, const std::vector<float>& closes, const Param& p,
                      const std::vector<float>& expected, float tolerance = 1e-4f)
    {
        SCOPED_TRACE(what);
        Bars(closes);
        Kind k(host);
        Run(k, p);
        ExpectLine(k, 0, expected, tolerance);
    }

    // The object record in a page's indicator section and in a template's chart section, with
    // a level, written and read back through the factory: the same bytes and the same label.
    template <class Kind, class Param>
    void ExpectRecordsRoundTrip(const Param& p)
    {
        Kind kind(host);
        ASSERT_TRUE(kind.ApplyParams(Block(p)));
        kind.SetDigits(4);
        kind.AddLinkedObject(std::make_shared<CLevel>(50.0, 2.0f, 0, 0x00FF00));
        CChartObjectKinds kinds;
        kinds.Add<Kind>(Kind::kTypeId);
        TestFactory factory(kinds, host);
        for (eObjectSection section : {eObjectSection::PageIndicators, eObjectSection::Chart}) {
            const QByteArray bytes = Written([&](QIODevice& f) { return WriteObjectRecord(f, kind, -1, section); });
            QBuffer b;
            b.setData(bytes);
            b.open(QIODevice::ReadOnly);
            sObjectRecordRead read = ReadObjectRecord(b, 93, section, factory, [](int32_t) { return nullptr; });
            ASSERT_TRUE(read.object) << read.error.toStdString();
            auto* back = static_cast<Kind*>(read.object.get());
            EXPECT_EQ(Hex(back->ParamBytes()), Hex(Block(p)));
            EXPECT_EQ(back->GetLabel(), kind.GetLabel());
            EXPECT_EQ(back->GetLinkedObjectCount(), kind.GetLinkedObjectCount());
            EXPECT_EQ(b.bytesAvailable(), 0);
            EXPECT_EQ(Written([&](QIODevice& f) { return WriteObjectRecord(f, *back, -1, section); }).toHex(), bytes.toHex());
        }
    }

    // Stored defaults of the kind's exact sizes replace the built-in blocks; one byte longer is
    // ignored.
    template <class Kind, class Param, class Appearance>
    void ExpectStoredDefaults(const QString& stem, const Param& p, const Appearance& a)
    {
        host.defaults.clear();
        StoreDefault(stem + QLatin1String("Param"), &p, sizeof p);
        StoreDefault(stem + QLatin1String("Appearance"), &a, sizeof a);
        {
            Kind kind(host);
            EXPECT_EQ(Hex(kind.ParamBytes()), Hex(Block(p)));
            EXPECT_EQ(Hex(kind.AppearanceBytes()), Hex(Block(a)));
        }
        host.defaults.clear();
        const QByteArray longer = QByteArray(reinterpret_cast<const char*>(&p), sizeof p) + QByteArray(1, 0);
        StoreDefault(stem + QLatin1String("Param"), longer.constData(), size_t(longer.size()));
        Kind kind(host);
        EXPECT_NE(Hex(kind.ParamBytes()), Hex(Block(p)));
        host.defaults.clear();
    }

    // No bars, one, two, and non-finite inputs: calculation, range, texts and painting stay
    // inside the outputs (ASan watches) and the range never takes a non-finite value.
    template <class Kind, class Param>
    void ExpectDegenerateDataSafe(const Param& p)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const std::vector<float> closes[] = {{}, {5}, {5, 6}, {NAN}, {inf, -inf, NAN, 1, 2, 3, 4, 5, 6}};
        for (const auto& c : closes) {
            SCOPED_TRACE(c.size());
            Bars(c, c, c, c);
            Kind kind(host);
            Attach(kind);
            ASSERT_TRUE(kind.ApplyParams(Block(p)));
            kind.SyncWithSource();
            kind.Calculate();
            auto view = Show(kind, 0, 10);
            Painted(kind, *view);
            float lo = 1e9f, hi = -1e9f;
            int digits = 0;
            kind.GetMinMax(Minute(0), Minute(20), lo, hi, digits);
            EXPECT_TRUE(lo == 1e9f || std::isfinite(lo));
            EXPECT_TRUE(hi == -1e9f || std::isfinite(hi));
            for (int line = 0; line < kind.OutputCount(); ++line)
                kind.GetValueText(line, int(c.size()) - 1, 1);
            kind.GetCursorValueAsText(QStringLiteral("T"), Minute(0), view.get());
            kind.CheckPoint(0, 10, 10, view.get());
        }
    }

    // The pixel of `line` at bar 4 of a flat series of ten bars at `value`, drawn in a pane
    // showing low..high.
    static COLORREF PixelOfLine(const QImage& img, CChartObjectView& view, float value)
    {
        return PixelAt(img, int(view.TimeToX(Minute(4), 1)) + 3, view.PriceToY(value));
    }
};

} // namespace kh::test::averages
