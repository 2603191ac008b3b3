/*
 * Builds two modal dialogs over a bank of synthetic symbols: one lists them, the other edits the
 * fields of a single symbol. A list command hands the details dialog a local sSyntFields, and
 * result 1 alone carries it on to the bank, then to the list row, then to a save. In the details
 * dialog, signal handlers write values, actions and symbols into m_fields during typing, while
 * name, description, digits and use flags are collected on closing. The calculation text comes
 * from m_fields and the two check boxes, so both must be current first.
 */
#include "shell/syntdlg.h"

#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/kit/helpers.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "ui/dialogkit.h"
#include "ui/numberfield.h"

namespace kh {

namespace {

// The edits set no maximum length, so longer text can be typed; these limits cut it where it
// enters m_fields. A 40-character symbol is kept as its first 31 characters.
constexpr int kSymbolChars = 31;
constexpr int kDescriptionChars = 255;

using res::IDC_LABEL;
using res::IDD_SYNT_DETAILS;
using res::IDD_SYNT_MANAGER;

QLineEdit* Edit(QWidget* parent, int id)
{
    auto* e = new QLineEdit(parent);
    Name(e, id);
    return e;
}

QComboBox* ActionCombo(QWidget* parent, int id)
{
    auto* c = new QComboBox(parent);
    Name(c, id);
    // Items go in by action code, so an item's index is its code. SelectAction and the
    // currentIndexChanged handlers cast one to the other, which needs the codes to start at 0 and
    // have no gaps.
    for (uint32_t op = kSyntPlus; op <= kSyntDivide; ++op)
        c->addItem(DialogText(IDD_SYNT_DETAILS, res::IDC_SYNT_OPERATION + op));
    return c;
}

// The sign an action writes in the calculation text; none for an unknown one.
QString Sign(uint32_t op)
{
    switch (op) {
    case kSyntPlus: return QStringLiteral("+ ");
    case kSyntMinus: return QStringLiteral("- ");
    case kSyntMultiply: return QStringLiteral("* ");
    case kSyntDivide: return QStringLiteral("/ ");
    default: return {};
    }
}

QString Number4(double v)
{
    // Going through float leaves about seven significant digits, so the text can differ from the
    // stored double. Text that is parsed back therefore replaces the finer value.
    return FormatNumber(float(v), 4);
}

// A combo's selection as an action code; an action outside the list selects nothing.
void SelectAction(QComboBox* c, uint32_t op)
{
    c->setCurrentIndex(op <= kSyntDivide ? int(op) : -1);
}

} // namespace

// ---------------------------------------------------------------- details (276)

CSyntSymbolDetailDlg::CSyntSymbolDetailDlg(sSyntFields& fields, SelectSymbolFn select, QWidget* parent)
    : QDialog(parent), m_result(fields), m_fields(fields), m_select(std::move(select))
{
    Caption(this, IDD_SYNT_DETAILS);
    m_name = Edit(this, 1016);
    m_digits = Edit(this, 1015);
    m_description = Edit(this, 1088);
    m_calculation = Edit(this, 1133);
    m_calculation->setReadOnly(true);
    m_between = ActionCombo(this, 1164);
    m_constant = Edit(this, 1161);
    auto* spread = Edit(this, 1206);  // neither filled nor read

    auto* firstBox = new QGroupBox(DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 8), this);
    m_useFirst = new QCheckBox(DialogText(IDD_SYNT_DETAILS, 1156), firstBox);
    Name(m_useFirst, 1156);
    m_value1 = Edit(firstBox, 1159);
    m_action1 = ActionCombo(firstBox, 1160);
    m_first = Edit(firstBox, 1157);
    m_selectFirst = Button(this, IDD_SYNT_DETAILS, 1071);
    m_selectFirst->setParent(firstBox);

