/*
 * Lets the user pick an indicator from a searchable tree, set it up and add it to an open chart.
 * Choosing a tree entry builds an object (m_pending) and a view of it that belongs to no chart
 * (m_preview); the pickers for source, line, chart and pane then act on that object until it is
 * added or another entry is chosen. Adding hands the object to PlaceIndicator, which registers it
 * and gives it a view in the target chart, and then a fresh object of the same kind is built. The
 * handlers call each other freely, so each one checks for a pending object, a source and a target
 * before it uses them.
 */
#include "shell/indicators/addindicator.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "chart/model/atoms.h"
#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/view/chartview.h"
#include "indicators/kit/kitindicator.h"
#include "platform/msgbox.h"
#include "resources/indicatorstrings.h"
#include "resources/resources.h"
#include "shell/charts/availableindicators.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

// Counted from zero, so a series needs at least four lines before DefaultLine picks this one.
constexpr int kCloseLine = 3;
// In the indicator tree this role holds the kind as an int, with 0 for a branch; in the apply-to
// list it holds a CChartObject pointer stored as void*.
constexpr int kDataRole = Qt::UserRole;
// An entry's short names ("MA", "BB"): typing the start of one finds it.
constexpr int kShortNamesRole = Qt::UserRole + 1;
// A named setting of the kind ("EMA (Exponential Moving Average)"): its place among the kind's
// aliases plus one; 0 for the kind's own entry.
constexpr int kAliasRole = Qt::UserRole + 2;

// The branch of each category; category 6 has none.
uint32_t BranchString(uint32_t category)
{
    // A result of 0 is not an error: FillTree then puts the entry under the branch of the entry
    // before it.
    switch (category) {
    case AvailableIndicators::kTrend: return res::IDS_BRANCH_TREND;
    case AvailableIndicators::kOscillators: return res::IDS_BRANCH_OSCILLATORS;
    case AvailableIndicators::kNamed: return res::IDS_BRANCH_NAMED;
    case AvailableIndicators::kGeneral: return res::IDS_BRANCH_GENERAL;
    case AvailableIndicators::kPatterns: return res::IDS_BRANCH_PATTERNS;
    case AvailableIndicators::kBrisko: return res::IDS_BRANCH_BRISKO;
    case AvailableIndicators::kBillWilliams: return res::IDS_BRANCH_BW;
    case AvailableIndicators::kPit: return res::IDS_BRANCH_PIT;
    case AvailableIndicators::kElliott: return res::IDS_BRANCH_ELLIOTT;
    default: return 0;
    }
}

// The branches in the tree's order.
constexpr uint32_t kBranchOrder[] = {res::IDS_BRANCH_TREND,   res::IDS_BRANCH_OSCILLATORS, res::IDS_BRANCH_GENERAL,
                                     res::IDS_BRANCH_NAMED,   res::IDS_BRANCH_PIT,         res::IDS_BRANCH_PATTERNS,
                                     res::IDS_BRANCH_ELLIOTT, res::IDS_BRANCH_BW,          res::IDS_BRANCH_BRISKO};

// Null and objects that are not indicators both fail the cast and give an empty title, so callers
// need no check of their own.
QString TitleOf(const CChartObject* o)
{
    auto* ind = dynamic_cast<const CIndicator*>(o);
    return ind ? ind->GetTitle() : QString();
}

// As with TitleOf, null or an object that is no indicator is accepted and gives 0.
int PeriodOf(const CChartObject* o)
{
    auto* ind = dynamic_cast<const CIndicator*>(o);
    return ind ? ind->GetPeriod() : 0;
}

// The object's most recent view when it is one of this chart's (a main series is shared between
// charts), else its last view in the chart; null when the chart shows it nowhere.
const CChartObjectView* ViewIn(const CChartView& chart, const CChartObject* object)
{
    if (!object)
        return nullptr;
    const CChartObjectView* recent = object->GetCurrentView();
    if (recent && recent->GetChart() == static_cast<const IChartWindow*>(&chart))
        return recent;
    const CChartObjectView* last = nullptr;
    for (int i = 0; i < chart.GetObjectViewCount(); ++i)
        if (chart.GetObjectViewAt(i)->GetObject() == object)
            last = chart.GetObjectViewAt(i);
    return last;
}

