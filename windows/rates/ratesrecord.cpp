/*
 * Reads and writes the binary record of a rates window: a head, column settings, font, colours,
 * widths, groups, rows and a few closing flags. The version passed to the reader decides which
 * parts are there, and the others get defaults, while the writer puts out every part. Faults that
 * can be repaired are mended, noted and reported together, but a file that ends early stops the
 * read at once. Names keep their raw bytes beside the decoded text so they can be written back
 * unchanged.
 */
#include "windows/rates/ratesrecord.h"

#include <algorithm>
#include <cstring>

#include <QIODevice>
#include <QStringList>

#include "platform/record.h"

namespace kh {

namespace {

constexpr qint64 kGroupBytes = 2 * kRatesHeaderChars;
constexpr qint64 kNameBytes = 2 * kRatesNameChars;

qint64 Left(const QIODevice& f)
{
    const qint64 left = f.isSequential() ? f.bytesAvailable() : f.size() - f.pos();
    return std::max<qint64>(left, 0);
}

template <class T>
bool Get(QIODevice& f, T& v)
{
    return ReadExact(f, &v, sizeof v);
}

template <class T>
bool Put(QIODevice& f, const T& v)
{
    return WriteExact(f, &v, sizeof v);
}

// Columns held in a record of that version.
int ColumnsOf(uint32_t version) { return version < 10 ? 22 : version < 29 ? 23 : version < 79 ? 24 : 25; }

// The array has as many entries as there are columns, so when each is in range and none repeats,
// none can be missing.
bool IsPermutation(const std::array<int32_t, kRatesColumns>& order)
{
    std::array<bool, kRatesColumns> seen{};
    for (int32_t c : order) {
        if (c < 0 || c >= kRatesColumns || seen[size_t(c)])
            return false;
        seen[size_t(c)] = true;
    }
    return true;
}

} // namespace

// The bytes are copied into a vector first because a byte pointer need not be aligned for
// char16_t. Without a zero unit it returns false and leaves text alone.
bool FixedText(const char* bytes, int chars, QString& text)
{
    std::vector<char16_t> units(static_cast<size_t>(chars));
    std::memcpy(units.data(), bytes, units.size() * 2);
    const auto end = std::find(units.begin(), units.end(), char16_t(0));
    if (end == units.end())
        return false;
    text = QString::fromUtf16(units.data(), qsizetype(end - units.begin()));
    return true;
}

// At most chars - 1 units are copied into a zeroed field, so a terminator is there: with chars =
// 4, "EURUSD" becomes "EUR" and a zero, 8 bytes.
QByteArray FixedField(const QString& text, int chars)
{
    QByteArray out(2 * chars, '\0');
    const QString t = text.left(chars - 1);
    std::memcpy(out.data(), t.utf16(), size_t(t.size()) * 2);
    return out;
}

eRecordRead ReadRatesRecord(QIODevice& f, uint32_t version, sRatesRecord& r, QString* why)
{
    auto cut = [why](const char* what) {
        if (why)
            *why = QStringLiteral("the record ends in its %1").arg(QLatin1String(what));
        return eRecordRead::Short;
    };
    r.partial = false;
    QStringList mended;
    auto damaged = [&mended](const QString& what) { mended << what; };
    const int n = ColumnsOf(version);
    uint32_t mark = 0;
    if (!Get(f, mark) || !Get(f, r.digits))
        return cut("head");
    r.initialWidths.fill(0);
    if (!ReadExact(f, r.initialWidths.data(), size_t(n) * 4))
        return cut("initial widths");
    // Version 20 holds 23 columns, so column 23 gets 100 and column 24 gets 80.
    for (int c = n; c < kRatesColumns; ++c)
        r.initialWidths[size_t(c)] = c == 24 ? 80 : 100;
    // Filled before the read, so columns the record lacks keep their own place and the check below
    // can cover the whole array.
    for (int c = 0; c < kRatesColumns; ++c)
        r.order[size_t(c)] = c;
    if (!ReadExact(f, r.order.data(), size_t(n) * 4))
        return cut("column order");
    r.orderApplies = version >= 10;
    // Applied to the header as it stands, the order must name every column once.
    if (r.orderApplies && !IsPermutation(r.order)) {
        for (int c = 0; c < kRatesColumns; ++c)
            r.order[size_t(c)] = c;
        damaged(QStringLiteral("a column order that does not name each column once \u2192 the columns in their own order"));
    }
    if (!ReadExact(f, r.font.data(), r.font.size()))
        return cut("font");
    QString face;
    if (!FixedText(reinterpret_cast<const char*>(r.font.data()) + 28, 32, face)) {
        // Byte 28 + 62 = 90 starts the last of the 32 units of the name; zeroing it leaves 31.
        std::memset(r.font.data() + 28 + 62, 0, 2);
        damaged(QStringLiteral("a font name without its end \u2192 cut to 31 characters"));
    }
    if (!ReadExact(f, r.colours.data(), r.colours.size() * 4))
        return cut("colours");
    r.widths.fill(0);
    r.widths[22] = 100;
    if (!ReadExact(f, r.widths.data(), 22 * 4))
        return cut("column widths");
    for (int c = 22; c < n; ++c)
        if (!Get(f, r.widths[size_t(c)]))
            return cut("column widths");
    r.hasGroups = version >= 63;
    r.groups.clear();
    if (r.hasGroups) {
        uint32_t count = 0;
        if (!Get(f, count))
            return cut("group count");
        // A count of 0 is read as 1, so one group field is still expected; the writer likewise
        // puts out at least one.
        count = std::max(count, 1u);
        // Checked against the bytes left before the resize, so a huge count in a short file cannot
        // cause a huge allocation.
        if (qint64(count) > Left(f) / kGroupBytes)
            return cut("groups");
        r.groups.resize(count);
        for (sRatesGroup& g : r.groups) {
            g.raw = f.read(kGroupBytes);
            if (g.raw.size() != kGroupBytes)
                return cut("groups");
            if (!FixedText(g.raw.constData(), kRatesHeaderChars, g.header)) {
                g.header = QString::fromUtf16(reinterpret_cast<const char16_t*>(g.raw.constData()), kRatesHeaderChars - 1);
                // With the raw bytes gone, the writer builds the field from the shortened header.
                g.raw.clear();
                damaged(QStringLiteral("group \"%1\" without the end of its name \u2192 cut to %2 characters")
                            .arg(g.header.left(20))
                            .arg(kRatesHeaderChars - 1));
            }
        }
    }
    // What follows the rows, as a record without it has it.
    r.hasCaption = version >= 31;
    r.caption = 1;
    r.hasLinkedColour = version >= 32;
    r.linkedColour = 0x0000DC;  // RGB(220,0,0)
    r.hasColoredRows = version >= 92;
    r.coloredRows = 1;
    uint32_t rows = 0;
    if (!Get(f, rows))
        return cut("row count");
    // From here on a cut record keeps its head, its groups and the rows read.
    r.partial = true;
    r.rows.clear();
    const qint64 rowBytes = kNameBytes + (r.hasGroups ? 4 : 0);
    // Rows past what a window shows are read past and left out.
    if (rows > kMostRatesRows)
        damaged(QStringLiteral("%1 rows \u2192 the first %2 (a rates window shows at most %2)").arg(rows).arg(kMostRatesRows));
    for (uint32_t i = 0; i < rows; ++i) {
        sRatesRow row;
        row.raw = f.read(kNameBytes);
        // The longer message is for a count the file cannot hold: failing at i = 10 with nothing
        // left, 1000 rows exceed 10 + 0 + 1, while 11 do not.
        if (row.raw.size() != kNameBytes || (r.hasGroups && !Get(f, row.group)))
            return cut(qint64(rows) > qint64(i) + Left(f) / rowBytes + 1 ? "rows (its count reaches past them)" : "rows");
        // Skipped only after its bytes are read, because the flags behind the rows must be found
        // at the right position.
        if (i >= kMostRatesRows)
            continue;
        if (!FixedText(row.raw.constData(), kRatesNameChars, row.name)) {
            row.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(row.raw.constData()), kRatesNameChars - 1);
            row.raw.clear();
            damaged(QStringLiteral("symbol \"%1\" without the end of its name \u2192 cut to %2 characters")
                        .arg(row.name)
                        .arg(kRatesNameChars - 1));
        }
        // A group that is not there takes the row to the first group.
        if (!r.hasGroups || row.group >= r.groups.size())
            row.group = 0;
        r.rows.push_back(std::move(row));
    }
    if (r.hasCaption && !Get(f, r.caption))
        return cut("caption flag");
    if (r.hasLinkedColour && !Get(f, r.linkedColour))
        return cut("linked-windows colour");
    if (r.hasColoredRows && !Get(f, r.coloredRows))
        return cut("colored-rows flag");
    r.partial = false;
    if (!mended.isEmpty()) {
        if (why)
            *why = mended.join(QStringLiteral("; "));
        return eRecordRead::Mended;
    }
    return eRecordRead::Ok;
}

