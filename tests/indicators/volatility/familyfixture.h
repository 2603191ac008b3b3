#pragma once
// The volatility family's tests: ten bars with open, high, low, close and volume whose values
// the reference tables below were computed on, and the checks every kind of the family runs the
// same way (blocks applied, lines read, records written and read back, degenerate bars).

#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "chart/model/chartio.h"
#include "chart/model/kinds.h"
#include "chart/model/level.h"
#include "chart/model/objectrecord.h"
#include "indicators/kit/kitindicator.h"
#include "kitfixture.h"

namespace kh::test {

// The sample bars. The reference values of each kind's table were computed once from these with
// a short Python script (double precision) following the kind's formula as written; the tables
// compare to single-precision rounding.
inline const std::vector<float> kOpen = {10, 11, 12, 11.5f, 13, 12, 14, 13.5f, 15, 14};
inline const std::vector<float> kHigh = {11, 12.5f, 13, 12.5f, 14, 13.5f, 15, 14.5f, 16, 15};
inline const std::vector<float> kLow = {9.5f, 10.5f, 11, 11, 12, 11.5f, 13, 13, 14, 13};
inline const std::vector<float> kClose = {10.5f, 12, 12.5f, 11.8f, 13.5f, 12.2f, 14.8f, 13.6f, 15.5f, 13.4f};
inline const std::vector<float> kVolume = {100, 150, 120, 3, 200, 180, 90, 250, 4, 160};

template <class T>
std::span<const uint8_t> BlockBytes(const T& block)
{
    return {reinterpret_cast<const uint8_t*>(&block), sizeof block};
}

struct FamilyTest : ::testing::Test, KindFixture {
    void Sample(float barWidth = 20) { Bars(kOpen, kHigh, kLow, kClose, kVolume, barWidth); }

    // Attached to the sample (its close as the source line), with `p` applied and calculated.
    template <class K, class P>
    void Calculated(K& kind, const P& p)
    {
        Attach(kind);
        ASSERT_TRUE(kind.ApplyParams(BlockBytes(p)));
        kind.SyncWithSource();
        kind.Calculate();
    }

    static std::vector<float> Line(const CChartObject& o, int line, size_t n)
    {
        const float* s = o.GetSeries(line);
        return std::vector<float>(s, s + n);
    }

    static void ExpectLine(const CChartObject& o, int line, const std::vector<float>& expected)
    {
        const std::vector<float> got = Line(o, line, expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 2e-5f * std::max(1.0f, std::fabs(expected[i]))) << "line " << line << " bar " << i;
    }

    // The object's record in a page's indicator section, with a level, read back through the
    // factory and written again: the same bytes, the same block, nothing left over; the loaded
    // object's label is the object's unless the kind labels loaded objects otherwise.
    template <class K>
    void ExpectRecordRoundTrip(K& kind, QString loadedLabel = {})
    {
        if (loadedLabel.isNull())
            loadedLabel = kind.GetLabel();
        kind.AddLinkedObject(std::make_shared<CLevel>(25.0, 2.0f, 0, 0x00FF00));
        CChartObjectKinds kinds;
        kinds.Add<K>(K::kTypeId);
        TestFactory factory(kinds, host);
        for (eObjectSection section : {eObjectSection::PageIndicators, eObjectSection::Chart}) {
            const QByteArray bytes = Written([&](QIODevice& f) { return WriteObjectRecord(f, kind, -1, section); });
            const QByteArray block(reinterpret_cast<const char*>(kind.ParamBytes().data()), qsizetype(kind.ParamBytes().size()));
            // Source index and the 516-byte header, then exactly the parameter block.
            EXPECT_EQ(bytes.mid(4 + 516, block.size()).toHex(), block.toHex());
            QBuffer b;
            b.setData(bytes);
            b.open(QIODevice::ReadOnly);
            sObjectRecordRead read = ReadObjectRecord(b, 93, section, factory, [](int32_t) { return nullptr; });
            ASSERT_TRUE(read.object) << read.error.toStdString();
            auto* back = static_cast<K*>(read.object.get());
            EXPECT_EQ(Hex(back->ParamBytes()), Hex(kind.ParamBytes()));
            EXPECT_EQ(back->GetLabel(), loadedLabel);
            EXPECT_EQ(b.bytesAvailable(), 0);
            EXPECT_EQ(Written([&](QIODevice& f) { return WriteObjectRecord(f, *back, -1, section); }).toHex(), bytes.toHex());
        }
    }

    // A record one byte short fails the load and changes nothing; each unsafe block loads with
    // what the kind refuses mended.
    template <class K>
    void ExpectRecordsRefused(const std::vector<QByteArray>& unsafe)
    {
        K kind(host);
        const QByteArray saved = Written([&](QIODevice& f) { return kind.Save(f); });
        EXPECT_EQ(saved.size(), qsizetype(kind.ParamBytes().size()));
        {
            QBuffer b;
            b.setData(saved.left(saved.size() - 1));
            b.open(QIODevice::ReadOnly);
            K loaded(host);
            const QString label = loaded.GetLabel();
            EXPECT_FALSE(loaded.Load(b, 93));
            EXPECT_EQ(Hex(loaded.ParamBytes()), Hex(K(host).ParamBytes()));
            EXPECT_EQ(loaded.GetLabel(), label);
        }
        for (const QByteArray& r : unsafe)
            ExpectLoadsMended<K>(host, r);
    }

