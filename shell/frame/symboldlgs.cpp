/*
 * Builds four modal dialogs, takes most of their texts from the dialog resources by control id,
 * and carries what the user entered back to the caller. Three of them hold references to the
 * caller's variables: the constructor fills the controls from these and accept() writes the
 * controls back, so the variables must outlive the dialog. The symbol tree dialog instead keeps
 * its answer in a member that is read after it closes. The edits for a symbol can also be filled
 * through a picker callback, and one helper wires the buttons that call it.
 */
#include "shell/frame/symboldlgs.h"

#include "core/catalogue/exchangebank.h"
#include "core/catalogue/symbolinfo.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "shell/settings/settings.h"
#include "ui/dialogkit.h"
#include "ui/numberfield.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace kh {

namespace {

constexpr uint32_t kDlg = res::IDD_OPEN_CHART;

// Ties a radio button's id to the period it stands for. accept() looks the checked id up here,
// while the constructor's switch goes from period to id, so a new period needs a row here and a
// case there.
struct PeriodButton {
    int id;
    int32_t period;
};
// 1024 Intraday takes its minutes from the edit.
constexpr PeriodButton kPeriodButtons[] = {{1024, 0},
                                           {1025, kPeriodDaily},
                                           {1026, kPeriodWeekly},
                                           {1027, kPeriodMonthly},
                                           {1028, kPeriodQuarterly},
                                           {1029, kPeriodYearly}};
// A button's position here is both its id in the button group and the stored continuation value:
// 1620 at index 2 stands for 2. The order therefore matters, although the ids are not sorted.
constexpr int kContinuationButtons[] = {1622, 1619, 1620, 1646, 1647};

// The limit applies to preset text as well as to typing: with 31, a 40-character preset shows its
// first 31 characters, and that shortened text is what the edit later gives back.
QLineEdit* Edit(QWidget* parent, int id, int maxChars, const QString& text)
{
    auto* e = new QLineEdit(parent);
    Name(e, id);
    e->setMaxLength(maxChars);
    e->setText(text.left(maxChars));
    return e;
}

// "Select >>>": preset with the edit's text; the chosen symbol goes back into it.
void WireSelect(QDialog* dlg, QPushButton* button, QLineEdit* edit, const SymbolPickerFn& select)
{
    // The callback is captured by value because two of the dialogs pass in a constructor
    // parameter, which is gone by the time the button is clicked. Using the dialog as context
    // drops the connection together with it.
    QObject::connect(button, &QPushButton::clicked, dlg, [dlg, edit, select] {
        // The picker works on a local copy, so a cancelled pick leaves the edit as it was even if
        // the callback changed the string. With an empty callback the button does nothing.
        QString symbol = edit->text();
        if (select && select(symbol, dlg))
            edit->setText(symbol.left(edit->maxLength()));
    });
}

// The tree nodes and the search list both take their text from here, which is what lets
// OnSearchChoice() find a node by comparing texts. Symbol "ABC" with description "Test" gives "
// ABC - Test", leading space included.
QString SymbolEntry(const CSymbolInfo& s)
{
    return u' ' + s.GetSymbolName() + QStringLiteral(" - ") + s.GetDescription();
}

constexpr int kSymbolRole = Qt::UserRole + 1;  // the symbol's code on symbol nodes (kind 1)

} // namespace

QFont LabelFont()
{
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(14);
    f.setWeight(QFont::ExtraBold);
    return f;
}

// ---------------------------------------------------------------- Choose Symbol and Timeframe