    auto* secondBox = new QGroupBox(DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 9), this);
    m_useSecond = new QCheckBox(DialogText(IDD_SYNT_DETAILS, 1158), secondBox);
    Name(m_useSecond, 1158);
    m_value2 = Edit(secondBox, 1163);
    m_action2 = ActionCombo(secondBox, 1177);
    m_second = Edit(secondBox, 1162);
    m_selectSecond = Button(this, IDD_SYNT_DETAILS, 1079);
    m_selectSecond->setParent(secondBox);

    // The two boxes share captions 5 and 6; the value's caption differs, 4 for the first and 7 for
    // the second. CheckNumbers uses the same offsets to name a refused value.
    auto legGrid = [](QGroupBox* box, QCheckBox* use, QLineEdit* value, QComboBox* action, QLineEdit* symbol,
                          QPushButton* select, uint32_t valueLabel) {
        auto* g = new QGridLayout(box);
        g->addWidget(use, 0, 0, 1, 3);
        g->addWidget(Label(box, IDD_SYNT_DETAILS, IDC_LABEL + valueLabel), 1, 0);
        g->addWidget(value, 1, 1, 1, 2);
        g->addWidget(Label(box, IDD_SYNT_DETAILS, IDC_LABEL + 5), 2, 0);
        g->addWidget(action, 2, 1, 1, 2);
        g->addWidget(Label(box, IDD_SYNT_DETAILS, IDC_LABEL + 6), 3, 0);
        g->addWidget(symbol, 3, 1);
        g->addWidget(select, 3, 2);
    };
    legGrid(firstBox, m_useFirst, m_value1, m_action1, m_first, m_selectFirst, 4);
    legGrid(secondBox, m_useSecond, m_value2, m_action2, m_second, m_selectSecond, 7);

    auto* grid = new QGridLayout;
    int row = 0;
    const std::pair<uint32_t, QWidget*> head[] = {{0, m_name}, {1, m_digits}, {2, m_description}, {3, m_calculation}};
    for (auto [label, w] : head) {
        grid->addWidget(Label(this, IDD_SYNT_DETAILS, IDC_LABEL + label), row, 0);
        grid->addWidget(w, row++, 1, 1, 3);
    }
    grid->addWidget(firstBox, row, 0, 1, 2);
    grid->addWidget(secondBox, row++, 2, 1, 2);
    grid->addWidget(Label(this, IDD_SYNT_DETAILS, IDC_LABEL + 10), row, 0);
    grid->addWidget(m_between, row++, 1);
    grid->addWidget(Label(this, IDD_SYNT_DETAILS, IDC_LABEL + 11), row, 0);
    grid->addWidget(m_constant, row, 1);
    grid->addWidget(Label(this, IDD_SYNT_DETAILS, IDC_LABEL + 12), row, 2);
    grid->addWidget(spread, row++, 3);

    auto* ok = Button(this, IDD_SYNT_DETAILS, 1);
    ok->setDefault(true);
    auto* cancel = Button(this, IDD_SYNT_DETAILS, 2);
    auto* help = Button(this, IDD_SYNT_DETAILS, 1365);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

    // Must come before the connections: setText would send the rounded Number4 text through the
    // handlers into m_fields, and a combo set to -1 would overwrite an unknown action code.
    OnInitDialog();

    // Connected after the fields are shown: filling them is not an edit.
    connect(ok, &QPushButton::clicked, this, [this] { OnCloseCmd(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCloseCmd(2); });
    connect(m_selectFirst, &QPushButton::clicked, this, &CSyntSymbolDetailDlg::OnSelectFirst);
    connect(m_selectSecond, &QPushButton::clicked, this, &CSyntSymbolDetailDlg::OnSelectSecond);
    connect(m_useFirst, &QCheckBox::clicked, this, &CSyntSymbolDetailDlg::OnUseChanged);
    connect(m_useSecond, &QCheckBox::clicked, this, &CSyntSymbolDetailDlg::OnUseChanged);
    // The field parameter refers to a member of m_fields, and capturing it by reference binds the
    // handler to that member, not to the parameter. Passing a local variable here would leave the
    // handler with a dangling reference.
    auto number = [this](QLineEdit* edit, double& field) {
        // The calculation follows what reads; OK refuses a field that does not.
        connect(edit, &QLineEdit::textChanged, this, [this, &field](const QString& text) {
            // Text that does not parse leaves the field at the last number that did, so the
            // calculation keeps showing that number until the edit reads again.
            if (const std::optional<double> v = ParseNumber(text))
                field = *v;
            UpdateCalculationText();
        });
    };
    number(m_value1, m_fields.value1);
    number(m_value2, m_fields.value2);
    number(m_constant, m_fields.constant);
    auto symbol = [this](QLineEdit* edit, QString& field) {
        connect(edit, &QLineEdit::textChanged, this, [this, &field](const QString& text) {
            field = text.left(kSymbolChars);
            UpdateCalculationText();
        });
    };
    symbol(m_first, m_fields.first);
    symbol(m_second, m_fields.second);
    auto action = [this](QComboBox* combo, uint32_t& field) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, &field](int index) {
            field = uint32_t(index);
            UpdateCalculationText();
        });
    };
    action(m_action1, m_fields.action1);
    action(m_action2, m_fields.action2);
    action(m_between, m_fields.between);
}

