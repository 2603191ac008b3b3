// The chart's two context menus and the symbol box in its corner. Menu items carry their
// command ids and go to the view's command handler.

#include <algorithm>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "chart/model/fontfaces.h"
#include "chart/model/chartservices.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartlook.h"
#include "chart/view/chartmouse.h"
#include "chart/view/chartviewstate.h"
#include "chart/view/commandhandler.h"
#include "chart/view/commandview.h"
#include "chart/view/panes.h"
#include "chart/view/chartviewhost.h"
#include "resources/commands.h"

namespace kh {

using namespace chartcmd;

namespace {

// Where a menu item's command goes: the handler, while the view it belongs to lives.
struct sMenuTarget {
    // Serves as the context object of the item connections: Qt cuts them when this widget is
    // destroyed, so an item that outlives the view cannot reach its handler.
    QWidget* view;
    CChartCommandHandler* commands;
};

// The id is stored as the action's data, which FindItem compares, and again in decimal as the
// object name. The action is a child of the menu and goes when the menu is deleted.
QAction* AddItem(QMenu* menu, const sMenuTarget& to, uint32_t id, const QString& text)
{
    auto* a = new QAction(text, menu);
    menu->addAction(a);
    a->setData(id);
    a->setObjectName(QString::number(id));
    // The handler pointer and the id are captured by value because `to` is a local of the function
    // that builds the menu and is gone by the time an item is clicked.
    QObject::connect(a, &QAction::triggered, to.view, [commands = to.commands, id]() { commands->OnCommand(id); });
    return a;
}

// Chart commands by id (0: a separator), each with its text in the chart's menus.
void AddItems(QMenu* menu, const sMenuTarget& to, std::initializer_list<uint32_t> ids)
{
    for (uint32_t id : ids) {
        if (id == 0)
            menu->addSeparator();
        else
            AddItem(menu, to, id, MenuText(id));
    }
}

// The entries that stand in a group of the chart menu, by order: the chart's own and, for
// "Drawing Tools", the tool kinds'.
void AddGroup(QMenu* menu, const sMenuTarget& to, res::eGroup group, const std::vector<res::sCommand>& tools = {})
{
    // Works on a copy so that the tool commands can stand in one list with the chart's own:
    // GroupEntries then picks the group's entries out of both together.
    std::vector<res::sCommand> entries(Commands().begin(), Commands().end());
    entries.insert(entries.end(), tools.begin(), tools.end());
    for (const res::sCommand& c : res::GroupEntries(entries, group))
        AddItem(menu, to, c.id, QString::fromUtf16(c.ui.menuText));
}

// Searches depth first, so the contents of a submenu are tried before the entries after it.
// Separators and the actions that open submenus carry no id and are passed over. Gives null when
// the id is nowhere in the menu.
QAction* FindItem(const QMenu* menu, uint32_t id)
{
    for (QAction* a : menu->actions()) {
        if (a->menu())
            if (QAction* inner = FindItem(a->menu(), id))
                return inner;
        if (!a->isSeparator() && a->data().toUInt() == id && !a->menu())
            return a;
    }
    return nullptr;
}

// Takes over the menu: it is deleted as soon as the host has run it, so callers must not touch it
// afterwards. Left to its parent, a menu would stay in memory after each right click until the
// view went.
void Exec(IChartViewHost& host, QMenu* menu, QWidget& view, QPoint client)
{
    // Qt keeps a menu on the screen nearest to the point; the host runs it (tests choose).
    host.RunMenu(*menu, view.mapToGlobal(client));
    delete menu;
}

// The symbol box: grows with its text, sends the typed text on Enter, clears on Escape, and
// has no context menu.
class CTickerEdit : public QLineEdit {
public:
    CTickerEdit(QWidget* view, CChartCommandHandler& commands) : QLineEdit(view), m_view(view), m_commands(commands)
    {
        setObjectName(QStringLiteral("1717"));
        setAlignment(Qt::AlignRight);
        setMaxLength(19);
        setContextMenuPolicy(Qt::NoContextMenu);
        QFont f = fontfaces::Make(QStringLiteral("Segoe UI"));
        f.setPixelSize(14);
        f.setBold(true);
        setFont(f);
        // The starting width is what the resize rule below gives for an empty text: 0 + 15 = 15.
        setGeometry(21, 0, 15, 19);
        // textEdited comes from the user's typing and not from setText, so replacing the text in
        // here does not call this handler again. It does emit textChanged, which fits the width to
        // the upper-case text.
        connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
            // Upper case, as typed symbols are.
            if (t != t.toUpper()) {
                // setText puts the cursor at the end; without restoring the position, a letter
                // typed in the middle of a symbol would throw the cursor behind the last one.
                const int pos = cursorPosition();
                setText(t.toUpper());
                setCursorPosition(pos);
            }
        });
        connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
            // The text counts for 70 pixels at most: a text 40 pixels wide makes the box 55 wide,
            // one of 90 pixels makes it 85, and longer text scrolls inside.
            const int w = std::min(QFontMetrics(font()).horizontalAdvance(t), 70) + 15;
            resize(w, 19);
        });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Queued, so the command runs after this key event has returned and may change or
            // remove the box without pulling it from under its own handler. With the view as
            // context, the call is dropped if the view goes first.
            QMetaObject::invokeMethod(m_view, [c = &m_commands]() { c->OnCommand(kSymbolTyped); }, Qt::QueuedConnection);
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            clear();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Swallowed before QLineEdit sees it, so a right press neither moves the text cursor nor
        // drops the selected text.
        if (e->button() == Qt::RightButton)
            return;
        QLineEdit::mousePressEvent(e);
    }

