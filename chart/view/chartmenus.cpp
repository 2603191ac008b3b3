// The chart's two context menus and the symbol box in its corner. Menu items carry their
// command ids and go to the view's command handler.

#include <algorithm>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "chart/model/chartservices.h"
#include "chart/model/kinds.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartview.h"
#include "resources/commands.h"

namespace kh {

using namespace chartcmd;

namespace {

struct sItem {
    uint32_t id;  // 0: separator
    const char16_t* text;
};

QAction* AddItem(QMenu* menu, CChartView* view, uint32_t id, const QString& text)
{
    auto* a = new QAction(text, menu);
    menu->addAction(a);
    a->setData(id);
    a->setObjectName(QString::number(id));
    QObject::connect(a, &QAction::triggered, view, [view, id]() { view->OnCommand(id); });
    return a;
}

void AddItems(QMenu* menu, CChartView* view, std::initializer_list<sItem> items)
{
    for (const sItem& i : items) {
        if (i.id == 0)
            menu->addSeparator();
        else
            AddItem(menu, view, i.id, QString::fromUtf16(i.text));
    }
}

void AddCommands(QMenu* menu, CChartView* view, const std::vector<res::ChartCommand>& commands)
{
    for (const res::ChartCommand& c : commands)
        AddItem(menu, view, c.id, QString::fromUtf16(c.text));
}

// "Deselect tool" first, then the tool kinds' items at the places they state.
void AddToolCommands(QMenu* menu, CChartView* view, const std::vector<res::sKindCommand>& tools)
{
    constexpr uint16_t kDeselectPlace = 10;
    std::vector<res::sKindCommand> items = {{kDeselectTool, {.menuPlace = kDeselectPlace, .menuText = u"Deselect tool"}}};
    for (const res::sKindCommand& tool : tools)
        if (tool.ui.menu == res::eMenu::ChartTools && tool.ui.menuText)
            items.push_back(tool);
    std::stable_sort(items.begin(), items.end(), [](const res::sKindCommand& a, const res::sKindCommand& b) {
        return a.ui.menuPlace != b.ui.menuPlace ? a.ui.menuPlace < b.ui.menuPlace : a.command < b.command;
    });
    for (const res::sKindCommand& item : items)
        AddItem(menu, view, item.command, QString::fromUtf16(item.ui.menuText));
}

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

void Exec(IChartViewHost& host, QMenu* menu, CChartView* view, QPoint client)
{
    // Qt keeps a menu on the screen nearest to the point; the host runs it (tests choose).
    host.RunMenu(*menu, view->mapToGlobal(client));
    delete menu;
}

// The symbol box: grows with its text, sends the typed text on Enter, clears on Escape, and
// has no context menu.
class CTickerEdit : public QLineEdit {
public:
    CTickerEdit(CChartView* view) : QLineEdit(view), m_view(view)
    {
        setObjectName(QStringLiteral("1717"));
        setAlignment(Qt::AlignRight);
        setMaxLength(19);
        setContextMenuPolicy(Qt::NoContextMenu);
        QFont f(QStringLiteral("Segoe UI"));
        f.setPixelSize(14);
        f.setBold(true);
        setFont(f);
        setGeometry(21, 0, 15, 19);
        connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
            // Upper case, as typed symbols are.
            if (t != t.toUpper()) {
                const int pos = cursorPosition();
                setText(t.toUpper());
                setCursorPosition(pos);
            }
        });
        connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
            const int w = std::min(QFontMetrics(font()).horizontalAdvance(t), 70) + 15;
            resize(w, 19);
        });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            QMetaObject::invokeMethod(m_view, [v = m_view]() { v->OnCommand(kSymbolTyped); }, Qt::QueuedConnection);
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
        if (e->button() == Qt::RightButton)
            return;
        QLineEdit::mousePressEvent(e);
    }

private:
    CChartView* m_view;
};

} // namespace

QLineEdit* CChartCommandHandler::CreateSymbolEdit() { return new CTickerEdit(&m_v); }

