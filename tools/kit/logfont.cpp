/*
 * Converts between the 92-byte font record and QFont, and reads and writes the fixed-size UTF-16
 * text fields of records. FromQFont compares size, weight and family with what ToQFont makes of
 * its base record, so a value the user left alone keeps the exact word it had.
 */
#include "tools/kit/logfont.h"

#include <algorithm>
#include <cmath>

#include "chart/model/gdi.h"

namespace kh {

sLogFont sLogFont::ArialLabel()
{
    sLogFont lf;
    lf.height = 11;
    lf.weight = 700;
    const char16_t face[] = u"Arial";
    // The array's own terminator is copied with the letters; the rest of the name is already zero
    // from the member's default.
    std::copy(std::begin(face), std::end(face), lf.faceName);
    return lf;
}

QString sLogFont::Face() const
{
    const auto end = std::find(std::begin(faceName), std::end(faceName), u'\0');
    return QString::fromUtf16(faceName, end - std::begin(faceName));
}

QStringList sLogFont::Sanitise()
{
    QStringList changed;
    if (faceName[31]) {
        faceName[31] = 0;
        changed << QStringLiteral("Font Name without its end \u2192 cut to 31 characters");
    }
    if (const int32_t w = std::clamp(weight, 0, 1000); w != weight) {
        changed << QStringLiteral("Font Weight %1 \u2192 %2").arg(weight).arg(w);
        weight = w;
    }
    if (const int32_t h = std::clamp(height, -1000, 1000); h != height) {
        changed << QStringLiteral("Font Height %1 \u2192 %2").arg(height).arg(h);
        height = h;
    }
    return changed;
}

QString FixedText(std::span<const char16_t> field)
{
    const auto end = std::find(field.begin(), field.end(), u'\0');
    return QString::fromUtf16(field.data(), end - field.begin());
}

void SetFixedText(std::span<char16_t> field, const QString& text)
{
    std::fill(field.begin(), field.end(), u'\0');
    if (field.empty())
        return;
    // An empty field has to be gone by here, as its size minus 1 would wrap round. A 256-character
    // field takes at most 255 and keeps a final zero.
    const QString cut = text.left(qsizetype(field.size() - 1));
    std::copy_n(reinterpret_cast<const char16_t*>(cut.utf16()), cut.size(), field.begin());
}

QFont ToQFont(const sLogFont& lf)
{
    // The fallbacks, Arial for an empty name and 400 for weight 0, go into the QFont only; the
    // record keeps its empty name and its 0.
    QFont f = MakeGdiFont(lf.Face().isEmpty() ? QStringLiteral("Arial") : lf.Face(), lf.height, lf.weight ? lf.weight : 400,
                          lf.italic != 0, lf.underline != 0);
    f.setStrikeOut(lf.strikeOut != 0);
    return f;
}

sLogFont FromQFont(const QFont& font, const sLogFont& base)
{
    sLogFont lf = base;
    const QFont before = ToQFont(base);
    // A QFont sized in points reports -1 pixels and the reverse, so both are compared. 10 points
    // give 13.33 pixels, rounded to 13 and stored as -13, a character height.
    if (font.pixelSize() != before.pixelSize() || font.pointSizeF() != before.pointSizeF()) {
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        lf.height = -std::clamp(int(std::lround(px)), 1, 1000);
    }
    if (font.weight() != before.weight())
        lf.weight = std::clamp(int(font.weight()), 100, 900);
    lf.italic = font.italic() ? 1 : 0;
    lf.underline = font.underline() ? 1 : 0;
    lf.strikeOut = font.strikeOut() ? 1 : 0;
    if (font.family() != before.family()) {
        std::fill(std::begin(lf.faceName), std::end(lf.faceName), u'\0');
        // At most 31 of the 32 characters are written over the zeros, so the last stays the
        // terminator.
        const QString face = font.family().left(31);
        std::copy_n(reinterpret_cast<const char16_t*>(face.utf16()), face.size(), lf.faceName);
    }
    return lf;
}

} // namespace kh
