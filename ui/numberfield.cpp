/*
 * Turns the text of edit fields into numbers, builds the messages for refused input and brings a
 * refused field to the user. The readers return an empty optional instead of a substitute value,
 * so a caller can tell a typed 0 from unusable text. It can then pass one of the messages to
 * RefuseField and return that call's false as its own answer.
 */
#include "ui/numberfield.h"

#include <cmath>
#include <limits>

#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>

#include "core/kit/helpers.h"
#include "ui/swatch.h"

namespace kh {

namespace {

// "Period:" and "&Price" name the field as "Period" and "Price".
QString FieldName(QString label)
{
    label.remove(u'&');
    label = label.trimmed();
    while (label.endsWith(u':'))
        label.chop(1);
    return label.trimmed();
}

QString Prefixed(const QString& label, const QString& request)
{
    const QString name = FieldName(label);
    if (name.isEmpty()) {
        // Without a name the request stands alone as a sentence: "enter a number." becomes "Enter
        // a number."
        QString r = request;
        r[0] = r[0].toUpper();
        return r;
    }
    return name + QStringLiteral(": ") + request;
}

} // namespace

std::optional<double> ReadNumber(const QLineEdit* edit)
{
    return ParseNumber(edit->text());
}

std::optional<float> ReadFloat(const QLineEdit* edit)
{
    const std::optional<double> v = ReadNumber(edit);
    // Checked while still a double, since converting a value beyond float's range is undefined:
    // 1e39 is refused here.
    if (!v || std::abs(*v) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*v);
}

std::optional<int32_t> ReadInt(const QLineEdit* edit)
{
    const std::optional<int64_t> v = ParseWholeNumber(edit->text());
    // Parsed in 64 bits so that 3000000000 is seen as too large rather than wrapped.
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(*v);
}

QString NumberMessage(const QString& label)
{
    return Prefixed(label, QStringLiteral("enter a number."));
}

QString WholeNumberMessage(const QString& label)
{
    return Prefixed(label, QStringLiteral("enter a whole number."));
}

QString WholeNumberMessage(const QString& label, int64_t lo, int64_t hi)
{
    return Prefixed(label, QStringLiteral("enter a whole number from %1 to %2.").arg(lo).arg(hi));
}

QString NumberMessage(const QString& label, double lo, double hi)
{
    // As many digits as a float holds: a bound of a million reads 1000000, not 1e+06.
    return Prefixed(label, QStringLiteral("enter a number from %1 to %2.").arg(lo, 0, 'g', 7).arg(hi, 0, 'g', 7));
}

// A tab widget keeps its pages in an inner stack, so a page's grandparent is the tab widget; the
// climb goes on to the top and so turns nested tabs too.
bool RefuseField(QWidget* owner, QLineEdit* edit, const QString& message)
{
    // A field on a page of tabs: that page comes to the front first.
    for (QWidget* w = edit; w && w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()); tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
    ShowDialogMessage(owner, message);
    edit->setFocus();
    edit->selectAll();
    return false;
}

QIntValidator* WholeNumberValidator(int lo, int hi, QObject* parent)
{
    auto* v = new QIntValidator(lo, hi, parent);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    v->setLocale(c);
    return v;
}

} // namespace kh
