#pragma once
// The records of the footprint material: price levels, day profiles and footprint bars, as the
// ".DPD" and ".DHD" files and messages 84 and 85 carry them. The parsers work on bytes alone
// (a fuzz target needs nothing else), check every count, level range and length before use,
// and never read past the end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/filetime.h"

namespace kh {

// One price level: volume of ticks with side flag 1 (up) and 0 (down).
struct sPriceLevelVolume {
    int32_t up = 0;
    int32_t down = 0;
    int64_t Volume() const { return int64_t(up) + down; }
    bool operator==(const sPriceLevelVolume&) const = default;
};
static_assert(sizeof(sPriceLevelVolume) == 8);

// The widest span of levels a profile or a footprint bar may have. A tick that would widen one
// further is not counted (a bad price or a wrong decimal would otherwise make millions of
// levels); a file or message with more is damaged.
inline constexpr int64_t kMaxProfileLevels = 20000;
// Intraday files larger than this are not read.
inline constexpr qint64 kMaxIntradayFileSize = 256ll << 20;

// A price step levels can be numbered with: finite and above 0.
bool IsUsableStep(float step);
// The level of a price, floor(price / step + 0.001) in double precision; none when the step or
// the price gives no 32-bit level.
std::optional<int32_t> LevelOf(float price, float step);
// The step's IEEE-754 single bits as eight upper-case hexadecimal digits (0.25: "3E800000").
QString StepPattern(float step);
// a + b, held at the 32-bit limits.
int32_t SaturatingAdd(int32_t a, int32_t b);

// A day profile as files and message 84 carry it.
struct sDayProfileData {
    float totalVolume = 0;
    int32_t lowest = 0;
    int32_t highest = 0;
    uint32_t kept1 = 0, kept2 = 0;  // received with the server's profile, kept, not read
    float open = 0, last = 0, low = 0, high = 0;
    float largest = 0;
    uint32_t kept3 = 0;
    FILETIME time = 0;
    std::vector<sPriceLevelVolume> levels;  // lowest .. highest
    std::vector<int32_t> ranking;           // positions into levels, largest volume first
};

// One footprint bar: volume per price level, split up and down.
struct sDHistoryBar {
    int32_t lowest = 0;
    int32_t highest = 0;
    int32_t largest = 0;   // largest level volume
    uint32_t reserved = 0; // carried from the server and the file
    float open = 0, close = 0, low = 0, high = 0;
    float volume = 0, delta = 0;  // written by the footprint series; carried
    std::vector<sPriceLevelVolume> levels;  // position k is level lowest + k
    FILETIME time = 0;     // the bar's first tick (UTC)
    bool operator==(const sDHistoryBar&) const = default;
};

struct sDHistoryFileData {
    float lastPrice = 0;
    std::vector<sDHistoryBar> bars;
};

// Size of the part of message 85 before its bars, and of a bar record without its levels.
inline constexpr size_t kRecorderHeaderSize = 72;
inline constexpr size_t kBarRecordHeadSize = 52;
// Size of a ".DHD" file before its bars, and of a bar's record in it.
inline constexpr size_t kDHistoryHeaderSize = 12;
inline size_t BarRecordSize(const sDHistoryBar& b) { return kBarRecordHeadSize + b.levels.size() * sizeof(sPriceLevelVolume); }
// Size of the part of message 84 before its entries.
inline constexpr size_t kDayProfileHeaderSize = 100;

// ".DPD": none, with the reason in `error`, when the bytes are short or inconsistent.
std::optional<sDayProfileData> ParseDayProfileFile(std::span<const uint8_t> bytes, QString* error = nullptr);
QByteArray DayProfileFileBytes(const sDayProfileData& profile);
// Message 84, the whole payload (name and step first).
std::optional<sDayProfileData> ParseDayProfileMessage(std::span<const uint8_t> payload, QString* error = nullptr);

// ".DHD".
std::optional<sDHistoryFileData> ParseDHistoryFile(std::span<const uint8_t> bytes, QString* error = nullptr);
QByteArray DHistoryFileBytes(float lastPrice, const std::vector<sDHistoryBar>& bars);
// The bars of message 85, the whole payload (name, period, step and filter first).
std::optional<std::vector<sDHistoryBar>> ParseRecorderBars(std::span<const uint8_t> payload, QString* error = nullptr);
// One bar record, as files and message 85 lay it out.
void AppendBarRecord(QByteArray& out, const sDHistoryBar& bar);

// Reads a whole intraday file: none when it does not exist; `damaged` tells a file that exists
// but cannot be read or is too large.
std::optional<QByteArray> ReadIntradayFile(const QString& path, bool* damaged, QString* error);

// Loads the intraday file at `path` through `loadBytes(span, error)`: Missing without a path or a
// file, Damaged when it cannot be read or parsed, else Loaded (`Result` is the caller's enum).
template <class Result, class LoadBytes>
Result LoadIntradayFile(const QString& path, QString* error, LoadBytes loadBytes)
{
    if (path.isEmpty())
        return Result::Missing;
    bool damaged = false;
    const std::optional<QByteArray> bytes = ReadIntradayFile(path, &damaged, error);
    if (!bytes)
        return damaged ? Result::Damaged : Result::Missing;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->constData());
    return loadBytes(std::span<const uint8_t>(data, size_t(bytes->size())), error) ? Result::Loaded : Result::Damaged;
}

} // namespace kh
