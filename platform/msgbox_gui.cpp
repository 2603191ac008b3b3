#include "platform/msgbox_gui.h"

#include "platform/msgbox.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kh {

int CaptionWidth(const QWidget& window, const QString& title)
{
    QFont bold = window.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarRoom;
}

void KeepRoomForCaption(QMessageBox& box)
{
    // The row of buttons spans the box.
    if (auto* row = box.findChild<QDialogButtonBox*>())
        row->setMinimumWidth(CaptionWidth(box, box.windowTitle()));
}

void InstallGuiMessageBoxes()
{
    SetMessageBoxPresenter([](void* owner, const MessageBoxCall& call) -> int {
        QMessageBox box(static_cast<QWidget*>(owner));
        // A box a callback asked for holds only its owner's window: a window of no owner (an
        // alert's pop-up, which stays on top and may cover the box) still takes its clicks.
        if (owner && !call.kind.isEmpty())
            box.setWindowModality(Qt::WindowModal);
        // A box of no caption is titled with the program's name as the user reads it, not with the
        // folder-like name the window system would fall back to ("KavelHalvora").
        const QString title = call.caption.isEmpty() ? QStringLiteral("Kavel Halvora") : call.caption;
        box.setWindowTitle(title);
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
        KeepRoomForCaption(box);
        // A posted box says how often its message came while it was on its way or open; the
        // text follows once per pass of the event loop, however many came in it.
        auto repeated = [&box](int count) {
            box.setInformativeText(count == 1 ? QStringLiteral("The same message came once more.")
                                              : QStringLiteral("The same message came %1 more times.").arg(count));
        };
        bool textDue = false;
        if (sBoxRepeats* repeats = call.repeats.get()) {
            if (repeats->count > 0)
                repeated(repeats->count);
            repeats->changed = [&box, &textDue, repeated, repeats](int) {
                if (std::exchange(textDue, true))
                    return;
                QTimer::singleShot(0, &box, [&textDue, repeated, repeats] {
                    textDue = false;
                    repeated(repeats->count);
                });
            };
        }
        struct Forget {
            const MessageBoxCall& call;
            ~Forget()
            {
                if (call.repeats)
                    call.repeats->changed = nullptr;
            }
        } forget{call};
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
