#pragma once
// Number fields: every dialog, sheet and window reads what the user typed through these, and
// shows numbers with FormatNumber / FormatDouble (core/kit/helpers.h), so neither depends on the
// process locale. A field is read whole or refused: a period or a comma is the decimal mark,
// anything else that is not a number gets the field's own message.

#include <cstdint>
#include <optional>

#include <QString>

class QIntValidator;
class QLineEdit;
class QObject;
class QWidget;

namespace kh {

// A number as typed (ParseNumber): nothing when the text is not one.
std::optional<double> ReadNumber(const QLineEdit* edit);
// A number a 32-bit float field can hold: also nothing beyond its range.
std::optional<float> ReadFloat(const QLineEdit* edit);
// A whole number of 32 bits: nothing for any other text ("1.5", "12abc", "").
std::optional<int32_t> ReadInt(const QLineEdit* edit);

// The field's messages: "<label>: enter a number." and "<label>: enter a whole number." (the
// label without its colon and accelerator), with "from <lo> to <hi>" when the field has a range.
QString NumberMessage(const QString& label);
QString WholeNumberMessage(const QString& label);
QString WholeNumberMessage(const QString& label, int64_t lo, int64_t hi);
QString NumberMessage(const QString& label, double lo, double hi);

// Tells the user `message` over `owner` and puts the field in front, its text selected; false,
// so that a check can `return RefuseField(...)`.
bool RefuseField(QWidget* owner, QLineEdit* edit, const QString& message);

// A validator of whole numbers lo..hi that reads digits as ReadInt does: no group separators,
// whatever the locale.
QIntValidator* WholeNumberValidator(int lo, int hi, QObject* parent);

} // namespace kh
