// The chart's two context menus and the symbol box in its corner. Menu items carry their
// command ids and go to the view's command handler.

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartview.h"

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

void CChartView::CreateSymbolEdit() { m_symbolEdit = new CTickerEdit(this); }

QMenu* CChartView::MakeChartMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::number(kChartMenu));
    AddItems(menu, this,
             {{kAddStudy, u"Add Indicator…\tCtrl-I"},
              {kOverlay, u"Overlay Ticker…"},
              {kChangeSymbolPeriod, u"Change Symbol/Timeframe..."},
              {0, nullptr}});
    QMenu* styles = menu->addMenu(QStringLiteral("Chart Type"));
    AddItems(styles, this,
             {{32829, u"Bars"},
              {33064, u"Bars without Open prices"},
              {32955, u"Range Bars (Momentum Bars)"},
              {32830, u"Candles"},
              {32856, u"Linear"},
              {32857, u"Dots"},
              {32858, u"Point && Figure"},
              {32859, u"Kagi"},
              {32860, u"Renko"},
              {32861, u"Three Line Break"},
              {32862, u"Heikin Ashi"},
              {32987, u"Pit Bars"},
              {33045, u"Delta Bars (Footprint)"},
              {kMarketProfile, u"Market Profile"}});
    QMenu* frames = menu->addMenu(QStringLiteral("Timeframe"));
    AddItems(frames, this,
             {{32816, u"1 min"},
              {32817, u"3 min"},
              {32818, u"5 min"},
              {32819, u"10 min"},
              {32820, u"15 min"},
              {32821, u"30 min"},
              {32822, u"60 min"},
              {32823, u"120 min"},
              {32824, u"240 min"},
              {32879, u"360 min"},
              {32825, u"Daily"},
              {33012, u"Daily Continuation"},
              {32826, u"Weekly"},
              {32827, u"Monthly"}});
    QMenu* cross = menu->addMenu(QStringLiteral("Cross-Hair"));
    AddItems(cross, this,
             {{chartcmd::kCrossNone, u"None\tCtrl-1"},
              {chartcmd::kCrossMarkers, u"Markers with X-Cross\tCtrl-2"},
              {chartcmd::kCrossMarkersOnly, u"Markers without X-Cross\tCtrl-3"},
              {chartcmd::kCrossOnly, u"X-Cross Only\tCtrl-4"},
              {chartcmd::kCrossVertical, u"Vertical Line Only\tCtrl-5"}});
    QMenu* tools = menu->addMenu(QStringLiteral("Drawing Tools"));
    AddItems(tools, this,
             {{kDeselectTool, u"Deselect tool"},
              {32838, u"Draw Trendline"},
              {32894, u"Channel"},
              {32870, u"Fibonacci Retracement"},
              {33001, u"Fibonacci Extension"},
              {32871, u"DiNapoli Retracement"},
              {32876, u"Horizontal Line"},
              {32877, u"Fibo Spiral"},
              {32970, u"Vertical Line"},
              {32984, u"Fibonacci Fan Lines"},
              {33002, u"Andrew's Pitchfork Lines"},
              {33050, u"Text Tool"},
              {33003, u"Draw Figure Tool"},
              {33048, u"HSI"},
              {33049, u"PAT"},
              {33054, u"Regression Lines"}});
    AddItems(menu, this,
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

    if (m_floating)
        FindItem(menu, kMakeFloat)->setText(QStringLiteral("Make Non-Float"));
    QAction* info = FindItem(menu, kIndicatorsInfo);
    info->setCheckable(true);
    info->setChecked(m_indicatorsInfo);
    if (QAction* mode = FindItem(menu, CommandOfCrossMode(m_crossMode))) {
        mode->setCheckable(true);
        mode->setChecked(true);
    }
    for (uint32_t removed : {33049u, 33048u})
        if (QAction* a = FindItem(menu, removed))
            a->parentWidget()->removeAction(a);
    return menu;
}

QMenu* CChartView::MakeObjectMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::number(kObjectMenu));
    AddItems(menu, this,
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
    if (m_selected) {
        const bool linked = m_selected->HasLinkedScale();
        FindItem(menu, linked ? kLinkScale : kUnlinkScale)->setEnabled(false);
        if (m_selected->IsTool()) {
            CChartObject* o = m_selected->GetObject();
            const uint32_t key = o ? (o->GetTypeId() & 0xFFFF) : 0;
            FindItem(menu, kSetAlert)->setEnabled(key == 1 || key == 4);
            FindItem(menu, kApplyKPaint)->setEnabled(false);
        }
        if (m_selected->IsIndicator() && !m_selected->IsBaseData())
            FindItem(menu, kMakeClone)->setEnabled(false);
    }
    return menu;
}

QMenu* CChartView::MakeScaleMenu(CChartArea* pane, QWidget* parent)
{
    // The entries speak of the scale the commands change: that of the pane's first view.
    const CChartObjectView* first = pane ? FindFirstViewInPane(pane) : nullptr;
    const CPriceScale* scale = first && first->GetScale() ? first->GetScale() : pane ? pane->GetPriceScale() : nullptr;
    if (!scale)
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("370"));
    for (const sScaleMenuItem& item : scale->ContextMenuItems()) {
        QAction* a = AddItem(menu, this, uint32_t(item.command), item.text);
        a->setCheckable(item.checked);
        a->setChecked(item.checked);
        a->setEnabled(item.enabled);
    }
    return menu;
}

QMenu* CChartView::MakeUnlinkMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("436"));
    AddItems(menu, this, {{kUnlinkWindow, u"Unlink this Window"}});
    return menu;
}

void CChartView::ShowScaleMenu(CChartArea* pane, const QPoint& p)
{
    if (QMenu* menu = MakeScaleMenu(pane, this))
        Exec(m_host, menu, this, p);
}

void CChartView::ShowUnlinkMenu(const QPoint& p) { Exec(m_host, MakeUnlinkMenu(this), this, p); }

void CChartView::ShowChartMenu(QPoint client) { Exec(m_host, MakeChartMenu(this), this, client); }

void CChartView::ShowObjectMenu(QPoint client) { Exec(m_host, MakeObjectMenu(this), this, client); }

} // namespace kh