// An index outside the list leaves the current choice alone. Once the constructor has connected
// the signals, a real change here also runs ApplySource.
void SelectLine(QComboBox* lines, int line)
{
    if (line >= 0 && line < lines->count())
        lines->setCurrentIndex(line);
}

} // namespace

int DefaultLine(const CChartObject* source)
{
    return source && source->IsBaseData() && source->GetLineCount() > kCloseLine ? kCloseLine : 0;
}

int PreferredSourceLine(const CChartObject* indicator)
{
    // The kind's companion, not its parameter block: a new object's series field is not chosen yet.
    return indicator ? indicator->GetPreferredSourceLine() : -1;
}

// Returns null when there is no object, or when the registry or the chart refuses it. The pane
// index may be the dialog's "New area" entry: with two panes that is index 2, which fails the
// range test, so the chart is given a null pane. An empty appearance stands for the object's own
// default.
CChartObjectView* PlaceIndicator(CChartView& chart, std::shared_ptr<CChartObject> object, int paneIndex,
                                 const std::vector<uint8_t>& appearance, const sAddIndicatorShell& shell)
{
    if (!object)
        return nullptr;
    IChartRegistry& registry = chart.Host().Registry();
    // From here on the code uses the pointer the registry returns, because the shared pointer has
    // been moved away.
    CChartObject* o = registry.RegisterChartObject(std::move(object));
    if (!o)
        return nullptr;
    CChartArea* pane = paneIndex >= 0 && paneIndex < chart.Panes().Count() ? chart.Panes().GetAt(paneIndex) : nullptr;
    CChartObjectView* view = chart.AddObjectView(o, pane, 0.5);
    if (!view)
        return nullptr;
    // Only a pane that came with this view takes the object's name; a pane the user chose keeps
    // its own.
    if (!pane)
        if (auto* made = dynamic_cast<CChartArea*>(view->GetPane()))
            made->SetName(o->GetName());
    const std::vector<uint8_t> block = appearance.empty() ? o->NewAppearance(0) : appearance;
    view->SetAppearance(block.data(), uint32_t(block.size()));
    view->SetScaleDigits(o->GetDigits());
    registry.RecalcSymbol(o->GetSymbolName(), PeriodOf(o));
    // The callbacks in the shell are optional, so each is tested before it is called.
    if (shell.setLayersView)
        shell.setLayersView(&chart);
    chart.RelinkScales();
    chart.Layout();
    chart.update();
    return view;
}

