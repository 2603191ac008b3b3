#pragma once
// The portfolios' files, widget-free: the index "Portfolios/Portfolios.idx" (version, count, and
// per portfolio its file name and header) and one ".kpf" file per portfolio (header, positions,
// cash). Both are replaced atomically; a damaged one keeps its whole entries, is set aside as
// ".bad" and reported. The valuation of positions at live prices lives here too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QString>

#include "platform/filetime.h"

namespace kh {

#pragma pack(push, 1)
struct sPortfolioHeader {
    uint32_t number = 0;
    uint32_t kind = 2;
    FILETIME created = 0;
    char16_t name[256] = {};
    char16_t description[256] = {};
    uint32_t positions = 0;
};
#pragma pack(pop)
static_assert(sizeof(sPortfolioHeader) == 1044);
static_assert(offsetof(sPortfolioHeader, name) == 16 && offsetof(sPortfolioHeader, positions) == 1040);

// Actions of a position.
enum : uint32_t { kActionBuy = 1, kActionSell = 2, kActionSellShort = 3 };

// One position: what its file holds, and its valuation (not stored).
struct CPortfolioRecord {
    char16_t symbol[32] = {};
    char16_t notes[256] = {};
    float entryPrice = 0;
    float lastPrice = 0;
    uint32_t action = kActionBuy;
    float volume = 0;
    float multiplier = 1.0f;
    float commission = 0;
    FILETIME entryTime = 0;
    uint32_t reserved = 0;
    float initialEntryPrice = 0;
    FILETIME initialEntryTime = 0;
    // Computed in double: a product or sum of stored floats never overflows.
    double equity = 0, pl = 0, plPercent = 0;

    QString Symbol() const;
    void SetSymbol(const QString& name);
    // Values the position at price p by its action (others only take the last price).
    void Value(float p);
};

static_assert(offsetof(CPortfolioRecord, entryTime) == 600 && offsetof(CPortfolioRecord, reserved) == 608);
inline constexpr qint64 kPortfolioRecordSize = 624;
inline constexpr qint64 kIndexEntrySize = 512 + qint64(sizeof(sPortfolioHeader));

struct sPortfolioTotals {
    double equity = 0, pl = 0, plPercent = 0;
};
// Sums over the positions; the percent is 0 when its divisor is 0 or not a number.
sPortfolioTotals PortfolioTotals(const std::vector<CPortfolioRecord>& positions, float cash);

struct sPortfolioEntry {
    QString fileName;
    sPortfolioHeader header;
};

enum class PortfolioLoad { Missing, Loaded, Damaged };

QString PortfoliosFolder(const QString& dataFolder);
// "%04d%02d%02d_%02d%02d%02d%03d.kpf" of a UTC time.
QString PortfolioFileName(FILETIME utc);
// Only names of that form become paths.
bool IsPortfolioFileName(const QString& name);

// The index. Damaged (short, a bad name, bytes over): the whole entries before the damage are
// kept, the file is set aside and `error` says why and where it went.
PortfolioLoad LoadPortfolioIndex(const QString& dataFolder, std::vector<sPortfolioEntry>& entries, QString* error);
QByteArray PortfolioIndexBytes(const std::vector<sPortfolioEntry>& entries);
bool SavePortfolioIndex(const QString& dataFolder, const std::vector<sPortfolioEntry>& entries, QString* error);

// A portfolio's positions and cash. The file says how many positions it holds (its header's
// count); the index's count, which a kill between the two writes may leave behind, is used only
// for a file whose own count does not match its size when the index's does. Every read checks the
// bytes left, and nothing may follow the cash. Damaged: the whole records before the damage are
// kept, the cash is not read, the file is set aside.
PortfolioLoad LoadPortfolioFile(const QString& path, uint32_t indexCount, std::vector<CPortfolioRecord>& positions,
                                float& cash, QString* error);
QByteArray PortfolioFileBytes(const sPortfolioHeader& header, const std::vector<CPortfolioRecord>& positions, float cash);
bool SavePortfolioFile(const QString& path, const sPortfolioHeader& header,
                       const std::vector<CPortfolioRecord>& positions, float cash, QString* error);

// Parses a portfolio file's bytes (no file handling): false at the first damage.
bool ParsePortfolioFile(const QByteArray& bytes, uint32_t indexCount, std::vector<CPortfolioRecord>& positions, float& cash,
                        QString* why);
bool ParsePortfolioIndex(const QByteArray& bytes, std::vector<sPortfolioEntry>& entries, QString* why);

QString FixedText(const char16_t* text, size_t size);
void SetFixedText(char16_t* text, size_t size, const QString& value);

} // namespace kh
