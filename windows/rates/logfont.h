#pragma once
// The 92-byte font record (height, width, escapement, orientation, weight, italic, underline,
// strike-out, character set, precisions, quality, pitch and family, a 32-unit face name) and
// QFont. A record turned into a font and back keeps every byte the font does not change.

#include <QFont>
#include <QString>

#include "windows/rates/ratesrecord.h"

namespace kh {

// A record of the face, height (negative: character height, positive: cell height, in pixels),
// weight, character set and pitch-and-family byte, everything else 0.
LogFontBytes MakeLogFont(const QString& face, int32_t height, int32_t weight, uint8_t charSet, uint8_t pitchAndFamily);
QFont FontFromLogFont(const LogFontBytes& lf);
// `base` with the face, height, weight, italic, underline and strike-out of `font`.
LogFontBytes LogFontFromFont(const QFont& font, const LogFontBytes& base);

} // namespace kh