// Builds the widgets, lays them out, fills them, and only then connects the selection signals, so
// that filling does not run handlers on a half-built dialog. That is why OnTargetChartChanged and
// OnApplyToChanged are called by hand here.
CAddIndicatorDlg::CAddIndicatorDlg(CChartView& chart, sAddIndicatorShell shell, QWidget* parent)
    : QDialog(parent), m_chart(chart), m_shell(std::move(shell))
{
    Caption(this, res::IDD_ADD_INDICATOR);
    m_label = new QLabel(DialogText(res::IDD_ADD_INDICATOR, kLabel), this);
    Name(m_label, kLabel);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("IndicatorFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Type to find an indicator"));
    m_filter->setClearButtonEnabled(true);
    m_tree = new QTreeWidget(this);
    Name(m_tree, kTree);
    m_tree->setHeaderHidden(true);
    m_settings = Button(this, res::IDD_ADD_INDICATOR, kSettings);
    m_applyTo = new QTreeWidget(this);
    Name(m_applyTo, kApplyTo);
    m_applyTo->setRootIsDecorated(false);
    m_applyTo->setSelectionMode(QAbstractItemView::SingleSelection);
    m_applyTo->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The columns must keep the order in which AppendRow supplies its texts: name, label, title.
    m_applyTo->setColumnCount(3);
    m_applyTo->setHeaderLabels(
        {res::String(res::IDS_COLUMN_NAME), res::String(res::IDS_COLUMN_PARAMS), res::String(res::IDS_COLUMN_SYMBOL_TF)});
    m_applyTo->header()->resizeSection(0, 100);
    m_applyTo->header()->resizeSection(1, 90);
    m_applyTo->header()->resizeSection(2, 90);
    m_lines = new QComboBox(this);
    Name(m_lines, kLine);
    m_panes = new QComboBox(this);
    Name(m_panes, kPane);
    m_charts = new QComboBox(this);
    Name(m_charts, kChart);
    m_add = Button(this, res::IDD_ADD_INDICATOR, kAdd);
    m_add->setDefault(true);
    QPushButton* close = Button(this, res::IDD_ADD_INDICATOR, kClose);
    QPushButton* help = Button(this, res::IDD_ADD_INDICATOR, kHelp);

    auto* right = new QVBoxLayout;
    right->addWidget(Label(this, res::IDD_ADD_INDICATOR, res::IDC_LABEL + 0));
    right->addWidget(m_applyTo);
    right->addWidget(Label(this, res::IDD_ADD_INDICATOR, res::IDC_LABEL + 1));
    right->addWidget(m_lines);
    right->addWidget(Label(this, res::IDD_ADD_INDICATOR, res::IDC_LABEL + 2));
    right->addWidget(m_panes);
    right->addWidget(Label(this, res::IDD_ADD_INDICATOR, res::IDC_LABEL + 3));
    right->addWidget(m_charts);
    auto* left = new QVBoxLayout;
    left->addWidget(m_label);
    left->addWidget(m_filter);
    left->addWidget(m_tree);
    left->addWidget(m_settings);
    m_addState = new QLabel(this);
    m_addState->setObjectName(QStringLiteral("AddState"));
    m_addState->setTextFormat(Qt::PlainText);
    m_addState->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addState, 1);
    buttons->addWidget(m_add);
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto* grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);

    connect(m_add, &QPushButton::clicked, this, &CAddIndicatorDlg::OnAdd);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto showHelp = [this] {
        if (m_shell.help)
            m_shell.help();
    };
    connect(help, &QPushButton::clicked, this, showHelp);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, showHelp);
    // The properties open on the preview, the same view from which OnAdd later copies the
    // appearance. The button is enabled only while a preview exists, and the test guards the
    // dereference.
    connect(m_settings, &QPushButton::clicked, this, [this] {
        if (m_preview)
            m_chart.Commands().OpenProperties(*m_preview, false, 0);
    });

    FillTree();
    FillApplyTo();
    // The chart pointer is stored untyped and may outlive its chart, so it is to be read back
    // through TargetChart. Without the charts callback the list stays empty and Add is never
    // enabled.
    if (m_shell.charts)
        for (CChartView* v : m_shell.charts())
            m_charts->addItem(v->Title().left(1024), QVariant::fromValue(static_cast<void*>(v)));
    for (int i = 0; i < m_charts->count(); ++i)
        if (m_charts->itemData(i).value<void*>() == &m_chart)
            m_charts->setCurrentIndex(i);
    m_settings->setEnabled(false);
    m_add->setEnabled(false);
    OnTargetChartChanged();

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CAddIndicatorDlg::OnIndicatorChosen);
    connect(m_filter, &QLineEdit::textChanged, this, &CAddIndicatorDlg::ApplyFilter);
    connect(m_applyTo, &QTreeWidget::currentItemChanged, this, &CAddIndicatorDlg::OnApplyToChanged);
    connect(m_charts, &QComboBox::currentIndexChanged, this, &CAddIndicatorDlg::OnTargetChartChanged);
    connect(m_lines, &QComboBox::currentIndexChanged, this, &CAddIndicatorDlg::ApplySource);
    OnApplyToChanged();
}

CAddIndicatorDlg::~CAddIndicatorDlg() = default;

