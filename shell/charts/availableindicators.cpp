#include "shell/charts/availableindicators.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include <QFile>

#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/storefile.h"

namespace kh {

namespace {

struct sEntry {
    uint32_t category;
    uint32_t kind;
    const char16_t* name;
};

// The catalogue, in the order the dialog, the toolbar's sheet and the file list it.
constexpr sEntry kCatalogue[] = {
    {1, 15, u"ADMI (ADX)"},
    {1, 81, u"ATRX (ATR Trailing Stop)"},
    {1, 54, u"Automatic Trendlines"},
    {1, 16, u"Bollinger Bands"},
    {1, 18, u"Bollinger Bands Width"},
    {1, 95, u"Current Day High/Low"},
    {1, 47, u"Dynamic Range"},
    {1, 14, u"Envelope"},
    {1, 76, u"FRAMA (Fractal Adaptive MA)"},
    {1, 36, u"Hull MA"},
    {1, 77, u"KAMA (Kaufman Adaptive MA)"},
    {1, 93, u"KAMA Binary Wave"},
    {1, 38, u"Keltner Channel"},
    {1, 64, u"MKS6"},
    {1, 2, u"Moving Average"},
    {1, 8, u"Parabolic SAR"},
    {1, 94, u"Price Channel"},
    {1, 39, u"SHI Channel"},
    {1, 19, u"T3 Indicator"},
    {1, 82, u"T3X Indicator"},
    {1, 42, u"TDI (Trend Detection Index)"},
    {1, 79, u"TMA (Triangular Moving Average)"},
    {1, 34, u"Trend Signals"},
    {1, 37, u"Trend Signals Modified"},
    {1, 20, u"TSF (Time Series Forecast)"},
    {1, 96, u"VWAP (Volume Weighted Average Price)"},
    {2, 91, u"ADX Oscillator"},
    {2, 32, u"ASI (Accumulation Swing Index)"},
    {2, 7, u"CCI (Commodity Channel Index)"},
    {2, 100, u"Chaikin Oscillator"},
    {2, 53, u"Clarity"},
    {2, 92, u"Connors RSI"},
    {2, 5, u"DEMA"},
    {2, 11, u"MACD"},
    {2, 98, u"MACD Diamond"},
    {2, 12, u"Momentum"},
    {2, 9, u"Oscillator"},
    {2, 6, u"Williams %%R"},
    {2, 35, u"OsMA"},
    {2, 66, u"QStick"},
    {2, 21, u"ROC"},
    {2, 3, u"RSI (Relative Strength Index)"},
    {2, 63, u"RVI (Relative Vigor Index)"},
    {2, 55, u"SMI (Stochastic Momentum Index)"},
    {2, 41, u"STC (Schaff Trend Cycle)"},
    {2, 4, u"Stochastic (Fast/Slow)"},
    {2, 17, u"TRIX"},
    {2, 99, u"Visual MACD"},
    {2, 90, u"Vortex"},
    {2, 67, u"Woodie's CCI"},
    {4, 33, u"Aroon"},
    {4, 49, u"Aroon Oscillator"},
    {4, 13, u"ATR (Average True Range)"},
    {4, 89, u"Camarilla Equation"},
    {4, 62, u"Heiken Ashi MA"},
    {4, 30, u"Highest"},
    {4, 45, u"High/Low Fibonacci"},
    {4, 40, u"Ichimoku Kinkou Hyou"},
    {4, 31, u"Lowest"},
    {4, 78, u"Murrey Math"},
    {4, 51, u"Pivot Points"},
    {4, 65, u"Relative Index"},
    {4, 46, u"Swing Index"},
    {4, 80, u"Volatility"},
    {4, 10, u"Volume"},
    {4, 56, u"Volume Profile"},
    {4, 52, u"Tick volume"},
    {4, 50, u"ZigZag"},
    {8, 25, u"BW AO (Awesome Oscillator)"},
    {8, 26, u"BW AC (Awesome Accelerator)"},
    {8, 48, u"BW MFI"},
    {8, 29, u"BW Fractals"},
    {8, 27, u"BW Alligator"},
    {3, 57, u"DeMarker Indicator"},
    {3, 44, u"Gann HiLo Activator"},
    {3, 23, u"VK_ALL_2"},
    {3, 24, u"VK_Diff"},
    {10, 72, u"Elliott Wave Oscillator"},
    {7, 60, u"LoCount"},
    {7, 61, u"HiCount"},
    {7, 58, u"LoPeak Tracks"},
    {7, 59, u"HiPeak Tracks"},
    {5, 68, u"Candlesticks Patterns"},
    {9, 69, u"Pit Volume"},
    {9, 71, u"Pit Volume Divergence (Market Delta)"},
    {9, 70, u"Pit Tick Volume"},
    {9, 75, u"Pit Volume Share"},
    {9, 83, u"Open Interest"},
    {9, 84, u"Total Bid Volume"},
    {9, 85, u"Total Offer Volume"},
};

constexpr size_t kRecordSize = sizeof(sIndicatorUsage);
constexpr size_t kHeaderSize = 8;
// Far more records than the program ever writes; a larger file is not read.
constexpr qint64 kMaxRecords = 100000;

} // namespace

QString sIndicatorUsage::Name() const
{
    // The record is packed: the name is copied out before it is read as text.
    char16_t text[kNameChars];
    std::memcpy(text, reinterpret_cast<const char*>(this) + offsetof(sIndicatorUsage, name), sizeof text);
    size_t n = 0;
    while (n < kNameChars && text[n])
        ++n;
    return cp::Utf16Units(std::u16string_view(text, n));
}

AvailableIndicators::Load AvailableIndicators::Build(const QString& dataFolder)
{
    const QString folder = dataFolder.endsWith(QLatin1Char('/')) ? dataFolder : dataFolder + QLatin1Char('/');
    m_path = folder + QLatin1String(kFileName);
    for (const sEntry& e : kCatalogue)
        Add((e.category << 20) | e.kind, e.name);
    return LoadUsage();
}

void AvailableIndicators::Add(uint32_t id, const char16_t* format)
{
    auto entry = std::make_unique<sIndicatorUsage>();
    entry->id = id;
    // Formatting a literal without arguments: only "%%" changes.
    size_t out = 0;
    for (const char16_t* p = format; *p && out + 1 < sIndicatorUsage::kNameChars; ++p) {
        if (p[0] == u'%' && p[1] == u'%')
            ++p;
        entry->name[out++] = *p;
    }
    m_entries.push_back(std::move(entry));
}

const sIndicatorUsage* AvailableIndicators::FindById(uint32_t kind) const
{
    kind &= 0xFFFFF;
    for (const auto& e : m_entries)
        if (e->Kind() == kind)
            return e.get();
    return nullptr;
}

void AvailableIndicators::CountUse(uint32_t kind) { CountUse(kind, FileTimeNow()); }

void AvailableIndicators::CountUse(uint32_t kind, FILETIME when)
{
    auto* e = const_cast<sIndicatorUsage*>(FindById(kind));
    if (!e)
        return;
    // A count read from a file may already stand at the top of the range.
    if (e->uses < std::numeric_limits<int32_t>::max())
        ++e->uses;
    e->lastUse = when;
}

void AvailableIndicators::PlaceInTop(const sIndicatorUsage& record)
{
    for (int j = 0; j < kTopCount; ++j) {
        if (m_top[size_t(j)].uses < record.uses) {
            std::move_backward(m_top.begin() + j, m_top.end() - 1, m_top.end());
            m_top[size_t(j)] = record;
            // The name comes from the file: it ends inside its field whatever the file held.
            m_top[size_t(j)].name[sIndicatorUsage::kNameChars - 1] = 0;
            return;
        }
    }
}

AvailableIndicators::Load AvailableIndicators::LoadUsage()
{
    QByteArray bytes;
    switch (ReadStoreFile(m_path, qint64(kHeaderSize) + kMaxRecords * qint64(kRecordSize), bytes)) {
    case StoreFileOpen::Missing:
        return Load::Missing;
    case StoreFileOpen::Refused:
        return Load::Damaged;
    case StoreFileOpen::Opened:
        break;
    }
    RecordReader r(bytes);
    r.U32();  // the format word is not looked at
    const uint32_t count = r.U32();
    if (!r.Ok())
        return Load::Damaged;
    // A count that disagrees with the size marks the file damaged, but the whole records read
    // before the disagreement still count.
    const uint64_t whole = r.Remaining() / kRecordSize;
    const bool agrees = uint64_t(count) * kRecordSize == r.Remaining();
    for (uint64_t i = 0; i < std::min<uint64_t>(count, whole); ++i) {
        sIndicatorUsage record;
        r.Raw(record);
        auto* entry = const_cast<sIndicatorUsage*>(FindById(record.Kind()));
        if (!entry)
            continue;
        entry->uses = record.uses;
        entry->lastUse = record.lastUse;
        if (record.uses > 0)
            PlaceInTop(record);
    }
    return agrees ? Load::Read : Load::Damaged;
}

bool AvailableIndicators::SaveUsage() const
{
    RecordWriter w;
    w.U32(1).U32(uint32_t(m_entries.size()));
    for (const auto& e : m_entries)
        w.Raw(*e);
    return WriteFileAtomically(m_path, w.ToByteArray());
}

} // namespace kh
