/*
 * Turns portfolios into bytes and back, and values their positions. Loading goes from a
 * size-limited read to a parser that works on bytes alone; when either fails, Damaged sets the
 * file aside and the entries parsed before the damage stay in the caller's vector. Saving builds
 * the whole file in memory and hands it to WriteFileAtomically. Structures are copied as they lie
 * in memory, so the layouts asserted in the header are the file format. A loaded position has no
 * valuation until Value gives it one.
 */
#include "windows/quotes/portfoliostore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QDir>
#include <QFileInfo>

#include "platform/atomicfile.h"
#include "platform/storefile.h"

namespace kh {

namespace {

constexpr uint32_t kIndexVersion = 1;
// A portfolio of a million positions is damage, not a portfolio.
constexpr uint32_t kMostPositions = 1000000;
constexpr uint32_t kMostPortfolios = 100000;
// 64 bytes of symbol, 512 of notes, six 4-byte fields, the 8-byte entry time and the 4-byte
// reserved field make 612. The 4-byte initial price and 8-byte initial time after them complete
// the 624 of kPortfolioRecordSize.
constexpr qint64 kBlock = 612;  // symbol to reserved

template <class T>
void Put(QByteArray& b, const T& v)
{
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
bool Take(const QByteArray& b, qint64& at, T& v)
{
    // The bytes left are checked before the copy, and a short input leaves both `at` and `v` as
    // they were.
    if (at + qint64(sizeof v) > b.size())
        return false;
    std::memcpy(&v, b.constData() + at, sizeof v);
    at += sizeof v;
    return true;
}

bool Finite(float v) { return std::isfinite(v); }

QString Damaged(const QString& path, const QString& why, QString* error)
{
    // The file is moved first so that the text can say where it went; an empty result leaves only
    // path and reason in it.
    const QString aside = SetFileAside(path);
    const QString text = aside.isEmpty() ? QStringLiteral("%1: %2").arg(path, why)
                                         : QStringLiteral("%1: %2; it was kept as %3").arg(path, why, aside);
    if (error)
        *error = text;
    return text;
}

} // namespace

QString FixedText(const char16_t* text, size_t size)
{
    // The size bounds the search, so a field filled to its last character with no zero behind it
    // is still read right.
    size_t n = 0;
    while (n < size && text[n])
        ++n;
    return QString::fromUtf16(text, qsizetype(n));
}

void SetFixedText(char16_t* text, size_t size, const QString& value)
{
    // Clearing the whole field first keeps stale memory out of the files that store it.
    std::memset(text, 0, size * sizeof(char16_t));
    // One place stays for the closing zero: a field of 32 takes 31 characters. The size must be at
    // least 1, or size - 1 would wrap around.
    const size_t n = std::min(size - 1, size_t(value.size()));
    std::memcpy(text, value.utf16(), n * sizeof(char16_t));
}

QString CPortfolioRecord::Symbol() const { return FixedText(symbol, 32); }
void CPortfolioRecord::SetSymbol(const QString& name) { SetFixedText(symbol, 32, name); }

void CPortfolioRecord::Value(float p)
{
    lastPrice = p;
    const double v = volume, m = multiplier, c = commission, e = entryPrice, price = p;
    // The base is the equity without its profit. 10 bought at 50 with commission 5 and multiplier
    // 1, now at 55: equity 550, pl 45, base 505, so 8.91 percent.
    if (action == kActionBuy) {
        equity = v * price;
        pl = (price - e) * m * v - c;
        const double base = equity - pl;
        plPercent = base != 0 && std::isfinite(base) ? pl / base * 100 : 0;
    } else if (action == kActionSell || action == kActionSellShort) {
        // Equity is negative here, which the factor -100 turns back. 10 sold at 50 with commission
        // 5, now at 45: equity -450, pl 45, so 10 percent of the present value.
        equity = -(v * price);
        pl = (e - price) * m * v - c;
        plPercent = equity != 0 ? pl / equity * -100 : 0;
    }
    // The sell branch tests only for zero, so a price that is not a number arrives here as a
    // percent that is none.
    if (!std::isfinite(plPercent))
        plPercent = 0;
}

sPortfolioTotals PortfolioTotals(const std::vector<CPortfolioRecord>& positions, float cash)
{
    sPortfolioTotals t;
    for (const CPortfolioRecord& p : positions) {
        t.equity += p.equity;
        t.pl += p.pl;
    }
    // Shorts count as negative equity, so with little cash the base is below 0: its size, or a
    // profit would show as a loss and a loss as a profit.
    const double base = std::abs(double(cash) + t.equity - t.pl);
    // With cash 100 and one short of equity -450 and pl 45, the base is |100 - 450 - 45| = 395 and
    // the percent 11.39; without the absolute value it would be -11.39.
    t.plPercent = base != 0 && std::isfinite(base) ? t.pl / base * 100 : 0;
    if (!std::isfinite(t.plPercent))
        t.plPercent = 0;
    return t;
}

QString PortfoliosFolder(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Portfolios")) + u'/';
}

QString PortfolioFileName(FILETIME utc)
{
    const SYSTEMTIME t = FileTimeToSystemTime(utc);
    return QString::asprintf("%04d%02d%02d_%02d%02d%02d%03d.kpf", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                             t.wSecond, t.wMilliseconds);
}

bool IsPortfolioFileName(const QString& name)
{
    // "YYYYMMDD_HHMMSSmmm.kpf"
    if (name.size() != 22 || name[8] != u'_' || !name.endsWith(QLatin1String(".kpf")))
        return false;
    // Places 0 to 17 must be digits except the underscore at 8. A name from the index therefore
    // cannot hold a path separator and lead out of the folder.
    for (qsizetype i = 0; i < 18; ++i)
        if (i != 8 && !(name[i] >= u'0' && name[i] <= u'9'))
            return false;
    return true;
}

bool ParsePortfolioIndex(const QByteArray& bytes, std::vector<sPortfolioEntry>& entries, QString* why)
{
    entries.clear();
    qint64 at = 0;
    uint32_t version = 0, count = 0;
    if (!Take(bytes, at, version) || !Take(bytes, at, count)) {
        if (why)
            *why = QStringLiteral("the header is cut short");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        char16_t name[256];
        sPortfolioEntry e;
        // The limit and the bytes left are tested before each entry, so a wrong count cannot run
        // the loop on. A count of 5 with bytes for 3 stops at i = 3, with three entries kept.
        if (i >= kMostPortfolios || !Take(bytes, at, name) || !Take(bytes, at, e.header)) {
            if (why)
                *why = QStringLiteral("it counts %1 portfolios but holds %2").arg(count).arg(i);
            return false;
        }
        e.fileName = FixedText(name, 256);
        if (!IsPortfolioFileName(e.fileName)) {
            if (why)
                *why = QStringLiteral("portfolio %1 names no portfolio file").arg(i + 1);
            return false;
        }
        entries.push_back(e);
    }
    // Extra bytes make the result false although each counted entry has been read and stays in the
    // vector.
    if (at != bytes.size()) {
        if (why)
            *why = QStringLiteral("bytes follow the last portfolio");
        return false;
    }
    return true;
}

PortfolioLoad LoadPortfolioIndex(const QString& dataFolder, std::vector<sPortfolioEntry>& entries, QString* error)
{
    entries.clear();
    const QString path = PortfoliosFolder(dataFolder) + QStringLiteral("Portfolios.idx");
    QByteArray bytes;
    QString why;
    // The most an index may take: 4 bytes of version, 4 of count and the entries at their limit.
    const StoreFileOpen opened = ReadStoreFile(path, 8 + kIndexEntrySize * kMostPortfolios, bytes, &why);
    if (opened == StoreFileOpen::Missing)
        return PortfolioLoad::Missing;
    if (opened == StoreFileOpen::Opened && ParsePortfolioIndex(bytes, entries, &why))
        return PortfolioLoad::Loaded;
    Damaged(path, why, error);
    return PortfolioLoad::Damaged;
}

QByteArray PortfolioIndexBytes(const std::vector<sPortfolioEntry>& entries)
{
    QByteArray b;
    Put(b, kIndexVersion);
    Put(b, uint32_t(entries.size()));
    for (const sPortfolioEntry& e : entries) {
        // Stored whole as 512 bytes; SetFixedText sets each of them, so the array needs no initial
        // value.
        char16_t name[256];
        SetFixedText(name, 256, e.fileName);
        Put(b, name);
        Put(b, e.header);
    }
    return b;
}

bool SavePortfolioIndex(const QString& dataFolder, const std::vector<sPortfolioEntry>& entries, QString* error)
{
    const QString folder = PortfoliosFolder(dataFolder);
    QDir().mkpath(folder);
    return WriteFileAtomically(folder + QStringLiteral("Portfolios.idx"), PortfolioIndexBytes(entries), error);
}

namespace {

// The number of positions the bytes hold: the file's own count when its size is exactly that
// many records and the cash, else the index's count when that fits (a file of an older writer),
// else the larger, read until the damage (whole records before it are kept).
uint32_t PositionsHeld(const QByteArray& bytes, uint32_t indexCount)
{
    constexpr qint64 kHeader = qint64(sizeof(sPortfolioHeader));
    uint32_t own = 0;
    // The caller must have checked that a whole header is there; nothing here tests it before
    // reading the count.
    std::memcpy(&own, bytes.constData() + offsetof(sPortfolioHeader, positions), 4);
    // The last 4 bytes are the cash. A file of 2920 bytes is 1044 + 3 * 624 + 4, so with an own
    // count of 2 and an index count of 3 the index's count is taken.
    auto fits = [&](uint32_t n) { return kHeader + qint64(n) * kPortfolioRecordSize + 4 == bytes.size(); };
    return fits(own) ? own : fits(indexCount) ? indexCount : std::max(own, indexCount);
}

} // namespace

bool ParsePortfolioFile(const QByteArray& bytes, uint32_t indexCount, std::vector<CPortfolioRecord>& positions,
                        float& cash, QString* why)
{
    positions.clear();
    qint64 at = qint64(sizeof(sPortfolioHeader));
    if (at > bytes.size()) {
        if (why)
            *why = QStringLiteral("the header is cut short");
        return false;
    }
    const uint32_t count = PositionsHeld(bytes, indexCount);
    for (uint32_t i = 0; i < count; ++i) {
        CPortfolioRecord r;
        const bool whole = i < kMostPositions && at + kPortfolioRecordSize <= bytes.size();
        if (whole) {
            std::memcpy(&r, bytes.constData() + at, size_t(kBlock));
            std::memcpy(&r.initialEntryPrice, bytes.constData() + at + kBlock, 4);
            std::memcpy(&r.initialEntryTime, bytes.constData() + at + kBlock + 4, 8);
        }
        // A single value that is not finite would spread through the totals of the whole
        // portfolio, so it ends the parse like a short record does.
        if (!whole || !Finite(r.entryPrice) || !Finite(r.lastPrice) || !Finite(r.volume) || !Finite(r.multiplier) ||
            !Finite(r.commission) || !Finite(r.initialEntryPrice)) {
            if (why)
                *why = whole ? QStringLiteral("position %1 holds a value that is no number").arg(i + 1)
                             : QStringLiteral("it should hold %1 positions but holds %2").arg(count).arg(i);
            return false;
        }
        r.equity = r.pl = r.plPercent = 0;
        at += kPortfolioRecordSize;
        positions.push_back(r);
    }
    float c = 0;
    if (!Take(bytes, at, c) || !Finite(c)) {
        if (why)
            *why = QStringLiteral("the cash is missing");
        return false;
    }
    if (at != bytes.size()) {
        if (why)
            *why = QStringLiteral("bytes follow the cash");
        return false;
    }
    // Handed out only once the whole file has proved right; after damage the caller's cash keeps
    // its earlier value.
    cash = c;
    return true;
}

PortfolioLoad LoadPortfolioFile(const QString& path, uint32_t indexCount, std::vector<CPortfolioRecord>& positions,
                                float& cash, QString* error)
{
    positions.clear();
    QByteArray bytes;
    QString why;
    const qint64 most = qint64(sizeof(sPortfolioHeader)) + kPortfolioRecordSize * kMostPositions + 4;
    const StoreFileOpen opened = ReadStoreFile(path, most, bytes, &why);
    if (opened == StoreFileOpen::Missing)
        return PortfolioLoad::Missing;
    if (opened == StoreFileOpen::Opened && ParsePortfolioFile(bytes, indexCount, positions, cash, &why))
        return PortfolioLoad::Loaded;
    Damaged(path, why, error);
    return PortfolioLoad::Damaged;
}

QByteArray PortfolioFileBytes(const sPortfolioHeader& header, const std::vector<CPortfolioRecord>& positions, float cash)
{
    QByteArray b;
    // The header goes out as given. Its `positions` must already equal the size of the vector, or
    // the next load finds a count that does not match the file.
    Put(b, header);
    for (const CPortfolioRecord& r : positions) {
        // The three pieces mirror ParsePortfolioFile, and the computed doubles behind them stay
        // out of the file.
        b.append(reinterpret_cast<const char*>(&r), int(kBlock));
        Put(b, r.initialEntryPrice);
        Put(b, r.initialEntryTime);
    }
    Put(b, cash);
    return b;
}

bool SavePortfolioFile(const QString& path, const sPortfolioHeader& header,
                       const std::vector<CPortfolioRecord>& positions, float cash, QString* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFileAtomically(path, PortfolioFileBytes(header, positions, cash), error);
}

} // namespace kh