void CSyntSymbolDetailDlg::OnInitDialog()
{
    m_name->setText(m_fields.name);
    m_description->setText(m_fields.description);
    // The digits are stored unsigned but shown signed: 4294967295 appears as -1, and OnCloseCmd
    // casts the int32_t it reads back to the same bits.
    m_digits->setText(QString::number(int32_t(m_fields.digits)));
    m_first->setText(m_fields.first);
    m_second->setText(m_fields.second);
    SelectAction(m_action1, m_fields.action1);
    SelectAction(m_action2, m_fields.action2);
    SelectAction(m_between, m_fields.between);
    m_value1->setText(Number4(m_fields.value1));
    m_value2->setText(Number4(m_fields.value2));
    m_constant->setText(Number4(m_fields.constant));
    m_useFirst->setChecked(m_fields.useFirst != 0);
    m_useSecond->setChecked(m_fields.useSecond != 0);
    UpdateCalculationText();
    ApplyEnabling();
}

// Joins the used legs and the constant. With 2 * ABC, minus between, 3 / DEF and a constant of
// 0.5, it gives (2 * ABC) - (3 / DEF) + 0.5, the numbers being in Number4's form. The action
// between appears only if both legs are used; with neither, the text is just the plus sign and the
// constant.
QString CSyntSymbolDetailDlg::CalculationText() const
{
    const bool first = m_useFirst->isChecked(), second = m_useSecond->isChecked();
    QString text;
    if (first)
        text += u'(' + Number4(m_fields.value1) + u' ' + Sign(m_fields.action1) + m_fields.first + QStringLiteral(") ");
    if (first && second)
        text += Sign(m_fields.between);
    if (second)
        text += u'(' + Number4(m_fields.value2) + u' ' + Sign(m_fields.action2) + m_fields.second + u')';
    return text + QStringLiteral(" + ") + Number4(m_fields.constant);
}

void CSyntSymbolDetailDlg::UpdateCalculationText()
{
    m_calculation->setText(CalculationText());
}

// CheckNumbers skips a value whose edit is disabled, so the enabling here also decides which
// values must read before OK. The constant is not touched and is checked on each OK.
void CSyntSymbolDetailDlg::ApplyEnabling()
{
    const bool first = m_useFirst->isChecked(), second = m_useSecond->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_value1), static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_action1)})
        w->setEnabled(first);
    for (QWidget* w : {static_cast<QWidget*>(m_value2), static_cast<QWidget*>(m_second), static_cast<QWidget*>(m_action2)})
        w->setEnabled(second);
    m_selectFirst->setEnabled(first && m_select);
    m_selectSecond->setEnabled(second && m_select);
    m_between->setEnabled(first && second);
}

