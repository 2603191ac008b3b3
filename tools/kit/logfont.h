#pragma once
// The 92-byte font record tools keep in their parameter blocks (a LOGFONTW), and its conversion
// to and from the QFont the painting and the font dialog use. Fields a QFont cannot carry
// (escapement, precisions, quality, pitch) stay as the record had them, so a font that went
// through a dialog unchanged comes back byte for byte.

#include <cstdint>
#include <span>

#include <QFont>
#include <QStringList>

namespace kh {

struct sLogFont {
    int32_t height = 0;  // < 0: character height in pixels; > 0: cell height
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 1;  // default character set
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char16_t faceName[32] = {};

    // "Arial", cell height 11, bold: the tools' label font.
    static sLogFont ArialLabel();
    // The face name up to its terminator or the field's end.
    QString Face() const;
    // A record read from a file or the registry: the face name is terminated, the weight kept
    // within 0..1000 and the height within +-1000 pixels. What changed, one line each.
    QStringList Sanitise();
};
static_assert(sizeof(sLogFont) == 92);

QFont ToQFont(const sLogFont& lf);

// A fixed-size text field of a record: read up to its terminator or the field's end; written cut
// to leave room for the terminator, the rest zeros.
QString FixedText(std::span<const char16_t> field);
void SetFixedText(std::span<char16_t> field, const QString& text);
// The font as a record, starting from `base` for what a QFont does not hold; a size equal to
// `base`'s keeps `base`'s height word.
sLogFont FromQFont(const QFont& font, const sLogFont& base);

} // namespace kh