COpenChartDlg::COpenChartDlg(sOpenChart& fields, CSettingsStore& settings, SymbolPickerFn select, QWidget* parent)
    : QDialog(parent), m_fields(fields), m_settings(settings), m_select(std::move(select))
{
    Caption(this, kDlg);
    if (fields.modify)
        setWindowTitle(QStringLiteral("Modify Chart"));
    auto* layout = new QVBoxLayout(this);
    // Not resizable, so the window manager adds no resize handle under the buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    auto bold = [&](int id) {
        auto* l = new QLabel(DialogText(kDlg, uint32_t(id)), this);
        Name(l, id);
        l->setFont(LabelFont());
        return l;
    };
    grid->addWidget(bold(1607), 0, 0);
    m_symbol = Edit(this, 1022, 31, fields.symbol);
    grid->addWidget(m_symbol, 0, 1, 1, 2);
    QPushButton* selectButton = Button(this, kDlg, 1023);
    grid->addWidget(selectButton, 0, 3);
    WireSelect(this, selectButton, m_symbol, m_select);

    grid->addWidget(bold(1609), 1, 0);
    m_periods = new QButtonGroup(this);
    auto* periods = new QGridLayout;
    // Six buttons fill two rows of three: index 4, id 1028, lands in row 1, column 1. The resource
    // id doubles as the group id, and the later button() and checkedId() calls depend on that.
    for (size_t i = 0; i < std::size(kPeriodButtons); ++i) {
        auto* b = new QRadioButton(DialogText(kDlg, uint32_t(kPeriodButtons[i].id)), this);
        Name(b, kPeriodButtons[i].id);
        m_periods->addButton(b, kPeriodButtons[i].id);
        periods->addWidget(b, int(i) / 3, int(i) % 3);
    }
    // Quarterly and Yearly are not offered.
    m_periods->button(1028)->setEnabled(false);
    m_periods->button(1029)->setEnabled(false);
    grid->addLayout(periods, 1, 1);
    m_minutes = new QLineEdit(this);
    Name(m_minutes, 1031);
    // A validator limits typing but does not check text set from code, so accept() tests the range
    // again.
    m_minutes->setValidator(WholeNumberValidator(1, 1439, m_minutes));
    m_minutes->setMaximumWidth(60);
    m_min = new QLabel(DialogText(kDlg, 1032), this);
    Name(m_min, 1032);
    auto* minutesRow = new QHBoxLayout;
    minutesRow->addWidget(m_minutes);
    minutesRow->addWidget(m_min);
    grid->addLayout(minutesRow, 1, 2);

    auto* box = new QGroupBox(DialogText(kDlg, 1623), this);
    Name(box, 1623);
    m_continuationGroup = box;
    m_continuation = new QButtonGroup(this);
    auto* boxLayout = new QHBoxLayout(box);
    // The group id is the index, not the resource id, so checkedId() can be stored directly as the
    // continuation value.
    for (size_t i = 0; i < std::size(kContinuationButtons); ++i) {
        auto* b = new QRadioButton(DialogText(kDlg, uint32_t(kContinuationButtons[i])), box);
        Name(b, kContinuationButtons[i]);
        m_continuation->addButton(b, int(i));
        boxLayout->addWidget(b);
    }
    layout->addWidget(box);

    auto* tmpl = new QHBoxLayout;
    tmpl->addWidget(bold(1608));
    m_asDefault = new QCheckBox(DialogText(kDlg, 1043), this);
    Name(m_asDefault, 1043);
    layout->addLayout(tmpl);
    layout->addWidget(m_asDefault);
    auto* pathRow = new QHBoxLayout;
    m_template = Edit(this, 1039, 1023, fields.templatePath);
    QPushButton* browse = Button(this, kDlg, 1041);
    pathRow->addWidget(m_template);
    pathRow->addWidget(browse);
    layout->addLayout(pathRow);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString typed = m_template->text();
        // A path already in the edit decides where the file dialog opens; DialogFolder() is asked
        // when the edit is empty.
        const QString start = typed.isEmpty() ? DialogFolder(eDialogFiles::Templates, m_fields.dataFolder) : typed;
        const QString file =
            QFileDialog::getOpenFileName(this, QString(), start, QStringLiteral("Chart Templates (*.kct *.KCT)"));
        RememberDialogFolder(eDialogFiles::Templates, file);
        // A cancelled file dialog returns an empty string, and the edit then keeps its path.
        if (!file.isEmpty())
            m_template->setText(file.left(1023));
    });
    connect(m_asDefault, &QCheckBox::toggled, this, [this, browse](bool on) {
        m_template->setEnabled(on);
        browse->setEnabled(on);
    });
    OkCancel(this, kDlg, layout);

    // Init: the period's button, 60 in the disabled minutes edit for daily and longer.
    if (fields.period >= kPeriodDaily) {
        m_minutes->setText(QStringLiteral("60"));
        // Yearly is the fallback for a period of 1440 or more that matches no case. A quarterly or
        // yearly chart still gets its button checked although that button is disabled, so accept()
        // can read the same period back: 120960 checks 1028, which maps to 120960 again.
        int id = 1029;
        switch (fields.period) {
        case kPeriodDaily: id = 1025; break;
        case kPeriodWeekly: id = 1026; break;
        case kPeriodMonthly: id = 1027; break;
        case kPeriodQuarterly: id = 1028; break;
        default: break;
        }
        m_periods->button(id)->setChecked(true);
    } else {
        m_minutes->setText(QString::number(fields.period));
        m_periods->button(1024)->setChecked(true);
    }
    m_asDefault->setChecked(fields.templateAsDefault);
    // Set by hand because toggled fires on a change alone: a new check box is already off, so
    // setChecked(false) would leave the path edit and its button enabled.
    m_template->setEnabled(fields.templateAsDefault);
    browse->setEnabled(fields.templateAsDefault);
    // Values above 4 are brought down to the last button, so button() is asked for an id that
    // exists: 7 checks the button with id 4.
    if (QAbstractButton* c = m_continuation->button(int(std::min<uint32_t>(fields.continuation, 4))))
        c->setChecked(true);
    // idClicked reports the user's clicks and not the setChecked() calls above, hence the direct
    // call that follows to set the starting state.
    connect(m_periods, &QButtonGroup::idClicked, this, [this] { ApplyPeriodRule(); });
    ApplyPeriodRule();
}

