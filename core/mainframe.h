#pragma once
// The seam through which core code reaches the main frame. The shell's CMainFrame implements
// it; tests install a fake. There is one instance, set in main() after the application object.

#include <QString>

namespace kh {

class IMainFrame {
public:
    virtual ~IMainFrame() = default;

    // The data folder, with a trailing '/'; every file of the program is named relative to it.
    virtual QString DataFolder() const = 0;
    // Owner of message boxes raised by core code.
    virtual void* MessageBoxOwner() = 0;
    // A desktop notification (connection made or lost); ignored when toasts are off.
    virtual void ShowToast(const QString& title, const QString& text, const QString& imagePath) = 0;
};

// The one main frame. Null before main() sets it.
IMainFrame* MainFrame();
void SetMainFrame(IMainFrame* frame);

} // namespace kh
