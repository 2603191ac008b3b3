#include "shell/frame/commandrouter.h"

#include "resources/commands.h"
#include "resources/resource.h"
#include "resources/resources.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace kh {

CCommandRouter::CCommandRouter(QWidget* window) : QObject(window), m_window(window) {}

QAction* CCommandRouter::Action(uint32_t id)
{
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    const QString label = m_commands.Label(id);
    auto* a = new QAction(label, m_window);
    a->setObjectName(QString::number(id));
    a->setData(id);
    a->setToolTip(label);
    if (const res::sCommand* c = m_commands.Find(id); c && c->ui.enable == res::eEnable::Never)
        a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, id] { Dispatch(id); });
    // Every command acts through the window, whatever bar or menu shows it.
    m_window->addAction(a);
    m_actions.emplace(id, a);
    return a;
}

void CCommandRouter::SetCheckable(uint32_t id)
{
    Action(id)->setCheckable(true);
}

void CCommandRouter::SetChecked(uint32_t id, bool checked)
{
    QAction* a = Action(id);
    a->setCheckable(true);
    a->setChecked(checked);
}

bool CCommandRouter::IsChecked(uint32_t id) const
{
    auto it = m_actions.find(id);
    return it != m_actions.end() && it->second->isChecked();
}

void CCommandRouter::SetEnabled(uint32_t id, bool enabled)
{
    Action(id)->setEnabled(enabled);
}

void CCommandRouter::SetVisible(uint32_t id, bool visible)
{
    Action(id)->setVisible(visible);
}

void CCommandRouter::SetHandler(uint32_t id, std::function<void()> handler)
{
    Action(id);
    m_handlers[id] = std::move(handler);
}

CCommandRouter::Route CCommandRouter::Dispatch(uint32_t id)
{
    Route route = Route::None;
    // A checkable action has flipped itself on a click; the handler sets the real state.
    if (auto h = m_handlers.find(id); h != m_handlers.end()) {
        route = Route::Frame;
        if (OnRouted)
            OnRouted(id, route);
        h->second();
        return route;
    }
    if (ICommandTarget* child = m_activeChild ? m_activeChild() : nullptr; child && child->OnCommand(id))
        route = Route::ActiveChild;
    if (OnRouted)
        OnRouted(id, route);
    return route;
}

void CCommandRouter::FillMenuBar(QMenuBar* bar, uint32_t menu)
{
    // The menus made here are the bar's children, which clear() only takes off the bar: gone
    // with it, not at each switch between a chart's menus and the main window's. One open at
    // the switch stays usable until it closes.
    const QList<QAction*> old = bar->actions();
    bar->clear();
    for (QAction* a : old)
        if (QMenu* m = a->menu(); m && m->parent() == bar) {
            if (m->isVisible())
                QObject::connect(m, &QMenu::aboutToHide, m, &QObject::deleteLater);
            else
                m->deleteLater();
        }
    std::vector<QMenu*> stack;
    uint32_t position = 0;
    for (const res::MenuEntry& e : m_commands.MenuBar(menu)) {
        // An interface-language module may carry the texts of the menu's entries.
        const uint32_t at = position++;
        auto text = [&] { return res::Localised(res::MenuText(menu, at), QString::fromUtf16(e.text)); };
        switch (e.kind) {
        case res::MenuEntry::Popup: {
            QMenu* m = stack.empty() ? bar->addMenu(text()) : stack.back()->addMenu(text());
            stack.push_back(m);
            break;
        }
        case res::MenuEntry::End:
            if (!stack.empty())
                stack.pop_back();
            break;
        case res::MenuEntry::Separator:
            if (!stack.empty())
                stack.back()->addSeparator();
            break;
        case res::MenuEntry::Item: {
            if (stack.empty())
                break;
            QAction* a = Action(e.id);
            // The menu text, with its mnemonic and the accelerator shown after the tab.
            a->setText(text());
            if (e.disabled)
                a->setEnabled(false);
            stack.back()->addAction(a);
            break;
        }
        }
    }
}

QToolBar* CCommandRouter::MakeToolBar(uint32_t id, QWidget* parent)
{
    auto* tb = new QToolBar(parent);
    tb->setObjectName(QString::number(id));
    tb->setIconSize(QSize(20, 20));
    tb->setMovable(false);
    tb->setFloatable(false);
    for (uint32_t cmd : m_commands.ToolBar(id)) {
        if (!cmd) {
            tb->addSeparator();
            continue;
        }
        QAction* a = Action(cmd);
        if (a->icon().isNull())
            a->setIcon(m_commands.Icon(cmd));
        tb->addAction(a);
    }
    return tb;
}

void CCommandRouter::InstallAccelerators(uint32_t table)
{
    // The main window's table is its commands' keys.
    if (table == res::IDR_MAINFRAME)
        for (const auto& [text, command] : m_commands.Accelerators()) {
            Action(command);
            const QKeySequence key(text);
            if (!key.isEmpty())
                m_accelerators[key[0].toCombined()] = command;
        }
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

uint32_t CCommandRouter::AcceleratorCommand(const QKeySequence& key) const
{
    if (key.isEmpty())
        return 0;
    auto it = m_accelerators.find(key[0].toCombined());
    return it != m_accelerators.end() ? it->second : 0;
}

bool CCommandRouter::eventFilter(QObject* watched, QEvent* e)
{
    // Like a message filter: the frame's table sees a key of its window before the shortcuts
    // of the window's children, and of its tool windows too (Layers, Alerts, ...), which are no
    // dialog; a dialog or a floating chart keeps its keys.
    if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    const QWidget* top = w ? w->window() : nullptr;
    const bool toolWindow = top && top->windowType() == Qt::Tool && !top->isModal() && top->parentWidget() &&
                            top->parentWidget()->window() == m_window;
    if (!top || (top != m_window && !toolWindow))
        return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::KeyPress) {
        const bool eat = m_eatKey != 0 && key->key() == m_eatKey;
        m_eatKey = 0;
        return eat;
    }
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const uint32_t command = AcceleratorCommand(QKeySequence(QKeyCombination(mods, Qt::Key(key->key()))));
    if (!command || !Action(command)->isEnabled())
        return false;
    // Accepted: no shortcut runs, and the key press that follows is swallowed.
    e->accept();
    m_eatKey = key->key();
    Dispatch(command);
    return true;
}

} // namespace kh