// Minutes go with the intraday button and the continuation choice with the daily one. Disabling
// the continuation buttons does not uncheck them, so accept() stores the checked one for other
// periods too.
void COpenChartDlg::ApplyPeriodRule()
{
    const bool intraday = m_periods->checkedId() == 1024;
    m_minutes->setEnabled(intraday);
    m_min->setEnabled(intraday);
    if (intraday)
        m_minutes->setFocus();
    const bool daily = m_periods->checkedId() == 1025;
    m_continuationGroup->setEnabled(daily);
    for (QAbstractButton* b : m_continuation->buttons())
        b->setEnabled(daily);
}

void COpenChartDlg::accept()
{
    const QString symbol = m_symbol->text();
    // Tested before any field is written, so an empty symbol leaves the caller's fields alone and
    // the dialog open.
    if (symbol.isEmpty()) {
        MessageBox(this, QStringLiteral("Enter the Symbol's name"), QString(), MB_OK);
        return;
    }
    m_fields.symbol = symbol;
    m_fields.templatePath = m_template->text();
    m_fields.templateAsDefault = m_asDefault->isChecked();
    const int id = m_periods->checkedId();
    if (id == 1024) {
        // The edit takes intraday minutes only.
        const std::optional<int32_t> minutes = ReadInt(m_minutes);
        // 1439 is accepted and 1440 refused, because a full day has its own button. Returning
        // without End() keeps the dialog open and the period unchanged.
        if (!minutes || *minutes < 1 || *minutes >= kPeriodDaily) {
            RefuseField(this, m_minutes, WholeNumberMessage(QStringLiteral("Minutes"), 1, kPeriodDaily - 1));
            return;
        }
        m_fields.period = *minutes;
    } else {
        // Id 1026 yields 10080, for example. The 0 in the intraday row is never stored, since id
        // 1024 took the branch above.
        for (const PeriodButton& b : kPeriodButtons)
            if (b.id == id)
                m_fields.period = b.period;
    }
    // checkedId() is -1 when no button is checked, which is stored as 0.
    m_fields.continuation = uint32_t(std::max(0, m_continuation->checkedId()));
    End(Accepted);
}

void COpenChartDlg::reject()
{
    End(Rejected);
}

// OK and Cancel both leave through here, so "DefPeriod" is written either way. On Cancel it gets
// the period the caller passed in, as accept() changes that field just before it ends the dialog.
void COpenChartDlg::End(int result)
{
    done(result);
    m_settings.WriteRegistryDword(QStringLiteral("DefPeriod"), uint32_t(m_fields.period));
}

// ---------------------------------------------------------------- Select Symbol