    // Each block names series the source does not have (an index past its lines): the first
    // calculation writes nothing and the outputs keep their zeros.
    template <class K, class P>
    void ExpectMissingInputsLeaveOutputs(std::initializer_list<P> blocks)
    {
        for (const P& p : blocks) {
            Sample();
            K kind(host);
            kind.SetSource(&series, CTestBars::kClose);
            ASSERT_TRUE(kind.ApplyParams(BlockBytes(p)));
            kind.SyncWithSource();
            kind.Calculate();
            for (int l = 0; l < kind.GetLineCount(); ++l)
                ExpectLine(kind, l, std::vector<float>(10, 0));
        }
    }

    // Everything the chart asks of a calculated kind: painting, the range (no value that is not
    // finite widens it), the value texts of every line, the cursor text and the hit test at every
    // bar the source has, and one past.
    template <class K>
    void ExpectReadsStayInside(K& kind, CChartObjectView& view, int bars)
    {
        Painted(kind, view);
        float lo = 1e9f, hi = -1e9f;
        int digits = 0;
        kind.GetMinMax(Minute(0), Minute(bars), lo, hi, digits);
        EXPECT_TRUE(lo == 1e9f || std::isfinite(lo));
        EXPECT_TRUE(hi == -1e9f || std::isfinite(hi));
        for (int bar = -1; bar <= bars; ++bar) {
            for (int l = 0; l < kind.GetLineCount(); ++l)
                kind.GetValueText(l, bar, 1);
            kind.GetCursorValueAsText(QStringLiteral("T"), Minute(bar), &view);
            kind.CheckPoint(bar, int(view.TimeToX(Minute(bar), 1)), 100, &view);
        }
    }

    // Thirty bars that wiggle upwards (swings of five bars), their highs and lows half a point
    // off the close; `odd` puts its value into bar 20 (every line).
    void Wiggle(std::optional<float> odd = std::nullopt, int count = 30)
    {
        std::vector<float> c, h, l;
        for (int i = 0; i < count; ++i) {
            const float v = i == 20 && odd ? *odd : 10.0f + float(i % 5) + 0.1f * float(i);
            c.push_back(v);
            h.push_back(i == 20 && odd ? v : v + 0.5f);
            l.push_back(i == 20 && odd ? v : v - 0.5f);
        }
        Bars(c, h, l, c, std::vector<float>(size_t(count), 100.0f));
    }

    // Sources a chart meets: a flat range, a bar that is no number, one far outlier, and a source
    // that gained bars since the kind's last calculation (painted and read before the next):
    // everything the chart asks stays inside the outputs (the sanitizer build checks it).
    template <class K, class P>
    void ExpectHostileSourcesHarmless(const P& param)
    {
        struct Case {
            const char* what;
            std::optional<float> odd;
            bool flat;
        };
        const Case cases[] = {
            {"wiggling", std::nullopt, false},
            {"flat", std::nullopt, true},
            {"a NaN bar", std::numeric_limits<float>::quiet_NaN(), false},
            {"an outlier", 1e30f, false},
            {"an infinite bar", std::numeric_limits<float>::infinity(), false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (c.flat)
                Bars(std::vector<float>(30, 5.0f));
            else
                Wiggle(c.odd);
            K kind(host);
            Calculated(kind, param);
            auto view = Show(kind, 0, 40);
            ExpectReadsStayInside(kind, *view, 30);
            // The source gains thirty bars; the kind is asked before it is calculated again.
            Wiggle(std::nullopt, 60);
            ExpectReadsStayInside(kind, *view, 60);
        }
    }

    // No bars, one, two, and values that are not finite: the calculation, the range, the
    // painting and the texts stay inside the outputs (the sanitizer build checks it) and no
    // infinity or NaN widens the scale.
    template <class K>
    void ExpectDegenerateBarsHarmless(int line = CTestBars::kClose)
    {
        const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
        struct Case {
            const char* what;
            std::vector<float> o, h, l, c, v;
        };
        const Case cases[] = {
            {"no bars", {}, {}, {}, {}, {}},
            {"one bar", {1}, {2}, {0.5f}, {1.5f}, {10}},
            {"two bars", {1, 2}, {2, 3}, {0.5f, 1}, {1.5f, 2.5f}, {10, 20}},
            {"not finite", {1, nan, 3, inf}, {inf, nan, 3, 4}, {-inf, nan, 2, 1}, {nan, 2, inf, -inf}, {nan, inf, 5, 0}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Bars(c.o, c.h, c.l, c.c, c.v);
            K kind(host);
            Attach(kind, line);
            auto view = Show(kind, 0, 10);
            Painted(kind, *view);
            float lo = 1e9f, hi = -1e9f;
            int digits = 0;
            kind.GetMinMax(Minute(0), Minute(10), lo, hi, digits);
            EXPECT_TRUE(lo == 1e9f || std::isfinite(lo));
            EXPECT_TRUE(hi == -1e9f || std::isfinite(hi));
            for (int l = 0; l < kind.GetLineCount(); ++l)
                for (int bar = -1; bar <= int(c.c.size()); ++bar)
                    kind.GetValueText(l, bar, 1);
            kind.GetCursorValueAsText(QStringLiteral("T"), Minute(0), view.get());
            kind.CheckPoint(0, 10, 10, view.get());
        }
    }
};

} // namespace kh::test
