#pragma once
// The declarative control table of indicator pages and editors: each row binds one control of a
// dialog to a field of the parameter or appearance block by its byte offset, so a kind's page is
// a table, not code. `CControlTable` builds the rows into a page, shows the fields in them
// (Load), refuses a number the user typed that does not read (Validate, ui/numberfield.h),
// writes what they show back (Store) and keeps the enable rules (a "Show" check enabling
// its text-colour swatch, a radio enabling its edit).

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <QObject>
#include <QString>

class QGridLayout;
class QWidget;

namespace kh {

class CChartObject;

enum class eBlock : uint8_t { Param, Appearance };

enum class eCtl : uint8_t {
    Int,          // i32 edit, a whole number
    Float,        // f32 edit shown with `decimals` places, a number within a float's range
    Double,       // f64 edit, likewise, a number
    FloatDouble,  // f64 edit whose typed value passes through an f32 first (0.1 kept as float 0.1)
    WholeFloat,   // f32 edit shown and read as a whole number (the levels' width)
    Style,        // i32 pen style, with "Invisible" (5)
    StyleNoNull,  // i32 pen style, the five drawn styles only
    Colour,       // COLORREF swatch; a click asks for a colour and keeps it in the field
    Check,        // i32 0/1
    Radio,        // i32 equal to `value` while checked
    Series,       // i32 output line of the source, the source's line names
    Enum,         // i32 part of a field chosen from resource strings (see sControl::unit)
    NoHighLow,    // i32 "No", "High", "Low"; a negative value shows one entry higher (-1: "No")
    Heading,      // a bold heading ("Apply to"), no field
    Label,        // a static text with an id (enabled by a rule), no field
    CheckNot,     // i32 0/1, ticked while the field is 0 ("use the fixed value" over a compute flag)
};

struct sControl {
    eCtl kind = eCtl::Int;
    int id = 0;
    int offset = -1;
    eBlock block = eBlock::Param;
    // Text id (within the dialog) of the label before the control; 0: none. A label below
    // IDC_LABEL is named by its id so that rules may disable it with the control. A heading or
    // a static text shows this text (its own id's when 0); its id may be -1.
    uint32_t label = 0;
    int decimals = 0;
    // Enum: `items` resource strings from `firstItem`. The combo picks (field % modulo) / unit
    // (no modulo when 0) and writes its index in that place: Moving Average's type takes its
    // method with unit 1, modulo 100000 and its value unit with unit 100000.
    uint32_t firstItem = 0;
    int items = 0;
    int32_t unit = 1;
    int32_t modulo = 0;
    int32_t value = 0;  // Radio
    // Check or radio whose state enables the control and its label (a swatch is painted only
    // while enabled); 0: always enabled.
    int enabledBy = 0;
    // Hidden while an editor's "Show advanced options" is off.
    bool advanced = false;
    // A read value outside [lo, hi] is brought to the nearer end (when lo < hi).
    float lo = 0, hi = 0;
    // Enum: the field holds the entry's index plus this (T3's pass count 1..6 over "T1"…"T6").
    int32_t base = 0;
    // A read value outside [lo, hi] is refused with the range instead: a value the object would
    // not keep as typed.
    bool refuseOutside = false;
};

struct sTableContext {
    uint32_t dialog = 0;
    std::span<uint8_t> param;
    std::span<uint8_t> appearance;
    // The object whose lines the data-series combos list, and whether they may be chosen.
    const CChartObject* source = nullptr;
    bool canChooseSource = false;
};

// The text of a control of a dialog, else the text every sheet shares for that control id.
QString SheetText(uint32_t dialog, uint32_t id);

class CControlTable : public QObject {
    Q_OBJECT
public:
    // Builds the rows into `grid` of `page` (labels in column 0, controls in column 1) and shows
    // the fields. `changed` runs on every edit, selection or click by the user.
    CControlTable(QWidget* page, QGridLayout* grid, sTableContext context, std::span<const sControl> rows,
                  std::function<void()> changed);

    void Load();
    // Every number control the user can edit (enabled, not folded away) reads; false after
    // its message, with the control in front.
    bool Validate();
    // A number control that does not read leaves its field as it is.
    void Store();
    // The enable rules and the advanced fold.
    void Refresh();
    void SetAdvancedShown(bool on);
    QWidget* Control(int id) const;

private:
    struct sRow {
        sControl c;
        QWidget* widget = nullptr;
        QWidget* label = nullptr;
    };
    uint8_t* Field(const sControl& c) const;
    bool Editable(const sRow& r) const;
    bool StateOf(int id) const;
    QWidget* m_page;
    sTableContext m_ctx;
    std::vector<sRow> m_rows;
    std::function<void()> m_changed;
    bool m_advanced = true;
};

} // namespace kh
