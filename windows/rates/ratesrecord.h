#pragma once
// The stored form of a rates window's view: the record of a page file (behind the window's
// placement) and of "Defaults/Rates.dft" (behind a version). Every field is kept as read, the
// 256-byte group headers and the 64-byte row names as their bytes too, so a record read and
// written again comes back byte for byte.

#include <array>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

class QIODevice;

namespace kh {

inline constexpr int kRatesColumns = 25;
// The version "Rates.dft" is written with, and the newest record layout.
inline constexpr uint32_t kRatesRecordVersion = 93;
inline constexpr int kRatesNameChars = 32;     // wchar[32] row names
// Rows a rates window shows and takes; a record with more keeps the first ones (each row is a
// live symbol: tens of thousands would hold the program for seconds).
inline constexpr uint32_t kMostRatesRows = 2000;
inline constexpr int kRatesHeaderChars = 128;  // wchar[128] group headers
inline constexpr int kLogFontBytes = 92;

using LogFontBytes = std::array<uint8_t, kLogFontBytes>;

// Colour slots of the record, in file order.
enum eRatesColour { kColUp, kColDown, kColUnchanged, kColText, kColOddRows, kColEvenRows, kColChangedText, kRatesColours };

struct sRatesGroup {
    QString header;
    QByteArray raw;  // the 256 bytes read, while the header is unchanged; empty otherwise
};

struct sRatesRow {
    QString name;
    uint32_t group = 0;
    QByteArray raw;  // the 64 name bytes read, while the name is unchanged; empty otherwise
};

struct sRatesRecord {
    uint32_t digits = 2;
    std::array<int32_t, kRatesColumns> initialWidths{};
    std::array<int32_t, kRatesColumns> order{};
    bool orderApplies = true;  // page versions from 10
    LogFontBytes font{};
    std::array<uint32_t, kRatesColours> colours{};
    std::array<uint32_t, kRatesColumns> widths{};
    bool hasGroups = true;  // from 63; before, the window keeps its groups
    std::vector<sRatesGroup> groups;
    std::vector<sRatesRow> rows;
    bool hasCaption = true;  // from 31
    uint32_t caption = 1;
    bool hasLinkedColour = true;  // from 32
    uint32_t linkedColour = 0;
    bool hasColoredRows = true;  // from 92
    uint8_t coloredRows = 1;
    bool partial = false;  // a cut record whose head, groups and first rows are whole
};

enum class eRecordRead {
    Ok,
    Short,   // the bytes end inside the record (or a count reaches past them): its end is unknown
    Mended,  // the record's bytes are all there, but some of what they say could not be used and
             // was changed so that the record can (every group and row is kept)
};

// Reads the view record of a page of `version` (1 to 93). On Mended the record is whole and
// usable, and `why` says what was changed (a column order that does not name every column once
// becomes the plain order, a name without its end is cut to the field). On Short, when the
// bytes end among the rows or after them, `record.partial` is set: it holds every group and the
// rows read before the end, and its later fields have their defaults.
eRecordRead ReadRatesRecord(QIODevice& file, uint32_t version, sRatesRecord& record, QString* why = nullptr);
// Writes the record in the newest layout; false on a short write.
bool WriteRatesRecord(QIODevice& file, const sRatesRecord& record);

// A fixed-width UTF-16 field: the text up to its NUL; false when the field holds no NUL.
bool FixedText(const char* bytes, int chars, QString& text);
// The text, cut to chars - 1 units, NUL-padded to the field's width.
QByteArray FixedField(const QString& text, int chars);

} // namespace kh