void CSyntSymbolDetailDlg::OnUseChanged()
{
    UpdateCalculationText();
    ApplyEnabling();
}

void CSyntSymbolDetailDlg::OnSelectFirst()
{
    QString name = m_fields.first;
    if (m_select && m_select(name)) {
        m_fields.first = name.left(kSymbolChars);
        // When the text differs, setText fires the textChanged handler, and that is what refreshes
        // the calculation.
        m_first->setText(m_fields.first);
    }
}

void CSyntSymbolDetailDlg::OnSelectSecond()
{
    QString name = m_fields.second;
    if (m_select && m_select(name)) {
        m_fields.second = name.left(kSymbolChars);
        m_second->setText(m_fields.second);
    }
}

bool CSyntSymbolDetailDlg::CheckNumbers()
{
    // The value of a symbol not used cannot be edited: it keeps what it had.
    const struct {
        QLineEdit* edit;
        uint32_t label;
    } values[] = {{m_value1, IDC_LABEL + 4}, {m_value2, IDC_LABEL + 7}, {m_constant, IDC_LABEL + 11}};
    if (!ReadInt(m_digits))
        return RefuseField(this, m_digits, WholeNumberMessage(DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 1)));
    for (const auto& v : values)
        if (v.edit->isEnabled() && !ReadNumber(v.edit))
            return RefuseField(this, v.edit, NumberMessage(DialogText(IDD_SYNT_DETAILS, v.label)));
    return true;
}

// The OK button passes 1, while Cancel and reject, which Qt calls for Escape and the window's
// close button, pass 2. A refused number keeps the dialog open with m_result untouched.
void CSyntSymbolDetailDlg::OnCloseCmd(int id)
{
    if (id == 1 && !CheckNumbers())
        return;
    // Values, actions and symbols are in m_fields already through their handlers. The fields below
    // are gathered on Cancel too, but then go no further than this dialog's copy.
    m_fields.name = m_name->text().left(kSymbolChars);
    m_fields.description = m_description->text().left(kDescriptionChars);
    // CheckNumbers makes sure of a readable number on OK but is not run on Cancel, hence the test.
    if (const std::optional<int32_t> digits = ReadInt(m_digits))
        m_fields.digits = uint32_t(*digits);
    m_fields.useFirst = m_useFirst->isChecked() ? 1 : 0;
    m_fields.useSecond = m_useSecond->isChecked() ? 1 : 0;
    // Edits count only when confirmed.
    if (id == 1)
        m_result = m_fields;
    done(id);
}

// ---------------------------------------------------------------- manager (274)

CSyntManagerDlg::CSyntManagerDlg(CSyntSymbolsBank& bank, SelectSymbolFn select, QWidget* parent)
    : QDialog(parent), m_bank(bank), m_select(std::move(select))
{
    Caption(this, IDD_SYNT_MANAGER);
    m_list = new QTreeWidget(this);
    Name(m_list, 1019);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAllColumnsShowFocus(true);

    auto* close = Button(this, IDD_SYNT_MANAGER, 1);
    auto* add = Button(this, IDD_SYNT_MANAGER, 1067);
    auto* modify = Button(this, IDD_SYNT_MANAGER, 1380);
    auto* remove = Button(this, IDD_SYNT_MANAGER, 1385);
    auto* help = Button(this, IDD_SYNT_MANAGER, 1365);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {close, add, modify, remove, help})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addWidget(m_list, 1);
    top->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, [this] { OnCloseCmd(1); });
    connect(add, &QPushButton::clicked, this, &CSyntManagerDlg::OnAdd);
    connect(modify, &QPushButton::clicked, this, &CSyntManagerDlg::OnEdit);
    connect(remove, &QPushButton::clicked, this, &CSyntManagerDlg::OnDelete);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    OnInitDialog();
}