// Makes the recent branch first, then the fixed branches, then the catalogue's entries with their
// named settings. Meant to run once: it appends to the tree and builds the label's text out of the
// text already there.
void CAddIndicatorDlg::FillTree()
{
    m_recent = new QTreeWidgetItem(m_tree, {res::String(res::IDS_BRANCH_RECENT)});
    // Kind 0 marks a branch, so that selecting one counts as choosing no indicator.
    m_recent->setData(0, kDataRole, 0);
    std::map<uint32_t, QTreeWidgetItem*> branches;
    for (uint32_t id : kBranchOrder) {
        auto* b = new QTreeWidgetItem(m_tree, {res::String(id)});
        b->setData(0, kDataRole, 0);
        branches[id] = b;
    }
    const int count = m_shell.catalogue ? m_shell.catalogue->Count() : 0;
    m_label->setText(QStringLiteral("%1 (%2):").arg(m_label->text()).arg(count));
    QTreeWidgetItem* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        const sIndicatorUsage& e = m_shell.catalogue->At(i);
        if (e.Category() == AvailableIndicators::kHidden)
            continue;
        const uint32_t s = BranchString(e.Category());
        // An entry without a branch of its own joins the branch last used: after an oscillator it
        // lands under the oscillators. If nothing has been placed yet there is no such branch, and
        // the entry is skipped.
        QTreeWidgetItem* branch = s ? branches[s] : previous;
        if (!branch)
            continue;
        previous = branch;
        auto* item = new QTreeWidgetItem(branch, {e.Name()});
        item->setData(0, kDataRole, int(e.Kind()));
        item->setData(0, kShortNamesRole, m_shell.catalogue->ShortNames(e.Kind()));
        const std::span<const sCatalogueAlias> aliases = m_shell.catalogue->Aliases(e.Kind());
        for (size_t a = 0; a < aliases.size(); ++a) {
            auto* named = new QTreeWidgetItem(branch, {QString::fromUtf16(aliases[a].name)});
            named->setData(0, kDataRole, int(e.Kind()));
            named->setData(0, kShortNamesRole,
                           QString::fromUtf16(aliases[a].shortNames).split(u' ', Qt::SkipEmptyParts));
            // Entries that never set this role read back as 0, so the index is stored plus one:
            // the first alias holds 1 and ApplyNamedSetting subtracts it again.
            named->setData(0, kAliasRole, int(a) + 1);
            // Listed only while a search finds it.
            named->setHidden(true);
        }
    }
    if (m_shell.catalogue)
        for (const sIndicatorUsage& r : m_shell.catalogue->TopUsed()) {
            // The first entry without a name ends the recent list.
            if (!r.name[0])
                break;
            auto* item = new QTreeWidgetItem(m_recent, {r.Name()});
            item->setData(0, kDataRole, int(r.Kind()));
            item->setData(0, kShortNamesRole, m_shell.catalogue->ShortNames(r.Kind()));
        }
    m_recent->setExpanded(true);
    FitTreeToNames();
}

void CAddIndicatorDlg::FitTreeToNames()
{
    // The tree is opened wide enough for its longest name, hidden named settings included (a
    // search shows them), so no entry is cut to "EMA (Exponential Moving Avera...".
    const QFontMetrics fm(m_tree->font());
    // Allows for the style's margin on both sides of the text: a style margin of 2 gives 2 * (2 +
    // 1) = 6 pixels.
    const int margin = 2 * (m_tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tree) + 1);
    int widest = 0;
    for (int b = 0; b < m_tree->topLevelItemCount(); ++b) {
        const QTreeWidgetItem* branch = m_tree->topLevelItem(b);
        widest = std::max(widest, m_tree->indentation() + fm.horizontalAdvance(branch->text(0)) + margin);
        // Entries sit two indentations deep, branches one. With an indentation of 20, a text of
        // 180 and a margin of 6, an entry needs 40 + 180 + 6 = 226 pixels.
        for (int i = 0; i < branch->childCount(); ++i)
            widest = std::max(widest, 2 * m_tree->indentation() + fm.horizontalAdvance(branch->child(i)->text(0)) + margin);
    }
    // Room for the vertical scroll bar is always included, so its appearance does not cut the
    // names: 226 with a 16-pixel bar and a 1-pixel frame gives a minimum of 244.
    const int scrollBar = m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree);
    m_tree->setMinimumWidth(widest + scrollBar + 2 * m_tree->frameWidth());
}

