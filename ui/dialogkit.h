#pragma once
// How every dialog of the program is built: texts from the resource table by dialog and control
// id, each control's objectName its numeric id, modal over the active window.

#include <cstdint>

#include <QString>
#include <QStringList>

class QBoxLayout;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace kh {

// The text of a control (0: the caption) of a dialog.
QString DialogText(uint32_t dialog, uint32_t control);
// Names a control by its id.
void Name(QWidget* w, int id);
// A static text of the dialog (plain text; static texts have id -1).
QLabel* Label(QWidget* parent, uint32_t dialog, uint32_t control);
// A push button that ends nothing by itself and is not a default button unless made one.
QPushButton* Button(QDialog* dlg, uint32_t dialog, int id);
// The OK (1, default) and Cancel (2) row at the right of `into`, ending the dialog; the OK button.
QPushButton* OkCancel(QDialog* dlg, uint32_t dialog, QBoxLayout* into);
// The dialog's id, caption and modality.
void Caption(QDialog* dlg, uint32_t dialog);
// The title, with the dialog at least as wide as the window manager needs to show it whole.
void WholeCaption(QDialog* dlg, const QString& title);
// The window dialogs open over.
QWidget* ActiveWindow();
// A search box's drop-down becomes `entries`, what was typed stays in the edit, and the list
// opens when it holds something and `mayOpen` (its window is shown). While it is open, typing
// still goes to the edit.
void RefillSearchBox(QComboBox* box, const QStringList& entries, bool mayOpen);

} // namespace kh