CSelectSymbolDlg::CSelectSymbolDlg(const CExchangeBank& exchanges, const CSymbolInfoBank& symbols,
                                   const QString& current, QWidget* parent)
    : QDialog(parent), m_symbols(symbols)
{
    constexpr uint32_t dlg = res::IDD_SELECT_SYMBOL;
    Caption(this, dlg);
    auto* layout = new QVBoxLayout(this);
    m_tree = new QTreeWidget(this);
    Name(m_tree, 1035);
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(Label(this, dlg, res::IDC_LABEL + 0));
    m_search = new QComboBox(this);
    Name(m_search, 1423);
    m_search->setEditable(true);
    // Without this, pressing Enter in the editable box would add the typed text to the list as an
    // entry.
    m_search->setInsertPolicy(QComboBox::NoInsert);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPixelSize(15);
    m_search->setFont(verdana);
    searchRow->addWidget(m_search, 1);
    layout->addLayout(searchRow);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(Label(this, dlg, res::IDC_LABEL + 1));
    m_total = new QLabel(this);
    Name(m_total, 1084);
    totalRow->addWidget(m_total, 1);
    layout->addLayout(totalRow);
    OkCancel(this, dlg, layout);

    // Exchanges: under the root node of their group, else roots themselves.
    std::map<QString, QTreeWidgetItem*> byName;
    std::map<QString, QTreeWidgetItem*> groups;
    // Exchanges past the first 200 get no node, so their symbols are missing from the tree and
    // from the total as well.
    const int n = std::min(exchanges.GetCount(), kMaxExchanges);
    for (int i = 0; i < n; ++i) {
        const CExchange* x = exchanges.GetAt(i);
        auto* item = new QTreeWidgetItem({x->GetShortName()});
        const QString group = x->GetParentName();
        if (!group.isEmpty()) {
            // This is a reference into the map, so the root found or created below is remembered
            // for the next exchange of the same group. A top-level node already carrying the
            // group's name, such as an ungrouped exchange added earlier, is used as the root
            // instead of a second one.
            QTreeWidgetItem*& root = groups[group];
            for (int r = 0; !root && r < m_tree->topLevelItemCount(); ++r)
                if (m_tree->topLevelItem(r)->text(0) == group)
                    root = m_tree->topLevelItem(r);
            if (!root) {
                root = new QTreeWidgetItem({group});
                m_tree->addTopLevelItem(root);
            }
            root->addChild(item);
        } else {
            m_tree->addTopLevelItem(item);
        }
        // emplace() keeps the first entry, so when two exchanges share a short name the symbols go
        // under the earlier one.
        byName.emplace(x->GetShortName(), item);
    }
    QTreeWidgetItem* selected = nullptr;
    int symbolCount = 0;
    for (int i = 0; i < symbols.GetCount(); ++i) {
        const CSymbolInfo* s = symbols.GetAt(i);
        // Symbols are attached by exchange name. One whose exchange has no node is skipped and not
        // counted, so the total can be lower than the bank's count.
        auto it = byName.find(s->GetExchangeName());
        if (it == byName.end())
            continue;
        auto* item = new QTreeWidgetItem({SymbolEntry(*s)});
        item->setData(0, kSymbolRole, s->GetSymbolName());
        it->second->addChild(item);
        ++symbolCount;
        if (!selected && !current.isEmpty() && s->GetSymbolName() == current)
            selected = item;
    }
    if (selected) {
        for (QTreeWidgetItem* p = selected->parent(); p; p = p->parent())
            p->setExpanded(true);
        m_tree->setCurrentItem(selected);
    }
    m_tree->setFocus();
    m_total->setText(QStringLiteral("%1 exchanges and %2 symbols").arg(n).arg(symbolCount));

    // Group and exchange nodes carry no symbol code, so a double click on them does not close the
    // dialog. The result is already set here, which is why the base accept() is called directly.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && !item->data(0, kSymbolRole).toString().isEmpty()) {
            m_result = item->data(0, kSymbolRole).toString();
            QDialog::accept();
        }
    });
    // textEdited reports typing alone, so text put into the box by code does not start another
    // search.
    connect(m_search->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { OnSearchEditChange(t); });
    connect(m_search, &QComboBox::activated, this, [this](int i) { OnSearchChoice(m_search->itemText(i)); });
}

QString CSelectSymbolDlg::TotalText() const
{
    return m_total->text();
}

// Searches the whole symbol bank by name and description, ignoring case, and returns the entries
// it put into the box. Up to one character gives an empty result and leaves the box's old list in
// place, with its popup closed.
QStringList CSelectSymbolDlg::OnSearchEditChange(const QString& typed)
{
    const QString text = typed.left(1023).toUpper();
    m_search->hidePopup();
    QStringList entries;
    if (text.size() <= 1)
        return entries;
    for (int i = 0; i < m_symbols.GetCount(); ++i) {
        const CSymbolInfo* s = m_symbols.GetAt(i);
        if (s->GetSymbolName().toUpper().contains(text) || s->GetDescription().toUpper().contains(text))
            entries.push_back(SymbolEntry(*s));
    }
    RefillSearchBox(m_search, entries, isVisible());
    return entries;
}