// Shows the entries whose name contains the text anywhere or one of whose short names starts with
// it, ignoring case: "b" finds the short name "BB", while "a" does not find "MA" by its short
// name. Empty text shows each kind's own entry and hides the named settings again. When the chosen
// entry gets hidden, clearing the selection runs OnIndicatorChosen, which drops the pending
// object.
void CAddIndicatorDlg::ApplyFilter(const QString& text)
{
    const QString wanted = text.trimmed();
    QTreeWidgetItem* firstShown = nullptr;
    for (int b = 0; b < m_tree->topLevelItemCount(); ++b) {
        QTreeWidgetItem* branch = m_tree->topLevelItem(b);
        int shown = 0;
        for (int i = 0; i < branch->childCount(); ++i) {
            QTreeWidgetItem* entry = branch->child(i);
            const QStringList shortNames = entry->data(0, kShortNamesRole).toStringList();
            const bool named = entry->data(0, kAliasRole).toInt() > 0;
            bool match = wanted.isEmpty() ? !named : entry->text(0).contains(wanted, Qt::CaseInsensitive);
            for (const QString& n : shortNames)
                match = match || (!wanted.isEmpty() && n.startsWith(wanted, Qt::CaseInsensitive));
            entry->setHidden(!match);
            if (match) {
                ++shown;
                if (!firstShown && !wanted.isEmpty())
                    firstShown = entry;
            }
        }
        // While a text is typed, only the branches that hold a match show, opened.
        branch->setHidden(!wanted.isEmpty() && shown == 0);
        // With empty text the branches keep the state the last search left them in, apart from the
        // recent one, which is opened below.
        if (!wanted.isEmpty())
            branch->setExpanded(shown > 0);
    }
    if (wanted.isEmpty()) {
        m_recent->setExpanded(true);
        return;
    }
    // The chosen entry stays only while it matches; the first match is in view.
    if (QTreeWidgetItem* current = m_tree->currentItem(); current && current->isHidden())
        m_tree->setCurrentItem(nullptr);
    if (firstShown)
        m_tree->scrollToItem(firstShown);
}

void CAddIndicatorDlg::AppendRow(CChartObject* object, const QString& title)
{
    // Indicators show their name key; the main series' key is an internal word, so it shows its
    // display name ("Base Data").
    const QString name = object->IsBaseData() ? object->GetKindName() : GetAtomName(object->GetShortNameAtom());
    auto* row = new QTreeWidgetItem(m_applyTo, {name, object->GetLabel(), title});
    // The row does not own the object. SelectedObject casts this void* straight back to
    // CChartObject*, so exactly that pointer type must be stored.
    row->setData(0, kDataRole, QVariant::fromValue(static_cast<void*>(object)));
}

// Lists the chart's objects that can feed an indicator, leaving out the tools. There is one row
// per view, so an object shown twice is listed twice. The first base series is selected; without
// one no row is selected here, and Add stays disabled until there is a source.
void CAddIndicatorDlg::FillApplyTo()
{
    QTreeWidgetItem* firstSeries = nullptr;
    for (int i = 0; i < m_chart.GetObjectViewCount(); ++i) {
        CChartObject* o = m_chart.GetObjectViewAt(i)->GetObject();
        if (!o || o->IsTool())
            continue;
        AppendRow(o, TitleOf(o));
        if (!firstSeries && o->IsBaseData())
            firstSeries = m_applyTo->topLevelItem(m_applyTo->topLevelItemCount() - 1);
    }
    if (firstSeries)
        m_applyTo->setCurrentItem(firstSeries);
}

CChartObject* CAddIndicatorDlg::SelectedObject() const
{
    QTreeWidgetItem* row = m_applyTo->currentItem();
    return row ? static_cast<CChartObject*>(row->data(0, kDataRole).value<void*>()) : nullptr;
}

// The stored pointer is only compared, not dereferenced, until the list of open charts confirms
// it. Callers must expect null, for a closed chart as well as for an empty list.
CChartView* CAddIndicatorDlg::TargetChart() const
{
    if (m_charts->currentIndex() < 0)
        return nullptr;
    // The chart may have closed while the dialog was open.
    auto* v = static_cast<CChartView*>(m_charts->currentData().value<void*>());
    if (!m_shell.charts)
        return v == &m_chart ? v : nullptr;
    for (CChartView* open : m_shell.charts())
        if (open == v)
            return v;
    return nullptr;
}

// The preview is a view of the pending object, so it goes first; OnAdd keeps the same order.
void CAddIndicatorDlg::DropPending()
{
    m_preview.reset();
    m_pending.reset();
}

