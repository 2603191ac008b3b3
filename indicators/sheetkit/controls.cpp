/*
 * Turns a table of sControl rows into widgets on a grid and moves values between them and two raw
 * byte blocks, the parameters and the appearance. Each row names a block, an offset and a kind,
 * and the kind fixes both the widget and the width of the field. The constructor builds the
 * widgets and loads them; later the owner calls Validate and then Store, which relies on
 * unreadable input having been refused. Refresh keeps visibility and enabling in step with the
 * tick boxes, and Validate relies on that state to skip what the user cannot edit.
 */
#include "indicators/sheetkit/controls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "chart/model/chartobject.h"
#include "core/kit/helpers.h"
#include "resources/sheetstrings.h"
#include "resources/resources.h"
#include "ui/dialogkit.h"
#include "ui/linestyle.h"
#include "ui/numberfield.h"
#include "ui/swatch.h"

namespace kh {

namespace {

// Edits of the dialogs take at most 31 characters.
constexpr int kEditChars = 31;

// These are the kinds built as a QLineEdit; Validate and Store cast the widget on the strength of
// this answer, so a new number kind has to be added here too.
bool IsNumber(eCtl kind)
{
    return kind == eCtl::Int || kind == eCtl::Float || kind == eCtl::Double || kind == eCtl::FloatDouble ||
           kind == eCtl::WholeFloat;
}

bool IsWhole(eCtl kind) { return kind == eCtl::Int || kind == eCtl::WholeFloat; }

// What a number control holds, as its field's type takes it: nothing when it does not read.
std::optional<double> ReadControl(eCtl kind, const QLineEdit* edit)
{
    // Every int32_t and every float fits a double exactly, so one return type serves all kinds
    // without loss.
    if (IsWhole(kind)) {
        const std::optional<int32_t> v = ReadInt(edit);
        return v ? std::optional<double>(*v) : std::nullopt;
    }
    // FloatDouble is read as a float although its field is a double, so text beyond the range of
    // float does not read.
    if (kind == eCtl::Float || kind == eCtl::FloatDouble) {
        const std::optional<float> v = ReadFloat(edit);
        return v ? std::optional<double>(*v) : std::nullopt;
    }
    return ReadNumber(edit);
}

template <class T>
T Get(const uint8_t* p)
{
    T v;
    // The blocks are plain bytes at arbitrary offsets, so values are copied rather than reached
    // through a cast pointer, which could break alignment and aliasing rules.
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void Put(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Size 0 marks kinds that only show text. Field returns null for them, which is how Load, Validate
// and Store pass them over. A new kind with an 8-byte field needs its own case, or the bounds
// check would let it run past the block.
size_t FieldSize(eCtl kind)
{
    switch (kind) {
    case eCtl::Double:
    case eCtl::FloatDouble: return 8;
    case eCtl::Heading:
    case eCtl::Label: return 0;
    default: return 4;
    }
}

template <class T>
T Limited(T v, const sControl& c)
{
    // A range counts only when lo is below hi; equal bounds mean no limit. With 1 to 1000, a value
    // of 0.5 becomes 1.
    if (c.lo < c.hi)
        v = std::clamp(v, T(c.lo), T(c.hi));
    return v;
}

} // namespace

QString SheetText(uint32_t dialog, uint32_t id)
{
    // The dialog's own text wins, and the common sheet's text stands in when that is empty.
    const QString own = DialogText(dialog, id);
    return own.isEmpty() ? DialogText(res::IDD_SHEET_COMMON, id) : own;
}

CControlTable::CControlTable(QWidget* page, QGridLayout* grid, sTableContext context, std::span<const sControl> rows,
                             std::function<void()> changed)
    : QObject(page), m_page(page), m_ctx(context), m_changed(std::move(changed))
{
    // Starts below the rows the caller's grid already has.
    int line = grid->rowCount();
    for (const sControl& c : rows) {
        sRow row{c};
        const bool isText = c.kind == eCtl::Heading || c.kind == eCtl::Label;
        // For a heading or label, c.label replaces the id its text is looked up by; for other
        // kinds it names a separate caption in the first column.
        const uint32_t textId = isText && c.label ? c.label : uint32_t(c.id);
        if (c.label && !isText) {
            QLabel* l = new QLabel(SheetText(m_ctx.dialog, c.label), page);
            l->setTextFormat(Qt::PlainText);
            l->setObjectName(c.label < res::IDC_LABEL ? QString::number(c.label) : QStringLiteral("-1"));
            row.label = l;
        }
        // Refresh runs before the owner's callback, so the callback already sees the new enabled
        // states. The edit, combo and button signals used below are those Qt emits for user
        // actions only, so filling the widgets in Load does not report a change.
        auto user = [this] {
            Refresh();
            if (m_changed)
                m_changed();
        };
        switch (c.kind) {
        case eCtl::Int:
        case eCtl::Float:
        case eCtl::Double:
        case eCtl::FloatDouble:
        case eCtl::WholeFloat: {
            auto* e = new QLineEdit(page);
            e->setMaxLength(kEditChars);
            connect(e, &QLineEdit::textEdited, this, user);
            row.widget = e;
            break;
        }
        case eCtl::Style:
        case eCtl::StyleNoNull: {
            auto* combo = new CLineStyleCombo(c.id, c.kind == eCtl::Style, page);
            connect(combo, &QComboBox::activated, this, user);
            row.widget = combo;
            break;
        }
        case eCtl::Colour: {
            auto* swatch = new CColourSwatch(c.id, 0, page);
            // A chosen colour goes into the block at once, while other kinds wait for Store. The
            // row is captured by value because the caller's span need not outlive the constructor.
            connect(swatch, &CColourSwatch::colourChanged, this, [this, c, user](COLORREF chosen) {
                if (uint8_t* f = Field(c))
                    Put<uint32_t>(f, chosen);
                user();
            });
            row.widget = swatch;
            break;
        }
        case eCtl::Check:
        case eCtl::CheckNot: {
            auto* box = new QCheckBox(SheetText(m_ctx.dialog, uint32_t(c.id)), page);
            connect(box, &QCheckBox::clicked, this, user);
            row.widget = box;
            break;
        }
        case eCtl::Radio: {
            auto* radio = new QRadioButton(SheetText(m_ctx.dialog, uint32_t(c.id)), page);
            connect(radio, &QRadioButton::clicked, this, user);
            row.widget = radio;
            break;
        }
        case eCtl::Series: {
            auto* combo = new QComboBox(page);
            // Without a source the list stays empty, Load selects nothing, and Store then keeps
            // the series the block has.
            if (m_ctx.source)
                for (int i = 0; i < m_ctx.source->GetLineCount(); ++i)
                    combo->addItem(m_ctx.source->GetLineName(i));
            connect(combo, &QComboBox::activated, this, user);
            row.widget = combo;
            break;
        }
        case eCtl::Enum:
        case eCtl::NoHighLow: {
            auto* combo = new QComboBox(page);
            if (c.kind == eCtl::NoHighLow)
                combo->addItems({QStringLiteral("No"), QStringLiteral("High"), QStringLiteral("Low")});
            else
                for (int i = 0; i < c.items; ++i)
                    combo->addItem(res::String(c.firstItem + uint32_t(i)));
            connect(combo, &QComboBox::activated, this, user);
            row.widget = combo;
            break;
        }
        case eCtl::Heading: {
            QLabel* h = Heading(page, m_ctx.dialog, c.id);
            h->setText(SheetText(m_ctx.dialog, textId));
            row.widget = h;
            break;
        }
        case eCtl::Label: {
            auto* l = new QLabel(SheetText(m_ctx.dialog, textId), page);
            l->setTextFormat(Qt::PlainText);
            row.widget = l;
            break;
        }
        }
        Name(row.widget, c.id);
        // Boxes, radios and headings without a caption span both columns; other widgets stay in
        // the second, in line with the captioned ones.
        const bool wide = !row.label && (c.kind == eCtl::Check || c.kind == eCtl::CheckNot || c.kind == eCtl::Radio || c.kind == eCtl::Heading);
        if (row.label)
            grid->addWidget(row.label, line, 0);
        if (wide)
            grid->addWidget(row.widget, line, 0, 1, 2);
        else
            grid->addWidget(row.widget, line, 1);
        ++line;
        m_rows.push_back(row);
    }
    if (!m_ctx.canChooseSource)
        for (sRow& r : m_rows)
            if (r.c.kind == eCtl::Series) {
                r.widget->setEnabled(false);
                if (r.label)
                    r.label->setEnabled(false);
            }
    // Comes last because Load and the Refresh at its end walk the finished rows.
    Load();
}

uint8_t* CControlTable::Field(const sControl& c) const
{
    const std::span<uint8_t> block = c.block == eBlock::Param ? m_ctx.param : m_ctx.appearance;
    const size_t size = FieldSize(c.kind);
    // The sign is tested before the cast, as a negative offset would turn into a huge size_t. A
    // 4-byte field at offset 32 just fits a 36-byte block; at offset 36 it yields null and the row
    // is left alone.
    if (c.offset < 0 || size == 0 || size_t(c.offset) + size > block.size())
        return nullptr;
    return block.data() + c.offset;
}

QWidget* CControlTable::Control(int id) const
{
    for (const sRow& r : m_rows)
        if (r.c.id == id)
            return r.widget;
    return nullptr;
}

void CControlTable::Load()
{
    for (const sRow& r : m_rows) {
        const uint8_t* f = Field(r.c);
        if (!f)
            continue;
        const sControl& c = r.c;
        switch (c.kind) {
        case eCtl::Int: static_cast<QLineEdit*>(r.widget)->setText(QString::number(Get<int32_t>(f))); break;
        case eCtl::Float: static_cast<QLineEdit*>(r.widget)->setText(FormatNumber(Get<float>(f), c.decimals)); break;
        case eCtl::Double:
        case eCtl::FloatDouble: static_cast<QLineEdit*>(r.widget)->setText(FormatDouble(Get<double>(f), c.decimals)); break;
        case eCtl::WholeFloat: {
            const float w = Get<float>(f);
            // Converting a float outside the range of int32_t is undefined, so the value is
            // clamped first, and infinities and NaN show as 0. The cast drops the fraction: 2.7
            // shows as 2.
            const int32_t whole = std::isfinite(w) ? int32_t(std::clamp(w, -2.0e9f, 2.0e9f)) : 0;
            static_cast<QLineEdit*>(r.widget)->setText(QString::number(whole));
            break;
        }
        case eCtl::Style:
        case eCtl::StyleNoNull: static_cast<CLineStyleCombo*>(r.widget)->SetStyle(Get<int32_t>(f)); break;
        case eCtl::Colour: static_cast<CColourSwatch*>(r.widget)->SetColour(Get<uint32_t>(f)); break;
        case eCtl::Check: static_cast<QCheckBox*>(r.widget)->setChecked(Get<int32_t>(f) != 0); break;
        case eCtl::CheckNot: static_cast<QCheckBox*>(r.widget)->setChecked(Get<int32_t>(f) == 0); break;
        // Radios of one group share a field, and the one whose value equals it is checked.
        case eCtl::Radio: static_cast<QRadioButton*>(r.widget)->setChecked(Get<int32_t>(f) == c.value); break;
        case eCtl::Series:
        case eCtl::Enum:
        case eCtl::NoHighLow: {
            auto* combo = static_cast<QComboBox*>(r.widget);
            int32_t v = Get<int32_t>(f);
            if (c.kind == eCtl::Enum) {
                // An Enum may occupy only part of its number. With modulo 100, unit 10 and base 1,
                // a field of 1234 gives 34, then 3, then index 2. Store reverses this without
                // disturbing the other digits.
                if (c.modulo > 0)
                    v %= c.modulo;
                v = v / std::max(c.unit, 1) - c.base;
            } else if (c.kind == eCtl::NoHighLow && v < 0) {
                // Moves -1 to 0, so it shows as "No"; anything lower stays negative and selects
                // nothing.
                ++v;
            }
            combo->setCurrentIndex(v >= 0 && v < combo->count() ? v : -1);
            break;
        }
        case eCtl::Heading:
        case eCtl::Label: break;
        }
    }
    // The enabled states depend on the boxes just loaded, so this cannot come earlier.
    Refresh();
}

bool CControlTable::Editable(const sRow& r) const
{
    // A greyed or folded-away field must not block the sheet with a message about something the
    // user cannot reach.
    return r.widget->isEnabled() && (m_advanced || !r.c.advanced);
}

// Stops at the first bad field in table order, so the user gets one message at a time. It changes
// no field.
bool CControlTable::Validate()
{
    for (const sRow& r : m_rows) {
        if (!IsNumber(r.c.kind) || !Field(r.c) || !Editable(r))
            continue;
        auto* edit = static_cast<QLineEdit*>(r.widget);
        const std::optional<double> v = ReadControl(r.c.kind, edit);
        // Both bounds are allowed values. Without refuseOutside a number beyond the range passes
        // here and Store clamps it.
        const bool outside = v && r.c.refuseOutside && r.c.lo < r.c.hi && (*v < r.c.lo || *v > r.c.hi);
        if (v && !outside)
            continue;
        QString label = r.label ? static_cast<QLabel*>(r.label)->text() : SheetText(m_ctx.dialog, uint32_t(r.c.id));
        // A field with a range names it whatever was wrong with the text (1e39 is no float).
        if (r.c.lo < r.c.hi)
            return RefuseField(m_page, edit,
                               IsWhole(r.c.kind) ? WholeNumberMessage(label, int64_t(r.c.lo), int64_t(r.c.hi))
                                                 : NumberMessage(label, double(r.c.lo), double(r.c.hi)));
        return RefuseField(m_page, edit, IsWhole(r.c.kind) ? WholeNumberMessage(label) : NumberMessage(label));
    }
    return true;
}

// Writes hidden and disabled rows too, so their fields are rewritten from what the widgets hold.
void CControlTable::Store()
{
    for (const sRow& r : m_rows) {
        uint8_t* f = Field(r.c);
        if (!f)
            continue;
        const sControl& c = r.c;
        // A number that does not read (Validate has refused it where the user can edit it)
        // leaves its field as it is.
        std::optional<double> number;
        // The assignment inside the condition is intended: it reads the number once for the cases
        // below, which can then dereference it.
        if (IsNumber(c.kind) && !(number = ReadControl(c.kind, static_cast<QLineEdit*>(r.widget))))
            continue;
        switch (c.kind) {
        case eCtl::Int: Put<int32_t>(f, Limited(int32_t(*number), c)); break;
        case eCtl::Float: Put<float>(f, float(Limited(*number, c))); break;
        // Rounded to float and widened again, so the double holds just what a float can: 0.1 is
        // stored as about 0.1000000015.
        case eCtl::FloatDouble: Put<double>(f, double(float(Limited(*number, c)))); break;
        case eCtl::Double: Put<double>(f, Limited(*number, c)); break;
        case eCtl::WholeFloat: Put<float>(f, float(Limited(int32_t(*number), c))); break;
        case eCtl::Style:
        case eCtl::StyleNoNull: Put<int32_t>(f, static_cast<CLineStyleCombo*>(r.widget)->Style()); break;
        case eCtl::Colour: Put<uint32_t>(f, static_cast<CColourSwatch*>(r.widget)->Colour()); break;
        case eCtl::Check: Put<int32_t>(f, static_cast<QCheckBox*>(r.widget)->isChecked() ? 1 : 0); break;
        case eCtl::CheckNot: Put<int32_t>(f, static_cast<QCheckBox*>(r.widget)->isChecked() ? 0 : 1); break;
        case eCtl::Radio:
            // Only the checked radio writes; otherwise the unchecked ones sharing the field would
            // overwrite its choice.
            if (static_cast<QRadioButton*>(r.widget)->isChecked())
                Put<int32_t>(f, c.value);
            break;
        case eCtl::Series:
            // Without the choice the block keeps its series.
            if (m_ctx.canChooseSource && static_cast<QComboBox*>(r.widget)->currentIndex() >= 0)
                Put<int32_t>(f, static_cast<QComboBox*>(r.widget)->currentIndex());
            break;
        // No selection, index -1, is stored as 0, the "No" item.
        case eCtl::NoHighLow: Put<int32_t>(f, std::max(static_cast<QComboBox*>(r.widget)->currentIndex(), 0)); break;
        case eCtl::Enum: {
            const int32_t unit = std::max(c.unit, 1);
            // Worked in 64 bits so that the sum cannot overflow before it is clamped to int32_t
            // below.
            const int64_t old = Get<int32_t>(f);
            const int64_t rest = c.modulo > 0 ? old % c.modulo : old;
            const int64_t part = rest / unit - c.base;
            const int64_t chosen = std::max(static_cast<QComboBox*>(r.widget)->currentIndex(), 0);
            // Only the difference between the new and the old choice is added. In the example
            // given in Load, choosing index 4 over index 2 turns 1234 into 1234 + 2 * 10 = 1254,
            // and the leading 12 and the last digit survive.
            const int64_t v = old + (chosen - part) * unit;
            Put<int32_t>(f, int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max())));
            break;
        }
        case eCtl::Heading:
        case eCtl::Label: break;
        }
    }
}

bool CControlTable::StateOf(int id) const
{
    // Covers tick boxes and radios alike. An id that is missing or belongs to another kind of
    // widget counts as off, so rows depending on it are disabled.
    const auto* b = qobject_cast<const QAbstractButton*>(Control(id));
    return b && b->isChecked();
}

void CControlTable::Refresh()
{
    for (const sRow& r : m_rows) {
        r.widget->setVisible(m_advanced || !r.c.advanced);
        if (r.label)
            r.label->setVisible(m_advanced || !r.c.advanced);
        // Rows that depend on no box keep their enabled state, which preserves the series rows the
        // constructor disabled.
        if (!r.c.enabledBy)
            continue;
        const bool on = StateOf(r.c.enabledBy);
        r.widget->setEnabled(on);
        if (r.label)
            r.label->setEnabled(on);
        if (auto* swatch = qobject_cast<CColourSwatch*>(r.widget))
            swatch->SetPainted(on);
    }
}

void CControlTable::SetAdvancedShown(bool on)
{
    // Validate reads this flag as well, so unfolding the advanced rows also makes their numbers
    // subject to its checks.
    m_advanced = on;
    Refresh();
}

} // namespace kh
