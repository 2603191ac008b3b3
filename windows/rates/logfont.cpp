#include "windows/rates/logfont.h"

#include <algorithm>
#include <cstring>

#include <QFontMetrics>

#include "chart/model/gdi.h"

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
    // Heights from files: kept to sizes a list can show.
    const int32_t h = I32(lf, kHeight);
    const int32_t height = h >= -200 && h <= 200 ? h : 16;
    QFont f = MakeGdiFont(face, height, std::clamp(I32(lf, kWeight), 0, 1000), lf[kItalic] != 0, lf[kUnderline] != 0);
    f.setStrikeOut(lf[kStrikeOut] != 0);
    return f;
}

LogFontBytes LogFontFromFont(const QFont& font, const LogFontBytes& base)
{
    LogFontBytes lf = base;
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * 96.0 / 72.0 + 0.5);
    // Keep the record's sign: a cell height stays a cell height.
    SetI32(lf, kHeight, I32(base, kHeight) < 0 ? -pixels : QFontMetrics(font).height());
    SetI32(lf, kWeight, font.weight());
    lf[kItalic] = font.italic() ? 1 : 0;
    lf[kUnderline] = font.underline() ? 1 : 0;
    lf[kStrikeOut] = font.strikeOut() ? 1 : 0;
    // A family the record's face is drawn with (a stand-in where the machine lacks the face)
    // keeps the face: only a family the user chose replaces it.
    if (font.family() != FontFromLogFont(base).family())
        SetFace(lf, font.family());
    return lf;
}

} // namespace kh
