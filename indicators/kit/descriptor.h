#pragma once
// What an indicator kind is, stated once as a constexpr table: ids, texts, registry stem, block
// sizes, output lines and how each is drawn, pane and scale, digits, default levels, and which
// sheet or editor edits it. The kit's generic slots (kitindicator.h) read it; a kind adds only
// its blocks, its calculation and its label.

#include <cstdint>
#include <span>

#include "chart/model/kinds.h"

namespace kh {

using COLORREF = uint32_t;

// Line record of an appearance block, width as f32 (most kinds) or i32 (some older kinds).
struct sLineF {
    int32_t showMarker = 1;
    COLORREF markerTextColor = 0xF0F0F0;
    int32_t penStyle = 0;
    float width = 1.0f;
    COLORREF lineColor = 0;
};
struct sLineI {
    int32_t showMarker = 1;
    COLORREF markerTextColor = 0xF0F0F0;
    int32_t penStyle = 0;
    int32_t width = 1;
    COLORREF lineColor = 0;
};
static_assert(sizeof(sLineF) == 20 && sizeof(sLineI) == 20);

enum class eWidth : uint8_t { F32, I32 };
enum class eUi : uint8_t { None, Sheet, Editor };

// One output line: its name in the line table, where its line record sits in the appearance
// block (-1: not drawn by the generic painter), and its texts.
struct sOutputLine {
    const char16_t* name = u"Value";
    int lineRecord = 0;
    eWidth width = eWidth::F32;
    int plotStyle = 0;                      // CIndicator::ePlotStyle
    const char16_t* valuePrefix = nullptr;  // value text "MA: 1.2345  +0.0001"
    const char16_t* cursorName = nullptr;   // cursor text "MA Value: 1.2345"
    bool inRange = true;                    // widens the pane's scale
    // Byte offset of the line record whose width this line is drawn with (-1: its own); the
    // band kinds draw both bands with the upper record's width.
    int widthRecord = -1;
};

// A level the kind's constructor puts into a new object's level list.
struct sDefaultLevel {
    double value = 0;
    float width = 1.0f;
    uint32_t style = 1;
    COLORREF colour = 0xC80000;
};

struct sIndicatorDescriptor {
    uint32_t kindId = 0;
    const char16_t* className = nullptr;    // "CMoving"
    const char16_t* displayName = nullptr;  // kind name of the object header, "Moving Average"
    sCatalogueEntry catalogue;              // where the add dialog lists it; category 0: not listed
    const char16_t* key = nullptr;          // key string and name atom
    const char16_t* stem = nullptr;         // registry defaults stem + "Param" / "Appearance"
    const char16_t* appearanceKey = nullptr;  // the appearance default's own name ("RSIAppearanceEx")
    uint32_t paramSize = 0;
    uint32_t appearanceSize = 0;
    std::span<const sOutputLine> outputs;
    // The output dependants take by default; the source line this kind asks of a new source
    // (-1: the source's own default).
    int defaultLine = 0;
    int preferredSourceLine = -1;
    bool ownPane = false;
    // Scale atom text of an own-pane kind ("Scale…", "Scale100"); null: the source's scale.
    const char16_t* scaleKey = nullptr;
    // Digits taken from the source on every synchronisation, or fixed.
    bool digitsFromSource = true;
    int digits = 0;
    std::span<const sDefaultLevel> levels;
    // Byte offset of the i32 input series index in the parameter block; -1: fixed inputs.
    int seriesField = 0;
    // Painted widths below one pixel are raised to one (most kinds; not the plain averages).
    bool widthAtLeastOne = true;
    // The label is built from the built-in values before the stored defaults are read.
    bool labelBeforeDefaults = false;
    // How many outputs, from the first, put a cursor marker on the price scale (0: none).
    int priceMarkers = 0;
    // Lines are painted from the last output to the first (the first ends on top).
    bool paintLastFirst = false;
    // The value text carries the change from the bar before ("1.2345  +0.0001"); else the value.
    bool valueChange = true;
    eUi ui = eUi::Sheet;
    uint32_t helpContext = 0;               // 0: Help does nothing
    const char16_t* sheetCaption = nullptr; // "Moving Average Settings" / "ZigZag Properties"
    const char16_t* dialogsName = nullptr;  // "Dialogs" value of an editor's advanced fold
    // Name atom text where it is not the key (the name the add-indicator dialog lists).
    const char16_t* nameAtom = nullptr;
};

} // namespace kh