// Writes the layout the reader expects for version 92 and later. Raw bytes of the right size win
// over the decoded text, so code that changes a header or a name must clear raw, or the old one is
// written.
bool WriteRatesRecord(QIODevice& f, const sRatesRecord& r)
{
    bool ok = Put(f, uint32_t(1)) && Put(f, r.digits) && WriteExact(f, r.initialWidths.data(), r.initialWidths.size() * 4) &&
              WriteExact(f, r.order.data(), r.order.size() * 4) && WriteExact(f, r.font.data(), r.font.size()) &&
              WriteExact(f, r.colours.data(), r.colours.size() * 4) && WriteExact(f, r.widths.data(), r.widths.size() * 4);
    const uint32_t groups = uint32_t(std::max<size_t>(r.groups.size(), 1));
    ok = ok && Put(f, groups);
    for (uint32_t g = 0; ok && g < groups; ++g) {
        const QByteArray bytes = g < r.groups.size() && r.groups[g].raw.size() == kGroupBytes
                                     ? r.groups[g].raw
                                     : FixedField(g < r.groups.size() ? r.groups[g].header : QString(), kRatesHeaderChars);
        ok = WriteExact(f, bytes.constData(), size_t(bytes.size()));
    }
    ok = ok && Put(f, uint32_t(r.rows.size()));
    for (const sRatesRow& row : r.rows) {
        const QByteArray name = row.raw.size() == kNameBytes ? row.raw : FixedField(row.name, kRatesNameChars);
        // After a failure ok stays false and the remaining rows write nothing.
        ok = ok && WriteExact(f, name.constData(), size_t(name.size())) && Put(f, row.group);
    }
    return ok && Put(f, r.caption) && Put(f, r.linkedColour) && Put(f, r.coloredRows);
}

} // namespace kh