// Replaces the pending object and its preview with new ones for the current tree entry, or leaves
// none when a branch or nothing is selected. OnAdd calls it too, to prepare the next object of the
// same kind.
void CAddIndicatorDlg::OnIndicatorChosen()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const int kind = item ? item->data(0, kDataRole).toInt() : 0;
    DropPending();
    if (kind == 0) {
        m_settings->setEnabled(false);
        UpdateAddButton();
        return;
    }
    m_pending = m_chart.Host().Factory().CreateChartObject(uint32_t(kind));
    if (m_pending) {
        // The named parameter is set before the view and its appearance are made, so both start
        // from the changed object.
        ApplyNamedSetting(*item);
        m_preview = m_pending->CreateView(nullptr);
    }
    // The two exist together or not at all: if either could not be made, both are dropped, and
    // UpdateAddButton tells the user.
    if (!m_pending || !m_preview) {
        DropPending();
        m_settings->setEnabled(false);
        UpdateAddButton();
        return;
    }
    // The preview is no chart's view: it holds no use of the object.
    m_pending->ReleaseUse();
    const std::vector<uint8_t> block = m_pending->NewAppearance(0);
    m_preview->SetAppearance(block.data(), m_pending->GetAppearanceSize(0));
    const int preferred = PreferredSourceLine(m_pending.get());
    if (preferred < 0)
        SelectLine(m_lines, DefaultLine(SelectedObject()));
    else
        SelectLine(m_lines, preferred);
    m_settings->setEnabled(true);
    ChooseTargetPane();
    UpdateAddButton();
    // Called explicitly because SelectLine raises no signal when the line was already the current
    // one, and the new object would then be left without a source.
    ApplySource();
}

// Turns a kind's default into one of its named settings by overwriting a single value in a copy of
// the parameter block and applying the whole block. The kind's own entry gives index -1 and
// changes nothing, as does an object that is no CKitIndicator.
void CAddIndicatorDlg::ApplyNamedSetting(const QTreeWidgetItem& item)
{
    const int index = item.data(0, kAliasRole).toInt() - 1;
    const std::span<const sCatalogueAlias> aliases =
        m_shell.catalogue ? m_shell.catalogue->Aliases(uint32_t(item.data(0, kDataRole).toInt()))
                          : std::span<const sCatalogueAlias>();
    auto* kit = dynamic_cast<CKitIndicator*>(m_pending.get());
    if (index < 0 || size_t(index) >= aliases.size() || !kit)
        return;
    const sCatalogueAlias& alias = aliases[size_t(index)];
    const std::span<const uint8_t> params = kit->ParamBytes();
    std::vector<uint8_t> block(params.begin(), params.end());
    // The value must fit completely inside the block: at offset 8, a 4-byte value needs at least
    // 12 bytes.
    if (size_t(alias.paramOffset) + sizeof alias.paramValue > block.size())
        return;
    // Copied as bytes because the offset need not be aligned for the value's type.
    std::memcpy(block.data() + alias.paramOffset, &alias.paramValue, sizeof alias.paramValue);
    kit->ApplyParams(block);
}

// Refills the lines for the newly selected source, then brings the pane, the Add button and the
// pending object into step with it.
void CAddIndicatorDlg::OnApplyToChanged()
{
    // This runs as a slot, and Qt does not support exceptions passing through its event loop, so
    // they end here with a message. OnAdd does the same.
    try {
        // Clearing and refilling can run ApplySource with a passing choice, since the first item
        // added becomes the current one. The call at the end sets the final line.
        m_lines->clear();
        if (CChartObject* o = SelectedObject()) {
            for (int i = 0; i < o->GetLineCount(); ++i)
                m_lines->addItem(o->GetLineName(i));
            SelectLine(m_lines, DefaultLine(o));
        }
        ChooseTargetPane();
        UpdateAddButton();
        ApplySource();
    } catch (...) {
        MessageBox(this, QStringLiteral("onChangeApplyTo"), QStringLiteral("Kavel"), MB_OK);
    }
}

// Lists the target's panes in their own order, so that a position in the box is also the pane
// index PlaceIndicator expects. "New area" comes last, one past the final pane; if the chart has
// closed it is the only entry.
void CAddIndicatorDlg::OnTargetChartChanged()
{
    m_panes->clear();
    if (CChartView* target = TargetChart())
        for (int i = 0; i < target->Panes().Count(); ++i) {
            const QString name = target->Panes().GetAt(i)->GetName();
            m_panes->addItem(name.isEmpty() ? QStringLiteral("Not named area") : name);
        }
    m_panes->addItem(QStringLiteral("New area"));
    m_panes->setCurrentIndex(0);
    ApplySource();
}

