/*
 * Shows a colour in a small clickable frame and lets the user pick another, with helpers for
 * dialog headings and messages. A click goes through PickColour to one shared picker, which is the
 * Qt colour dialog unless SetColourPicker has put another in its place. The swatch then takes the
 * new colour and emits colourChanged only if the picker reports a choice.
 */
#include "ui/swatch.h"

#include "chart/model/gdi.h"
#include "platform/msgbox.h"
#include "ui/dialogkit.h"

#include <QColorDialog>
#include <QLabel>
#include <QMouseEvent>

namespace kh {

namespace {

ColourPicker& Picker()
{
    static ColourPicker picker = PickColourWithDialog;
    return picker;
}

} // namespace

bool PickColourWithDialog(COLORREF& colour, QWidget* owner)
{
    const QColor c = QColorDialog::getColor(ToQColor(colour), owner ? owner : ActiveWindow());
    if (!c.isValid())
        return false;
    colour = ToColorRef(c);
    return true;
}

ColourPicker SetColourPicker(ColourPicker picker)
{
    // Returned so that the caller can reinstall it later; an empty argument brings back the Qt
    // dialog, so PickColour still has something to call.
    ColourPicker old = std::move(Picker());
    Picker() = picker ? std::move(picker) : ColourPicker(PickColourWithDialog);
    return old;
}

bool PickColour(COLORREF& colour, QWidget* owner)
{
    return Picker()(colour, owner);
}

CColourSwatch::CColourSwatch(int id, COLORREF colour, QWidget* parent) : QFrame(parent), m_colour(colour)
{
    Name(this, id);
    setFrameShape(QFrame::Box);
    setMinimumSize(40, 18);
    setAutoFillBackground(true);
    Refresh();
}

void CColourSwatch::SetColour(COLORREF c)
{
    m_colour = c;
    Refresh();
}

void CColourSwatch::SetPainted(bool on)
{
    m_painted = on;
    Refresh();
}

void CColourSwatch::Refresh()
{
    // Starting from the parent's palette each time lets an unpainted swatch blend into its
    // surroundings instead of keeping the last colour.
    QPalette p = parentWidget() ? parentWidget()->palette() : palette();
    if (m_painted)
        p.setColor(QPalette::Window, ToQColor(m_colour));
    setPalette(p);
    update();
}

void CColourSwatch::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing the button outside the frame abandons the click.
    if (e->button() != Qt::LeftButton || !isEnabled() || !rect().contains(e->position().toPoint()))
        return;
    COLORREF c = m_colour;
    if (!PickColour(c, ActiveWindow()))
        return;  // a cancelled dialog leaves the swatch as it was
    // Only this path emits the signal; a SetColour call from code stays silent.
    SetColour(c);
    Q_EMIT colourChanged(c);
}

QLabel* Heading(QWidget* parent, uint32_t dialog, int id)
{
    auto* l = new QLabel(DialogText(dialog, uint32_t(id)), parent);
    l->setTextFormat(Qt::PlainText);
    Name(l, id);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(14);
    f.setWeight(QFont::ExtraBold);
    l->setFont(f);
    return l;
}

void ShowDialogMessage(QWidget* owner, const QString& text)
{
    MessageBox(owner, text, QString(), MB_OK);
}

} // namespace kh
