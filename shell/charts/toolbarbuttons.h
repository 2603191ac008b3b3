#pragma once
// "TB_BUTTONS.DAT", the indicator buttons of the indicator toolbar: a version word, a count and
// one 268-byte record per button (x, y, kind and a 128-unit name).

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace kh {

struct sToolbarButton {
    int32_t x = 0;
    int32_t y = 0;
    int32_t kind = 0;
    QString name;  // at most 127 units are written

    bool operator==(const sToolbarButton&) const = default;
};

namespace toolbarbuttons {

inline constexpr int kRecordSize = 268;
inline constexpr int kNameChars = 128;
inline constexpr int kHeaderSize = 8;
// Far more buttons than a strip can show; a larger file is not read.
inline constexpr int kMaxRecords = 10000;
// Places a button can have: a stored place outside would overflow the next button's.
inline constexpr int32_t kMaxPosition = 1 << 24;

// The buttons of a whole file; nothing when the file is damaged: not whole (its count does not
// match its size), or with a record no indicator button can come from (a kind of 0 or below, a
// place outside 0..kMaxPosition). A name ends at its first zero unit or the field's end.
std::optional<std::vector<sToolbarButton>> Parse(const QByteArray& bytes);
QByteArray Write(const std::vector<sToolbarButton>& buttons);

} // namespace toolbarbuttons
} // namespace kh