QMenu* CChartCommandHandler::MakeChartMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::number(kChartMenu));
    AddItems(menu, &m_v,
             {{kAddStudy, u"Add Indicator…\tCtrl-I"},
              {kOverlay, u"Overlay Ticker…"},
              {kChangeSymbolPeriod, u"Change Symbol/Timeframe..."},
              {0, nullptr}});
    AddCommands(menu->addMenu(QStringLiteral("Chart Type")), &m_v, res::ChartTypes());
    AddCommands(menu->addMenu(QStringLiteral("Timeframe")), &m_v, res::ChartTimeframes());
    QMenu* cross = menu->addMenu(QStringLiteral("Cross-Hair"));
    AddItems(cross, &m_v,
             {{chartcmd::kCrossNone, u"None\tCtrl-1"},
              {chartcmd::kCrossMarkers, u"Markers with X-Cross\tCtrl-2"},
              {chartcmd::kCrossMarkersOnly, u"Markers without X-Cross\tCtrl-3"},
              {chartcmd::kCrossOnly, u"X-Cross Only\tCtrl-4"},
              {chartcmd::kCrossVertical, u"Vertical Line Only\tCtrl-5"}});
    AddToolCommands(menu->addMenu(QStringLiteral("Drawing Tools")), &m_v, m_v.Host().Factory().ToolCommands());
    AddItems(menu, &m_v,
             {{0, nullptr},
              {kZoomIn, u"Zoom in Chart\t+"},
              {kZoomOut, u"Zoom out Chart\t-"},
              {kShiftBack, u"Shift Back for 1 bar\tLeft"},
              {kShiftForward, u"Shift Chart for 1 bar forward\tRight"},
              {kGoToDate, u"Scroll chart to Date\tCtrl-G"},
              {kCrop, u"Crop the Chart"},
              {kDigitalZoom, u"Digital Zoom\tF12"},
              {kPipsMeter, u"Pips meter"},
              {0, nullptr},
              {kIndicatorsInfo, u"Show Indicators Info"},
              {kToggleTools, u"Hide/Show Graphic Tools\tF11"},
              {kToggleCaption, u"Hide/Show Caption"},
              {0, nullptr},
              {kObjectsManager, u"Objects Manager…\tCtrl-O"},
              {kKPaintStrategies, u"KPaint Trading Strategies...\tCtrl-X"},
              {kApplyKPaint, u"Apply KPaint condition to Indicator…"},
              {0, nullptr},
              {kApplyTemplate, u"Apply Template to Chart…"},
              {kSaveTemplate, u"Save Chart as Template..."},
              {kSavePicture, u"Save Chart as Image…"},
              {kSaveText, u"Save to Text"},
              {0, nullptr},
              {kMakeFloat, u"Make Float"},
              {kReplicate, u"Replicate"},
              {kUnlinkWindow, u"Unlink this Window"},
              {kChartSettings, u"Chart's Settings…"}});

    if (m_s.floating)
        FindItem(menu, kMakeFloat)->setText(QStringLiteral("Make Non-Float"));
    QAction* info = FindItem(menu, kIndicatorsInfo);
    info->setCheckable(true);
    info->setChecked(m_v.Look().indicatorsInfo);
    if (QAction* mode = FindItem(menu, CommandOfCrossMode(m_v.Look().crossMode))) {
        mode->setCheckable(true);
        mode->setChecked(true);
    }
    // The style of the chart's one main series; Market Profile draws as candles, so the first
    // command of a style is the one that names it.
    if (const CChartObject* main = m_v.GetOnlyMainSeries()) {
        for (const res::ChartCommand& c : res::ChartTypes()) {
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

QMenu* CChartCommandHandler::MakeObjectMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::number(kObjectMenu));
    AddItems(menu, &m_v,
             {{kProperties, u"Object's Properties..."},
              {kObjectColors, u"Object's Colors…"},
              {kDelete, u"Delete\tDel"},
              {kHideObject, u"Hide Object"},
              {0, nullptr},
              {kBringToTop, u"Bring to Top\tCtrl-T"},
              {kBringToBack, u"Bring to Back\tCtrl-B"},
              {kMakeClone, u"Make the Clone"},
              {0, nullptr},
              {kLinkScale, u"Link Price Scale to…"},
              {kUnlinkScale, u"Unlink Price Scale..."},
              {0, nullptr},
              {kSetAlert, u"Set Alert\tCtrl-A"},
              {kApplyKPaint, u"Apply KPaint condition to Indicator…"},
              {kTrafficLight, u"Place Object to TrafficLight"}});
    if (Mouse().selected) {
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
    const CPriceScale* scale = first && first->GetScale() ? first->GetScale() : pane ? pane->GetPriceScale() : nullptr;
    if (!scale)
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("370"));
    for (const sScaleMenuItem& item : scale->ContextMenuItems()) {
        QAction* a = AddItem(menu, &m_v, uint32_t(item.command), item.text);
        a->setCheckable(item.checked);
        a->setChecked(item.checked);
        a->setEnabled(item.enabled);
    }
    return menu;
}

QMenu* CChartCommandHandler::MakeUnlinkMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("436"));
    AddItems(menu, &m_v, {{kUnlinkWindow, u"Unlink this Window"}});
    return menu;
}

void CChartCommandHandler::ShowScaleMenu(CChartArea* pane, const QPoint& p)
{
    if (QMenu* menu = MakeScaleMenu(pane, &m_v))
        Exec(m_v.Host(), menu, &m_v, p);
}

void CChartCommandHandler::ShowUnlinkMenu(const QPoint& p) { Exec(m_v.Host(), MakeUnlinkMenu(&m_v), &m_v, p); }

void CChartCommandHandler::ShowChartMenu(QPoint client) { Exec(m_v.Host(), MakeChartMenu(&m_v), &m_v, client); }

void CChartCommandHandler::ShowObjectMenu(QPoint client) { Exec(m_v.Host(), MakeObjectMenu(&m_v), &m_v, client); }

} // namespace kh
