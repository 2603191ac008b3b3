#pragma once
// What the chart dialogs share: a colour swatch (a static painted with its colour while it is
// "painted", with the dialog's own background otherwise; a click asks for a new colour), the
// colour picker it asks (tests replace it), the bold section headings and the dialogs' plain
// message box.

#include <cstdint>
#include <functional>

#include <QFrame>
#include <QString>

#include "platform/filetime.h"

class QLabel;

namespace kh {

using COLORREF = uint32_t;

// Asks for a colour preset with `colour`; true with the chosen one in it.
using ColourPicker = std::function<bool(COLORREF& colour, QWidget* owner)>;
// The standard colour dialog over the active window.
bool PickColourWithDialog(COLORREF& colour, QWidget* owner);
// The picker the dialogs use; returns the previous one. Tests install their own.
ColourPicker SetColourPicker(ColourPicker picker);
bool PickColour(COLORREF& colour, QWidget* owner);

class CColourSwatch : public QFrame {
    Q_OBJECT
public:
    CColourSwatch(int id, COLORREF colour, QWidget* parent);

    COLORREF Colour() const { return m_colour; }
    void SetColour(COLORREF c);
    // Without paint the swatch shows the dialog's background, not its colour.
    void SetPainted(bool on);
    bool Painted() const { return m_painted; }

Q_SIGNALS:
    // The user chose a new colour.
    void colourChanged(COLORREF colour);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Refresh();
    COLORREF m_colour;
    bool m_painted = true;
};

// A section heading: "Segoe UI", 14 px, extra-bold.
QLabel* Heading(QWidget* parent, uint32_t dialog, int id);

// A box with an empty caption and an OK button, owned by `owner`.
void ShowDialogMessage(QWidget* owner, const QString& text);

} // namespace kh
