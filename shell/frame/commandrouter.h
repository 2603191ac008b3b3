#pragma once
// One router for every command of the main window. Each command id is one QAction carrying the
// id (its data and objectName); menus, toolbars and accelerators share it. A command goes to the
// frame's handler when it has one, else to the active child window. The
// menus and toolbars are the frame's own with the kinds' items and buttons (CFrameCommands).

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <QObject>

#include "chart/view/commandtarget.h"
#include "shell/frame/framecommands.h"

class QAction;
class QKeySequence;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace kh {

class CCommandRouter : public QObject {
    Q_OBJECT
public:
    enum class Route { Frame, ActiveChild, None };

    explicit CCommandRouter(QWidget* window);

    // The menus, toolbars, names, pictures and enable rules of the commands.
    const CFrameCommands& Commands() const { return m_commands; }

    // The command's action, made on first use with its label and id.
    QAction* Action(uint32_t id);
    // Check-marked commands (the UI-update map): their actions are checkable.
    void SetCheckable(uint32_t id);
    void SetChecked(uint32_t id, bool checked);
    bool IsChecked(uint32_t id) const;
    // Grey = disabled; hidden buttons and items are not shown at all.
    void SetEnabled(uint32_t id, bool enabled);
    void SetVisible(uint32_t id, bool visible);

    void SetHandler(uint32_t id, std::function<void()> handler);
    bool HasHandler(uint32_t id) const { return m_handlers.count(id) != 0; }
    // The window that gets unhandled commands first (may return null).
    void SetActiveChild(std::function<ICommandTarget*()> activeChild) { m_activeChild = std::move(activeChild); }

    Route Dispatch(uint32_t id);
    // Tests watch where commands went.
    std::function<void(uint32_t id, Route route)> OnRouted;

    // Builders of the menu bar (IDR_MAINFRAME or IDR_CHART_MENU), the toolbars and the
    // accelerator tables.
    void FillMenuBar(QMenuBar* bar, uint32_t menu);
    QToolBar* MakeToolBar(uint32_t id, QWidget* parent);
    // Accelerators act wherever the focus is inside the window, before any shortcut of a
    // child window; a disabled command's key does nothing.
    void InstallAccelerators(uint32_t table);
    // The command of a key, 0 for none.
    uint32_t AcceleratorCommand(const QKeySequence& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* m_window;
    const CFrameCommands m_commands;
    std::map<uint32_t, QAction*> m_actions;
    std::map<uint32_t, std::function<void()>> m_handlers;
    std::function<ICommandTarget*()> m_activeChild;
    std::map<int, uint32_t> m_accelerators;  // key combination -> command
    int m_eatKey = 0;  // the press that follows an accelerator's override
};

} // namespace kh
