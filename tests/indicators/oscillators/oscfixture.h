#pragma once
// What the oscillator tests share: twelve bars of open, high, low and close (each kind's table
// holds values computed independently from them), blocks written as little-endian words,
// and the checks every kind passes the same way: its class record, its page and template
// records, and degenerate data.

#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "chart/model/atoms.h"
#include "chart/model/chartio.h"
#include "chart/model/kinds.h"
#include "chart/model/level.h"
#include "chart/model/objectrecord.h"
#include "kitfixture.h"

namespace kh::test {

inline const std::vector<float> kOscOpen{10, 10.5f, 11, 10.8f, 11.5f, 12, 11.6f, 11.2f, 11.9f, 12.4f, 12.1f, 12.8f};
inline const std::vector<float> kOscHigh{10.8f, 11.2f, 11.5f, 11.6f, 12.3f, 12.5f, 12.0f, 11.9f, 12.6f, 12.9f, 12.7f, 13.2f};
inline const std::vector<float> kOscLow{9.7f, 10.2f, 10.6f, 10.5f, 11.1f, 11.4f, 11.0f, 10.9f, 11.5f, 12.0f, 11.8f, 12.3f};
inline const std::vector<float> kOscClose{10.4f, 11.0f, 10.9f, 11.4f, 12.1f, 11.7f, 11.3f, 11.8f, 12.3f, 12.2f, 12.6f, 13.0f};

// One little-endian word of a block as the tables give it: an integer, a colour or an f32.
struct Word {
    uint32_t bits = 0;
    Word(int v) : bits(uint32_t(v)) {}
    Word(unsigned v) : bits(v) {}
    Word(float v) { std::memcpy(&bits, &v, 4); }
};
inline QByteArray Le(std::initializer_list<Word> words)
{
    QByteArray b;
    for (const Word& w : words)
        b.append(reinterpret_cast<const char*>(&w.bits), 4);
    return b;
}
inline QByteArray Bytes(std::span<const uint8_t> b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }
template <class Block>
std::span<const uint8_t> Span(const Block& b)
{
    return {reinterpret_cast<const uint8_t*>(&b), sizeof b};
}

struct OscFixture : KindFixture {
    void OhlcBars() { Bars(kOscOpen, kOscHigh, kOscLow, kOscClose); }

    // Attached to the bars' `line`, the block applied, calculated.
    template <class Kind, class Param>
    void Calc(Kind& kind, const Param& p, int line = CTestBars::kClose)
    {
        Attach(kind, line);
        ASSERT_TRUE(kind.ApplyParams(Span(p)));
        kind.SyncWithSource();
        kind.Calculate();
    }

    static void ExpectSeries(const CChartObject& kind, int line, const std::vector<float>& expected, float tolerance = 2e-4f)
    {
        const float* s = kind.GetSeries(line);
        ASSERT_NE(s, nullptr);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(s[i], expected[i], tolerance * std::max(1.0f, std::fabs(expected[i]))) << "line " << line << " bar " << i;
    }

    // The class record is exactly the block; a short record fails the load and leaves the
    // object's block as it was; each refused block loads with what the kind refuses mended.
    template <class Kind>
    void ExpectClassRecord(const std::vector<QByteArray>& refused, int version = 93)
    {
        Kind kind(host);
        const QByteArray saved = Written([&](QIODevice& f) { return kind.Save(f); });
        EXPECT_EQ(saved.left(kind.ParamBytes().size()), Bytes(kind.ParamBytes()));
        {
            QBuffer b;
            b.setData(saved.left(saved.size() - 1));
            b.open(QIODevice::ReadOnly);
            Kind loaded(host);
            const QByteArray before = Bytes(loaded.ParamBytes());
            EXPECT_FALSE(loaded.Load(b, version));
            EXPECT_EQ(Bytes(loaded.ParamBytes()), before);
        }
        for (const QByteArray& r : refused)
            ExpectLoadsMended<Kind>(host, r, version);
    }

    // In a page's indicator section and a template's chart section, with a level: written, read
    // back through the factory, written again byte for byte; the parameter block stands after
    // the source index and the 516-byte header.
    template <class Kind>
    void ExpectPageRecordsRoundTrip(Kind& kind, const QString& label)
    {
        kind.AddLinkedObject(std::make_shared<CLevel>(50.0, 2.0f, 0, 0x00FF00));
        CChartObjectKinds kinds;
        kinds.Add<Kind>(Kind::kTypeId);
        TestFactory factory(kinds, host);
        for (eObjectSection section : {eObjectSection::PageIndicators, eObjectSection::Chart}) {
            const QByteArray bytes = Written([&](QIODevice& f) { return WriteObjectRecord(f, kind, -1, section); });
            EXPECT_EQ(bytes.mid(4 + 516, qsizetype(kind.ParamBytes().size())), Bytes(kind.ParamBytes()));
            QBuffer b;
            b.setData(bytes);
            b.open(QIODevice::ReadOnly);
            sObjectRecordRead read = ReadObjectRecord(b, 93, section, factory, [](int32_t) { return nullptr; });
            ASSERT_TRUE(read.object) << read.error.toStdString();
            EXPECT_EQ(b.bytesAvailable(), 0);
            auto* back = static_cast<Kind*>(read.object.get());
            EXPECT_EQ(back->GetLabel(), label);
            EXPECT_EQ(back->GetLinkedObjectCount(), kind.GetLinkedObjectCount());
            EXPECT_EQ(Written([&](QIODevice& f) { return WriteObjectRecord(f, *back, -1, section); }).toHex(), bytes.toHex());
        }
    }

    // No bars, one, two, NaN and infinities: calculation, range, painting and texts stay inside
    // their buffers (ASan) and the range takes no non-finite value.
    template <class Kind>
    void ExpectDegenerateDataSafe(std::function<void(Kind&)> setup = {})
    {
        const float inf = std::numeric_limits<float>::infinity();
        const std::vector<float> closes[] = {{}, {5}, {5, 6}, {NAN}, {inf, -inf, NAN, 1, 2, 3}};
        for (const auto& c : closes) {
            SCOPED_TRACE(c.size());
            Bars(c);
            Kind kind(host);
            if (setup)
                setup(kind);
            Attach(kind);
            auto view = Show(kind, 0, 10);
            Painted(kind, *view);
            float lo = 1e9f, hi = -1e9f;
            int digits = 0;
            kind.GetMinMax(Minute(0), Minute(10), lo, hi, digits);
            EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi));
            for (int l = -1; l <= kind.GetLineCount(); ++l)
                for (int bar = -1; bar <= int(c.size()); ++bar)
                    kind.GetValueText(l, bar, 1);
            kind.GetCursorValueAsText(QStringLiteral("T"), Minute(0), view.get());
        }
    }
};

} // namespace kh::test