// Walks the tree depth first and stops at the first match, then opens its ancestors and makes it
// current. An entry whose symbol has no node, because its exchange was left out, changes nothing.
void CSelectSymbolDlg::OnSearchChoice(const QString& entry)
{
    QTreeWidgetItem* match = nullptr;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int level) {
        if (match)
            return;
        const QString t = node->text(0);
        // Roots are level 1, so a symbol is at level 3 under a grouped exchange and at level 2
        // under an ungrouped one. An equal text matches at each level; at level 3 a node text that
        // begins the entry is enough.
        if (t == entry || (level == 3 && !t.isEmpty() && entry.startsWith(t))) {
            match = node;
            return;
        }
        if (level < 3)
            for (int i = 0; i < node->childCount() && !match; ++i)
                walk(node->child(i), level + 1);
    };
    for (int r = 0; r < m_tree->topLevelItemCount() && !match; ++r)
        walk(m_tree->topLevelItem(r), 1);
    if (!match)
        return;
    for (QTreeWidgetItem* p = match->parent(); p; p = p->parent())
        p->setExpanded(true);
    m_tree->setCurrentItem(match);
}

// With a group or exchange node current, the result is an empty string, so the caller has to check
// it even after OK.
void CSelectSymbolDlg::accept()
{
    if (QTreeWidgetItem* item = m_tree->currentItem())
        m_result = item->data(0, kSymbolRole).toString();
    QDialog::accept();
}

// ---------------------------------------------------------------- Replace Tickers

CReplaceDlg::CReplaceDlg(QString& find, QString& replace, SymbolPickerFn select, QWidget* parent)
    : QDialog(parent), m_find(find), m_replace(replace)
{
    constexpr uint32_t dlg = res::IDD_REPLACE;
    Caption(this, dlg);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_findEdit = Edit(this, 1423, 31, find);
    m_replaceEdit = Edit(this, 1517, 31, replace);
    QPushButton* s1 = Button(this, dlg, 1071);
    QPushButton* s2 = Button(this, dlg, 1079);
    grid->addWidget(Label(this, dlg, res::IDC_LABEL + 0), 0, 0);
    grid->addWidget(m_findEdit, 0, 1);
    grid->addWidget(s1, 0, 2);
    grid->addWidget(Label(this, dlg, res::IDC_LABEL + 1), 1, 0);
    grid->addWidget(m_replaceEdit, 1, 1);
    grid->addWidget(s2, 1, 2);
    layout->addLayout(grid);
    WireSelect(this, s1, m_findEdit, select);
    WireSelect(this, s2, m_replaceEdit, select);
    OkCancel(this, dlg, layout);
}

// The caller's strings are written here and nowhere else, so Cancel leaves both as they were.
void CReplaceDlg::accept()
{
    m_find = m_findEdit->text();
    m_replace = m_replaceEdit->text();
    QDialog::accept();
}

// ---------------------------------------------------------------- Choose Ticker

CRateAddSymbolDlg::CRateAddSymbolDlg(QString& ticker, QString& group, bool groupReadOnly, SymbolPickerFn select,
                                     QWidget* parent)
    : QDialog(parent), m_ticker(ticker), m_group(group)
{
    constexpr uint32_t dlg = res::IDD_RATE_ADD_SYMBOL;
    Caption(this, dlg);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto bold = [&](int id) {
        auto* l = new QLabel(DialogText(dlg, uint32_t(id)), this);
        Name(l, id);
        l->setFont(LabelFont());
        return l;
    };
    m_tickerEdit = Edit(this, 1022, 31, ticker);
    m_groupEdit = Edit(this, 1630, 127, group);
    // Read-only blocks typing, but the group is still shown and accept() still writes the edit's
    // text back to the caller.
    m_groupEdit->setReadOnly(groupReadOnly);
    QPushButton* s = Button(this, dlg, 1023);
    grid->addWidget(bold(1631), 0, 0);
    grid->addWidget(m_tickerEdit, 0, 1);
    grid->addWidget(s, 0, 2);
    grid->addWidget(bold(1632), 1, 0);
    grid->addWidget(m_groupEdit, 1, 1, 1, 2);
    layout->addLayout(grid);
    layout->addWidget(Label(this, dlg, res::IDC_LABEL + 0));
    WireSelect(this, s, m_tickerEdit, select);
    OkCancel(this, dlg, layout);
}

void CRateAddSymbolDlg::accept()
{
    m_ticker = m_tickerEdit->text();
    m_group = m_groupEdit->text();
    QDialog::accept();
}

} // namespace kh