void CSyntManagerDlg::OnInitDialog()
{
    // Two labels also give the tree its second column. It starts with one, so a width set for
    // column 1 before this would be ignored.
    m_list->setHeaderLabels({DialogText(IDD_SYNT_MANAGER, IDC_LABEL + 0), DialogText(IDD_SYNT_MANAGER, IDC_LABEL + 1)});
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->setColumnWidth(0, 120);
    m_list->setColumnWidth(1, 220);
    for (int i = 0; i < m_bank.GetCount(); ++i)
        AddRow(m_bank.GetAt(i));
}

void CSyntManagerDlg::FillRow(QTreeWidgetItem* row, const CSyntSymbol& symbol)
{
    row->setText(0, symbol.GetName());
    row->setText(1, symbol.GetDescription());
}

// The tree owns the row, the bank owns the symbol. The address is kept as an integer in the user
// data of column 0, where Selected finds it, so the symbol must stay at that address for as long
// as the row exists.
void CSyntManagerDlg::AddRow(CSyntSymbol* symbol)
{
    auto* row = new QTreeWidgetItem(m_list);
    FillRow(row, *symbol);
    row->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(symbol)));
}

// Single selection means at most one row comes back. The row pointer is written only when
// something is selected, so callers test the returned symbol before using either.
CSyntSymbol* CSyntManagerDlg::Selected(QTreeWidgetItem** row) const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    if (row)
        *row = selected.front();
    return reinterpret_cast<CSyntSymbol*>(selected.front()->data(0, Qt::UserRole).value<quintptr>());
}

// Called by add, modify and delete when bank and list already hold the change. A failed save
// undoes neither; the next command calls Save again.
void CSyntManagerDlg::SaveBank()
{
    QString why;
    // The answer to the dialog's command: told here, every time.
    CCallerTellsSaveFailure tells;
    if (!m_bank.Save(&why))
        MessageBox(this, QStringLiteral("The synthetic symbols could not be saved.\n\n") + why,
                   QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONERROR);
}

// Starts from the fields of a default symbol. The bank is not touched until the dialog returns 1,
// so Cancel leaves nothing to undo.
void CSyntManagerDlg::OnAdd()
{
    sSyntFields fields = CSyntSymbol().Fields();
    QWidget* owner = ActiveWindow();
    CSyntSymbolDetailDlg dlg(fields, m_select, owner ? owner : this);
    if (dlg.exec() != 1)
        return;
    auto symbol = std::make_unique<CSyntSymbol>();
    symbol->SetFields(fields);
    CSyntSymbol* added = m_bank.Add(std::move(symbol));
    AddRow(added);
    SaveBank();
}

void CSyntManagerDlg::OnEdit()
{
    QTreeWidgetItem* row = nullptr;
    CSyntSymbol* symbol = Selected(&row);
    if (!symbol)
        return;
    sSyntFields fields = symbol->Fields();
    QWidget* owner = ActiveWindow();
    CSyntSymbolDetailDlg dlg(fields, m_select, owner ? owner : this);
    if (dlg.exec() == 1) {
        m_bank.Update(*symbol, fields);
        // Refilled from the symbol rather than from the local fields, so the row shows what the
        // symbol now holds.
        FillRow(row, *symbol);
        SaveBank();
    }
    m_list->setFocus();
}

void CSyntManagerDlg::OnDelete()
{
    QTreeWidgetItem* row = nullptr;
    CSyntSymbol* symbol = Selected(&row);
    if (!symbol)
        return;
    // The row goes first, so the list at no time has a row with the address of a removed symbol.
    // Deleting the item also takes it out of the tree; the symbol's address was read from it
    // beforehand and still serves for Remove.
    delete row;
    m_bank.Remove(symbol);
    SaveBank();
    m_list->setFocus();
}

} // namespace kh