// Picks a new area for an indicator that wants its own pane. Otherwise it picks the pane showing
// the source, which is possible only when the target is the chart the dialog was opened for; any
// other target gets a new area.
void CAddIndicatorDlg::ChooseTargetPane()
{
    if (!m_pending)
        return;
    const int newArea = m_panes->count() - 1;
    if (m_pending->HasOwnPane()) {
        m_panes->setCurrentIndex(newArea);
        return;
    }
    const CChartObjectView* recent = ViewIn(m_chart, SelectedObject());
    if (TargetChart() == &m_chart && recent) {
        const int index = m_chart.Panes().IndexOf(recent->GetPane());
        m_panes->setCurrentIndex(index >= 0 ? index : newArea);
    } else {
        m_panes->setCurrentIndex(newArea);
    }
}

// Does nothing until an object, a source and a line are all there, so the handlers may call it at
// any stage. The source is set first, because the sync that follows works from it.
void CAddIndicatorDlg::ApplySource()
{
    CChartObject* source = SelectedObject();
    if (!m_pending || !source || m_lines->currentIndex() < 0)
        return;
    m_pending->SetSource(source, m_lines->currentIndex());
    m_pending->SyncWithSource();
}

void CAddIndicatorDlg::UpdateAddButton()
{
    m_add->setEnabled(m_pending && SelectedObject() && m_charts->currentIndex() >= 0);
    // A chosen indicator this version cannot make yet: the user reads why nothing can be added.
    const QTreeWidgetItem* item = m_tree->currentItem();
    // An entry with a kind but no pending object means that the factory or the view creation gave
    // nothing.
    const bool notBuilt = item && item->data(0, kDataRole).toInt() != 0 && !m_pending;
    const QString why = notBuilt ? QStringLiteral("\"%1\" is not available in this version yet.").arg(item->text(0).trimmed())
                                 : QString();
    m_addState->setText(why);
    m_add->setToolTip(why);
}

// Copies what it needs from the preview, releases it, and passes the object to PlaceIndicator. The
// use is counted only once the placing has succeeded, and then the dialog is made ready for
// another add.
void CAddIndicatorDlg::OnAdd()
{
    try {
        CChartView* target = TargetChart();
        CChartObject* source = SelectedObject();
        // Without a source the indicator would belong to no chart: it stays pending.
        if (!m_pending || !target || !source)
            return;
        // The kind is read now, for the use count after the placing.
        QTreeWidgetItem* item = m_tree->currentItem();
        const int kind = item ? item->data(0, kDataRole).toInt() : 0;
        // Must come before the reset below, as the appearance with the user's changes lives in the
        // preview.
        const std::vector<uint8_t> appearance = m_preview ? m_preview->Appearance() : std::vector<uint8_t>();
        m_preview.reset();
        std::shared_ptr<CChartObject> object(std::move(m_pending));
        // Kept for the new row below, because the shared pointer is moved away in the next call.
        CChartObject* added = object.get();
        if (!PlaceIndicator(*target, std::move(object), m_panes->currentIndex(), appearance, m_shell))
            return;
        if (m_shell.catalogue)
            m_shell.catalogue->CountUse(uint32_t(kind));
        // The next one of the same kind is ready to add.
        OnIndicatorChosen();
        // The add may have created a pane, so the list is rebuilt. That resets the choice to the
        // first pane, which is why ChooseTargetPane has to follow.
        OnTargetChartChanged();
        ChooseTargetPane();
        // The apply-to list holds only objects of the dialog's own chart. An indicator added there
        // gets a row at once and can serve as the source of the next one.
        if (target == &m_chart)
            AppendRow(added, TitleOf(source));
    } catch (...) {
        MessageBox(this, QStringLiteral("OnAdd"), QStringLiteral("Kavel"), MB_OK);
    }
}

// Runs modally and returns when the dialog closes. With no owner given, the active window becomes
// the parent.
void RunAddIndicatorDialog(CChartView& chart, const sAddIndicatorShell& shell, QWidget* owner)
{
    CAddIndicatorDlg dlg(chart, shell, owner ? owner : ActiveWindow());
    dlg.exec();
}

} // namespace kh
