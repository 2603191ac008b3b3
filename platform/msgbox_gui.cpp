#include "platform/msgbox_gui.h"

#include "platform/msgbox.h"

#include <QMessageBox>
#include <QWidget>

namespace kh {

void InstallGuiMessageBoxes()
{
    SetMessageBoxPresenter([](void* owner, const MessageBoxCall& call) -> int {
        QMessageBox box(static_cast<QWidget*>(owner));
        box.setWindowTitle(call.caption);
        box.setText(call.text);
        switch (call.type & MB_ICONMASK) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct B { QMessageBox::StandardButton b; int id; };
        std::vector<B> buttons;
        switch (call.type & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        default: buttons = {{QMessageBox::Ok, IDOK}}; break;
        }
        QMessageBox::StandardButtons set;
        for (const B& b : buttons)
            set |= b.b;
        box.setStandardButtons(set);
        int r = box.exec();
        for (const B& b : buttons)
            if (r == b.b)
                return b.id;
        // Closed with Escape or the window button: Cancel where there is one, else the first.
        for (const B& b : buttons)
            if (b.id == IDCANCEL)
                return IDCANCEL;
        return buttons.front().id;
    });
}

} // namespace kh