private:
    QWidget* m_view;
    CChartCommandHandler& m_commands;
};

} // namespace

// The box is a child of the view's widget, which deletes it.
QLineEdit* CChartCommandHandler::CreateSymbolEdit() { return new CTickerEdit(&m_v.Widget(), *this); }

// Builds the menu afresh for each showing, so ticks, texts and tool entries reflect the chart at
// that moment. The caller owns the result; ShowChartMenu hands it to Exec.
QMenu* CChartCommandHandler::MakeChartMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const sMenuTarget to{&m_v.Widget(), this};
    menu->setObjectName(QString::number(kChartMenu));
    AddItems(menu, to, {kAddStudy, kOverlay, kChangeSymbolPeriod, 0});
    AddGroup(menu->addMenu(QStringLiteral("Chart Type")), to, res::eGroup::ChartTypeMenu);
    AddGroup(menu->addMenu(QStringLiteral("Timeframe")), to, res::eGroup::TimeframeMenu);
    AddItems(menu->addMenu(QStringLiteral("Cross-Hair")), to,
             {kCrossNone, kCrossMarkers, kCrossMarkersOnly, kCrossOnly, kCrossVertical});
    AddGroup(menu->addMenu(QStringLiteral("Drawing Tools")), to, res::eGroup::DrawingToolsMenu,
             m_v.Host().Factory().ToolCommands());
    AddItems(menu, to,
             {0,
              kZoomIn, kZoomOut, kShiftBack, kShiftForward, kGoToDate, kCrop, kDigitalZoom, kPipsMeter,
              0,
              kIndicatorsInfo, kToggleTools, kToggleCaption,
              0,
              kObjectsManager, kKPaintStrategies, kApplyKPaint,
              0,
              kApplyTemplate, kSaveTemplate, kSavePicture, kSaveText,
              0,
              kMakeFloat, kReplicate, kUnlinkWindow, kChartSettings});

    // The result of FindItem is used unchecked here and for the info entry: both ids are in the
    // lists added above. Taking one of them out of the lists means taking out its lines here too.
    if (m_s.floating)
        FindItem(menu, kMakeFloat)->setText(QStringLiteral("Make Non-Float"));
    QAction* info = FindItem(menu, kIndicatorsInfo);
    // An action must be checkable before it is checked: Qt ignores setChecked on one that is not.
    info->setCheckable(true);
    info->setChecked(m_v.Look().indicatorsInfo);
    if (QAction* mode = FindItem(menu, CommandOfCrossMode(m_v.Look().crossMode))) {
        mode->setCheckable(true);
        mode->setChecked(true);
    }
    // The style of the chart's one main series; Market Profile draws as candles, so the first
    // command of a style is the one that names it.
    if (const CChartObject* main = m_v.GetOnlyMainSeries()) {
        for (const res::sCommand& c : res::GroupEntries(Commands(), res::eGroup::ChartTypeMenu)) {
            if (StyleOfCommand(c.id) != main->GetChartStyle())
                continue;
            if (QAction* style = FindItem(menu, c.id)) {
                style->setCheckable(true);
                style->setChecked(true);
            }
            break;
        }
    }
    return menu;
}

