#pragma once
// The condition block of a KPaint fiber: up to four condition rows over other objects' lines,
// joined by logic or arithmetic, the object the fiber paints or marks, and how. The block is
// copied, applied and stored whole, 7,324 bytes little-endian, so its layout is fixed here and
// checked field by field.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QString>

namespace kh {

// An object line: the object's index in the object registry and its output line.
struct sKPaintOperand {
    int32_t object = 0;
    int32_t line = 0;
};

struct sKPaintConditions {
    static constexpr int kRows = 4;
    static constexpr int kNameChars = 1024;

    char16_t name[kNameChars] = {};     // zero-terminated
    sKPaintOperand operands[2 * kRows]; // row r: [2r] first, [2r + 1] second
    uint32_t operators[kRows] = {1, 1, 1, 1};
    uint32_t joins[kRows - 1] = {};     // before rows 2 to 4
    float constants[kRows] = {};        // of rows with a value operator
    sKPaintOperand target;              // "Apply to:"
    uint32_t flags = 0;
    uint32_t reserved2168 = 0;
    uint32_t marker = 0;                // glyph × 2 + place (0 above, 1 below)
    uint32_t paintColour = 220;         // COLORREF
    uint32_t markColour = 0x00DC00;     // COLORREF
    uint32_t useAlert = 0;              // the word after the colours; the sheet clears it
    uint8_t reserved[5136] = {};

    QString Name() const
    {
        size_t n = 0;
        while (n < size_t(kNameChars) && name[n])
            ++n;
        return QString::fromUtf16(name, qsizetype(n));
    }
    // At most 1023 characters, the rest of the field cleared.
    void SetName(const QString& text)
    {
        std::memset(name, 0, sizeof name);
        const qsizetype n = std::min<qsizetype>(text.size(), kNameChars - 1);
        std::memcpy(name, text.utf16(), size_t(n) * sizeof(char16_t));
    }
    sKPaintOperand& First(int row) { return operands[2 * row]; }
    sKPaintOperand& Second(int row) { return operands[2 * row + 1]; }
    const sKPaintOperand& First(int row) const { return operands[2 * row]; }
    const sKPaintOperand& Second(int row) const { return operands[2 * row + 1]; }
};
static_assert(sizeof(sKPaintConditions) == 7324);
static_assert(offsetof(sKPaintConditions, operands) == 2048);
static_assert(offsetof(sKPaintConditions, operators) == 2112);
static_assert(offsetof(sKPaintConditions, joins) == 2128);
static_assert(offsetof(sKPaintConditions, constants) == 2140);
static_assert(offsetof(sKPaintConditions, target) == 2156);
static_assert(offsetof(sKPaintConditions, flags) == 2164);
static_assert(offsetof(sKPaintConditions, marker) == 2172);
static_assert(offsetof(sKPaintConditions, paintColour) == 2176);
static_assert(offsetof(sKPaintConditions, useAlert) == 2184);
static_assert(offsetof(sKPaintConditions, reserved) == 2188);

// Condition flags.
inline constexpr uint32_t kKPaintPaint = 0x01;
inline constexpr uint32_t kKPaintMark = 0x08;
inline constexpr uint32_t kKPaintIndicator = 0x10;
inline constexpr uint32_t kKPaintShadowOnly = 0x20;

struct sKPaintOperator {
    uint32_t code;
    const char* text;
};

// The operators in the order the editors list them.
inline constexpr std::array<sKPaintOperator, 38> kKPaintOperators = {{
    {1, "> (Above value)"},
    {2, ">= (Above or Equal value)"},
    {3, "< (Less value)"},
    {4, "<= (Less or Equal value)"},
    {5, "Cross Up value"},
    {6, "Cross Down value"},
    {7, "Trend Up"},
    {8, "Trend Down"},
    {9, "Turn Up"},
    {10, "Turn Down"},
    {11, "> (Above 2-nd Indicator)"},
    {12, ">= (Above or Equal 2-nd Indicator)"},
    {13, "< (Less 2-nd Indicator)"},
    {14, "<= (Less or Equal 2-nd Indicator)"},
    {15, "Cross Up 2-nd Indicator"},
    {16, "Cross Down 2-nd Indicator"},
    {17, "Compare Indicators"},
    {18, "Both Indicators Up"},
    {19, "Both Indicators Down"},
    {22, "Both Indicators Up - First Only"},
    {23, "Both Indicators Down - First Only"},
    {20, "Three last values Up"},
    {21, "Three last values Down"},
    {100, "Math plus (+)"},
    {101, "Math minus (-)"},
    {102, "Math mul (*)"},
    {103, "Math div (/)"},
    {108, "Abs (Absolute value)"},
    {104, "Math plus 2-nd Indicator (+)"},
    {105, "Math minus 2-nd Indicator (-)"},
    {106, "Math mul 2-nd Indicator (*)"},
    {107, "Math div 2-nd Indicator (/)"},
    {109, "Max of indicators"},
    {110, "Min of indicators"},
    {200, "Logical AND"},
    {201, "Logical OR"},
    {202, "Logical NOT"},
    {203, "Logical XOR"},
}};

// Operators that compare with or compute from the row's typed value; all others take a second
// object line.
inline constexpr bool IsKPaintValueOperator(uint32_t code)
{
    return (code >= 1 && code <= 6) || (code >= 100 && code <= 103);
}

// How a row joins the result of the rows before it; index = join code.
inline constexpr std::array<const char*, 7> kKPaintJoins = {
    "None", "AND", "OR", "+ (Plus)", "- (Minus)", "* (Multiply)", "/ (Divide)"};

// The glyphs of "Mark with:"; index = marker code / 2.
inline constexpr std::array<const char*, 15> kKPaintMarkers = {
    "Rectangle", "Diamond", "ArrowUp", "ArrowDown", "Circle", "Exclamation", "Question", "R.I.P.",
    "Star",      "Comet",   "Exit",    "Entry",     "Trend Up", "Trend Down", "Vertical Line"};

} // namespace kh
