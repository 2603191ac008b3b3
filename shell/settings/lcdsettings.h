#pragma once
// The keyboard LCD's line mode and symbols, kept in "LCD.DAT" in the data folder: u32 version
// (written as 1, not checked), u32 line mode, u32 count (at most 4), then each name as 32 UTF-16
// characters, zero-padded (a name of 32 characters has no terminator). The settings sheet edits
// them; the display reads them at start. Widget-free.

#include <cstdint>

#include <QString>
#include <QStringList>

namespace kh {

struct sLcdSettings {
    static constexpr const char* kFileName = "LCD.DAT";
    static constexpr uint32_t kMaxSymbols = 4;
    static constexpr int kNameChars = 32;

    // 3, or 4 for any other stored value.
    uint32_t lineMode = 3;
    // At most kMaxSymbols names, in display order.
    QStringList symbols;

    bool operator==(const sLcdSettings&) const = default;
};

enum class LcdLoad { Read, Missing, Damaged };

// Missing file: the four default symbols and 3 lines. A damaged file (short, a count above 4,
// not a regular file) keeps what was read before the damage: no names when the first 12 bytes
// are damaged. Nothing is written here; the next save replaces the file.
LcdLoad LoadLcdSettings(const QString& dataFolder, sLcdSettings& out);
// Replaces "LCD.DAT" atomically; false with the reason in `error` when it cannot be written.
bool SaveLcdSettings(const QString& dataFolder, const sLcdSettings& settings, QString* error = nullptr);

} // namespace kh
