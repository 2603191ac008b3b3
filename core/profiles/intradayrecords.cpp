/*
 * Converts day profiles and footprint bars between their byte layouts, in files and in server
 * messages, and the structures the program works on. The parsers read fields in a fixed order,
 * compare each announced count with the bytes left before making room for it, and then check that
 * the levels fit the range they claim. A refusal returns no value and puts its reason in the
 * optional error text. The writers use the same field order, so a field added on one side must be
 * added on the other. The small helpers for steps, levels and sums set the numeric rules the bars
 * are built by.
 */
#include "core/profiles/intradayrecords.h"

#include <bit>
#include <cmath>
#include <limits>

#include "platform/record.h"
#include "platform/storefile.h"

namespace kh {

namespace {

// Returns false so that a check can report and leave in one statement; a null error drops the
// text.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

std::nullopt_t Refuse(QString* error, const QString& text)
{
    Fail(error, text);
    return std::nullopt;
}

// The levels match the range they claim, and the ranking names every level once.
bool CheckProfileShape(const sDayProfileData& p, QString* error)
{
    // Without levels the range is not looked at, and only an empty ranking is accepted.
    if (p.levels.empty())
        return p.ranking.empty() || Fail(error, QStringLiteral("a ranking without levels"));
    // A range of 100..102 needs 3 levels. The 64-bit difference keeps extreme bounds from wrapping
    // into a count that happens to match.
    if (int64_t(p.highest) - p.lowest + 1 != int64_t(p.levels.size()))
        return Fail(error, QStringLiteral("%1 levels for the range %2..%3").arg(p.levels.size()).arg(p.lowest).arg(p.highest));
    if (p.ranking.size() != p.levels.size())
        return Fail(error, QStringLiteral("%1 ranking entries for %2 levels").arg(p.ranking.size()).arg(p.levels.size()));
    // Equal sizes, positions in range and no repeats together make the ranking a permutation. For
    // 3 levels {2, 0, 1} passes, and {2, 2, 0} is refused at the second 2.
    std::vector<bool> seen(p.levels.size());
    for (const int32_t pos : p.ranking) {
        if (pos < 0 || size_t(pos) >= seen.size() || seen[size_t(pos)])
            return Fail(error, QStringLiteral("ranking entry %1 is not a level of its own").arg(pos));
        seen[size_t(pos)] = true;
    }
    return true;
}

bool ReadLevels(RecordReader& r, uint32_t count, std::vector<sPriceLevelVolume>& out)
{
    // Makes room for the whole count at once, so callers compare it with the bytes left first.
    out.resize(count);
    for (sPriceLevelVolume& l : out) {
        l.up = r.I32();
        l.down = r.I32();
    }
    return r.Ok();
}

// The fields of the profile after the name and step of message 84, or after the version of
// a file: they are the same from the total volume to the time.
void ReadProfileHead(RecordReader& r, sDayProfileData& p)
{
    // DayProfileFileBytes writes these fields in the same order. Nothing is checked here: the
    // caller tests the reader or the payload size.
    p.totalVolume = r.F32();
    p.lowest = r.I32();
    p.highest = r.I32();
    p.kept1 = r.U32();
    p.kept2 = r.U32();
    p.open = r.F32();
    p.last = r.F32();
    p.low = r.F32();
    p.high = r.F32();
    p.largest = r.F32();
    p.kept3 = r.U32();
    p.time = r.U64();
}

bool ReadBarRecord(RecordReader& r, sDHistoryBar& b, QString* error)
{
    b.lowest = r.I32();
    b.highest = r.I32();
    b.largest = r.I32();
    b.reserved = r.U32();
    b.open = r.F32();
    b.close = r.F32();
    b.low = r.F32();
    b.high = r.F32();
    b.volume = r.F32();
    b.delta = r.F32();
    b.time = r.U64();
    // The fields up to and including this count take 52 bytes. The count is used only after the
    // reader is known to have had them all.
    const uint32_t k = r.U32();
    if (!r.Ok())
        return Fail(error, QStringLiteral("a bar record is cut short"));
    // Later code finds a level at index level - lowest, so the count has to match the range
    // exactly. A bar with no levels passes only when highest is one below lowest.
    if (int64_t(b.highest) - b.lowest + 1 != int64_t(k) || k > kMaxProfileLevels)
        return Fail(error, QStringLiteral("a bar of %1 levels for the range %2..%3").arg(k).arg(b.lowest).arg(b.highest));
    if (!r.Has(size_t(k) * sizeof(sPriceLevelVolume)))
        return Fail(error, QStringLiteral("a bar's levels are cut short"));
    return ReadLevels(r, k, b.levels);
}

bool ReadBars(RecordReader& r, uint32_t n, std::vector<sDHistoryBar>& bars, QString* error)
{
    // Every record takes its head at least: a count the bytes cannot hold is refused before
    // anything is made for it.
    if (uint64_t(n) * kBarRecordHeadSize > r.Remaining())
        return Fail(error, QStringLiteral("%1 bars announced, the bytes hold fewer").arg(n));
    // A record that fails later leaves this list partly filled; the callers then drop it whole.
    bars.resize(n);
    for (sDHistoryBar& b : bars)
        if (!ReadBarRecord(r, b, error))
            return false;
    return true;
}

// Little-endian fields appended in order (the host is little-endian, as record.h checks).
template <class... T>
void Put(QByteArray& out, T... values)
{
    (out.append(reinterpret_cast<const char*>(&values), qsizetype(sizeof values)), ...);
}

} // namespace

bool IsUsableStep(float step)
{
    return std::isfinite(step) && step > 0;
}

std::optional<int32_t> LevelOf(float price, float step)
{
    if (!IsUsableStep(step))
        return std::nullopt;
    // The 0.001 makes up for float rounding: price 0.7 at step 0.1 divides to about 6.9999998 and
    // would land on level 6 instead of 7. Rounding down also holds below zero, where -0.25 gives
    // -3, so levels stay one step wide across zero.
    const double n = std::floor(double(price) / double(step) + 0.001);
    // The range is tested before the cast because converting a double that does not fit an int32_t
    // is undefined.
    if (!(n >= double(std::numeric_limits<int32_t>::min()) && n <= double(std::numeric_limits<int32_t>::max())))
        return std::nullopt;  // NaN included
    return int32_t(n);
}

QString StepPattern(float step)
{
    // The bits, padded to 8 hex digits, name a step exactly and without a decimal point: 0.25
    // gives 3E800000.
    return QStringLiteral("%1").arg(std::bit_cast<uint32_t>(step), 8, 16, QLatin1Char('0')).toUpper();
}

int32_t SaturatingAdd(int32_t a, int32_t b)
{
    // Added in 64 bits, where two int32 values cannot overflow: 2147483000 + 1000 stops at
    // 2147483647 instead of turning negative.
    const int64_t s = int64_t(a) + b;
    if (s > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (s < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(s);
}

// ---------------------------------------------------------------- day profiles

std::optional<sDayProfileData> ParseDayProfileFile(std::span<const uint8_t> bytes, QString* error)
{
    RecordReader r(bytes);
    sDayProfileData p;
    r.U32();  // version: 1, not checked
    ReadProfileHead(r, p);
    const uint32_t n = r.U32();
    if (!r.Ok())
        return Refuse(error, QStringLiteral("the header is cut short"));
    // Refused before the levels are made, so a wrong count cannot cause a huge allocation.
    if (n > kMaxProfileLevels || !r.Has(size_t(n) * sizeof(sPriceLevelVolume)))
        return Refuse(error, QStringLiteral("%1 levels announced, the file holds fewer").arg(n));
    ReadLevels(r, n, p.levels);
    const uint32_t m = r.U32();
    // The ranking has a count of its own in the file, which must repeat the level count.
    if (!r.Ok() || m != n || !r.Has(size_t(m) * 4))
        return Refuse(error, QStringLiteral("the ranking does not follow its %1 levels").arg(n));
    p.ranking.resize(m);
    for (int32_t& e : p.ranking)
        e = r.I32();
    if (!CheckProfileShape(p, error))
        return std::nullopt;
    return p;
}

QByteArray DayProfileFileBytes(const sDayProfileData& p)
{
    QByteArray out;
    // The fixed fields and the two counts take 64 bytes, and each level adds 8 for its volumes and
    // 4 for its ranking entry, so 3 levels make 100 bytes.
    out.reserve(qsizetype(64 + 12 * p.levels.size()));
    Put(out, uint32_t(1));
    Put(out, p.totalVolume, p.lowest, p.highest, p.kept1, p.kept2);
    Put(out, p.open, p.last, p.low, p.high, p.largest, p.kept3, p.time);
    // Put writes a value at its own size, so the cast is what keeps this field at the 4 bytes the
    // parser reads.
    Put(out, uint32_t(p.levels.size()));
    for (const sPriceLevelVolume& l : p.levels)
        Put(out, l.up, l.down);
    Put(out, uint32_t(p.ranking.size()));
    for (const int32_t e : p.ranking)
        Put(out, e);
    return out;
}

std::optional<sDayProfileData> ParseDayProfileMessage(std::span<const uint8_t> payload, QString* error)
{
    // Tested before the subspan below, which is undefined past the end of the payload.
    if (payload.size() < kDayProfileHeaderSize)
        return Refuse(error, QStringLiteral("a day profile of %1 bytes").arg(payload.size()));
    RecordReader r(payload.subspan(44));  // after the name, the step and 8 bytes not used
    sDayProfileData p;
    ReadProfileHead(r, p);
    const uint32_t count = r.U32();
    if (count > kMaxProfileLevels || !r.Has(size_t(count) * 12))
        return Refuse(error, QStringLiteral("%1 levels announced, the message holds fewer").arg(count));
    p.levels.resize(count);
    p.ranking.resize(count);
    // The message interleaves each level with its ranking entry, 12 bytes a time, while the file
    // keeps two separate lists; both end up in the same structure.
    for (uint32_t i = 0; i < count; ++i) {
        p.levels[i].up = r.I32();
        p.levels[i].down = r.I32();
        p.ranking[i] = r.I32();
    }
    if (!CheckProfileShape(p, error))
        return std::nullopt;
    return p;
}

// ---------------------------------------------------------------- footprint bars

void AppendBarRecord(QByteArray& out, const sDHistoryBar& b)
{
    // The order mirrors ReadBarRecord, with close before low and high. A bar of 3 levels takes 52
    // + 3 * 8 = 76 bytes, and BarRecordSize has to agree with this length because CDHistory trims
    // its bars by it.
    Put(out, b.lowest, b.highest, b.largest, b.reserved);
    Put(out, b.open, b.close, b.low, b.high, b.volume, b.delta);
    Put(out, b.time, uint32_t(b.levels.size()));
    for (const sPriceLevelVolume& l : b.levels)
        Put(out, l.up, l.down);
}

std::optional<sDHistoryFileData> ParseDHistoryFile(std::span<const uint8_t> bytes, QString* error)
{
    RecordReader r(bytes);
    sDHistoryFileData d;
    r.U32();  // version: 1, not checked
    d.lastPrice = r.F32();
    const uint32_t n = r.U32();
    if (!r.Ok())
        return Refuse(error, QStringLiteral("the header is cut short"));
    // A count of 0 is valid and gives a history without bars.
    if (!ReadBars(r, n, d.bars, error))
        return std::nullopt;
    return d;
}

QByteArray DHistoryFileBytes(float lastPrice, const std::vector<sDHistoryBar>& bars)
{
    QByteArray out;
    // No size limit is applied here; CDHistory has already trimmed its bars when it published
    // them.
    Put(out, uint32_t(1), lastPrice, uint32_t(bars.size()));
    for (const sDHistoryBar& b : bars)
        AppendBarRecord(out, b);
    return out;
}

std::optional<std::vector<sDHistoryBar>> ParseRecorderBars(std::span<const uint8_t> payload, QString* error)
{
    if (payload.size() < kRecorderHeaderSize)
        return Refuse(error, QStringLiteral("footprint bars of %1 bytes").arg(payload.size()));
    RecordReader r(payload.subspan(68));
    const uint32_t n = r.U32();
    std::vector<sDHistoryBar> bars;
    // The records have the same layout as in the file, so both sources pass the same checks.
    if (!ReadBars(r, n, bars, error))
        return std::nullopt;
    return bars;
}

std::optional<QByteArray> ReadIntradayFile(const QString& path, bool* damaged, QString* error)
{
    *damaged = false;
    QByteArray bytes;
    QString why;
    // A missing file and a refused one both return no value; the damaged flag tells them apart,
    // and only a refusal sets the error text. An opened file is returned as it is, and its content
    // is left to the parsers.
    switch (ReadStoreFile(path, kMaxIntradayFileSize, bytes, &why)) {
    case StoreFileOpen::Missing:
        return std::nullopt;
    case StoreFileOpen::Refused:
        *damaged = true;
        Fail(error, why);
        return std::nullopt;
    case StoreFileOpen::Opened:
        break;
    }
    return bytes;
}

} // namespace kh