// Entries that do not fit the selected object are greyed and not left out, so the menu keeps its
// order. With nothing selected they all stay enabled.
QMenu* CChartCommandHandler::MakeObjectMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const sMenuTarget to{&m_v.Widget(), this};
    menu->setObjectName(QString::number(kObjectMenu));
    AddItems(menu, to,
             {kProperties, kObjectColors, kDelete, kHideObject,
              0,
              kBringToTop, kBringToBack, kMakeClone,
              0,
              kLinkScale, kUnlinkScale,
              0,
              kSetAlert, kApplyKPaint, kTrafficLight});
    if (Mouse().selected) {
        // Greys the command whose result already holds: a view with a linked scale can only be
        // unlinked, and the other way round.
        const bool linked = Mouse().selected->HasLinkedScale();
        FindItem(menu, linked ? kLinkScale : kUnlinkScale)->setEnabled(false);
        if (Mouse().selected->IsTool()) {
            const CChartObject* o = Mouse().selected->GetObject();
            FindItem(menu, kSetAlert)->setEnabled(o && (m_v.Host().Factory().KindFlags(*o) & kKindOffersAlert));
            FindItem(menu, kApplyKPaint)->setEnabled(false);
        }
        if (Mouse().selected->IsIndicator() && !Mouse().selected->IsBaseData())
            FindItem(menu, kMakeClone)->setEnabled(false);
    }
    return menu;
}

QMenu* CChartCommandHandler::MakeScaleMenu(CChartArea* pane, QWidget* parent)
{
    // The entries speak of the scale the commands change: that of the pane's first view.
    const CChartObjectView* first = pane ? m_v.FindFirstViewInPane(pane) : nullptr;
    // The first view's own scale goes before the pane's, which stands in when the pane has no view
    // or the view has no scale. Without either there is nothing to change and the caller gets
    // null.
    const CPriceScale* scale = first && first->GetScale() ? first->GetScale() : pane ? pane->GetPriceScale() : nullptr;
    if (!scale)
        return nullptr;
    auto* menu = new QMenu(parent);
    const sMenuTarget to{&m_v.Widget(), this};
    menu->setObjectName(QStringLiteral("370"));
    for (const sScaleMenuItem& item : scale->ContextMenuItems()) {
        QAction* a = AddItem(menu, to, uint32_t(item.command), item.text);
        // Only ticked entries are made checkable, so the others show as plain items without an
        // empty box.
        a->setCheckable(item.checked);
        a->setChecked(item.checked);
        a->setEnabled(item.enabled);
    }
    return menu;
}

QMenu* CChartCommandHandler::MakeUnlinkMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const sMenuTarget to{&m_v.Widget(), this};
    menu->setObjectName(QStringLiteral("436"));
    AddItems(menu, to, {kUnlinkWindow});
    return menu;
}

// A pane without a scale yields no menu, and the click then shows nothing.
void CChartCommandHandler::ShowScaleMenu(CChartArea* pane, const QPoint& p)
{
    if (QMenu* menu = MakeScaleMenu(pane, &m_v.Widget()))
        Exec(m_v.Host(), menu, m_v.Widget(), p);
}

void CChartCommandHandler::ShowUnlinkMenu(const QPoint& p) { Exec(m_v.Host(), MakeUnlinkMenu(&m_v.Widget()), m_v.Widget(), p); }

void CChartCommandHandler::ShowChartMenu(QPoint client) { Exec(m_v.Host(), MakeChartMenu(&m_v.Widget()), m_v.Widget(), client); }

void CChartCommandHandler::ShowObjectMenu(QPoint client) { Exec(m_v.Host(), MakeObjectMenu(&m_v.Widget()), m_v.Widget(), client); }

} // namespace kh
