#include "windows/rates/logfont.h"

#include <cstdlib>
#include <cstring>

namespace kh {

namespace {

constexpr int kHeight = 0, kWeight = 16, kItalic = 20, kUnderline = 21, kStrikeOut = 22, kCharSet = 23,
              kPitchAndFamily = 27, kFace = 28;

int32_t I32(const LogFontBytes& lf, int at)
{
    int32_t v = 0;
    std::memcpy(&v, lf.data() + at, 4);
    return v;
}

void SetI32(LogFontBytes& lf, int at, int32_t v) { std::memcpy(lf.data() + at, &v, 4); }

void SetFace(LogFontBytes& lf, const QString& face)
{
    const QByteArray field = FixedField(face, 32);
    std::memcpy(lf.data() + kFace, field.constData(), 64);
}

} // namespace

LogFontBytes MakeLogFont(const QString& face, int32_t height, int32_t weight, uint8_t charSet, uint8_t pitchAndFamily)
{
    LogFontBytes lf{};
    SetI32(lf, kHeight, height);
    SetI32(lf, kWeight, weight);
    lf[kCharSet] = charSet;
    lf[kPitchAndFamily] = pitchAndFamily;
    SetFace(lf, face);
    return lf;
}

QFont FontFromLogFont(const LogFontBytes& lf)
{
    QString face;
    FixedText(reinterpret_cast<const char*>(lf.data()) + kFace, 32, face);
    QFont f(face);
    // Heights from files: kept to sizes a list can show.
    const int32_t h = I32(lf, kHeight);
    const int pixels = h == INT32_MIN ? 0 : std::abs(h);
    f.setPixelSize(pixels >= 1 && pixels <= 200 ? pixels : 16);
    const int32_t weight = I32(lf, kWeight);
    if (weight > 0)
        f.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    f.setItalic(lf[kItalic] != 0);
    f.setUnderline(lf[kUnderline] != 0);
    f.setStrikeOut(lf[kStrikeOut] != 0);
    return f;
}

LogFontBytes LogFontFromFont(const QFont& font, const LogFontBytes& base)
{
    LogFontBytes lf = base;
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    // Keep the record's sign: a cell height stays a cell height.
    SetI32(lf, kHeight, I32(base, kHeight) < 0 ? -pixels : pixels);
    SetI32(lf, kWeight, font.weight());
    lf[kItalic] = font.italic() ? 1 : 0;
    lf[kUnderline] = font.underline() ? 1 : 0;
    lf[kStrikeOut] = font.strikeOut() ? 1 : 0;
    SetFace(lf, font.family());
    return lf;
}

} // namespace kh
