/*
 * Builds the dialogs in which the user edits an alert, its actions and its trade order.
 * RunAlertSettings finds the dialog by the alert's kind in a map of makers; each kind's dialog
 * adds its rows to a common frame, and on OK the frame first checks the kind's fields and only
 * then writes them to the alert. The action sheet works apart from this: its pages write straight
 * to the alert's AlertActionContext, so cancelling the frame leaves those changes in place.
 * Controls carry numeric ids, which serve both as their names and as keys to their translated
 * texts.
 */
#include "alerts/alertdlgs.h"
#include "alerts/objectalerts.h"
#include "chart/model/chartobject.h"

#include "alerts/services.h"
#include "core/kit/helpers.h"
#include "core/symbols/symbol.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "shell/services/maildlg.h"
#include "ui/dialogkit.h"
#include "ui/numberfield.h"


#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace kh::alerts {

namespace {

// A text of a dialog: the language module's when it has one.
QString Text(uint32_t dialog, uint32_t control, const char16_t* builtIn)
{
    return res::Localised(res::DialogText(dialog, control), QString::fromUtf16(builtIn));
}

// Returns the widget it names, so that a control can be made, named and kept in one expression.
// Code that looks a control up later relies on this name, as OnChangeAlertSymbol does with "1016".
template <class W>
W* Named(W* w, int id)
{
    Name(w, id);
    return w;
}

QPushButton* Push(QWidget* parent, uint32_t dialog, int id, const char16_t* text)
{
    auto* b = Named(new QPushButton(Text(dialog, uint32_t(id), text), parent), id);
    // In a QDialog push buttons are auto-default unless told otherwise, and Enter would press the
    // one with the focus. With this off, Enter goes to the button made default, which is OK.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* Check(QWidget* parent, uint32_t dialog, int id, const char16_t* text, bool on)
{
    auto* c = Named(new QCheckBox(Text(dialog, uint32_t(id), text), parent), id);
    c->setChecked(on);
    return c;
}

void SetFlag(uint32_t& flags, uint32_t bit, bool on)
{
    // Only the given bit changes: 0x11 with bit 0x01 off gives 0x10. The other bits belong to
    // other boxes and pages, so they must come through untouched.
    flags = on ? flags | bit : flags & ~bit;
}

QWidget* Owner(QWidget* parent)
{
    // Without a parent the dialog would stand alone and could fall behind the program's window;
    // the active window takes that place.
    return parent ? parent : ActiveWindow();
}

std::map<uint32_t, AlertDialogMaker>& Makers()
{
    // The map is made at the first call. Registrations run while static objects are still being
    // set up, in no fixed order between source files, so a plain global map might not exist yet
    // when the first one arrives.
    static std::map<uint32_t, AlertDialogMaker> makers;
    return makers;
}

// In these lists the position of an entry is the number stored in the alert or the order: "Below
// Value" is condition 1, "Each Week" is repeat 3. Putting an entry anywhere but at the end would
// change the meaning of stored values.
const QStringList kConditions = {QStringLiteral("Above Value"), QStringLiteral("Below Value")};
const QStringList kRepeats = {QStringLiteral("No Repeat"), QStringLiteral("Work Days"), QStringLiteral("Each Day"),
                              QStringLiteral("Each Week"), QStringLiteral("Each Month")};
const QStringList kOrderActions = {QStringLiteral("Buy"), QStringLiteral("Sell"), QStringLiteral("Sell Short"),
                                   QStringLiteral("Close Short"), QStringLiteral("Close All")};
const QStringList kOrderTypes = {QStringLiteral("Market"), QStringLiteral("Limit"), QStringLiteral("Stop"),
                                 QStringLiteral("StopLimit")};

} // namespace

void SetAlertDialog(uint32_t kind, AlertDialogMaker maker)
{
    // A second maker for the same kind replaces the first.
    Makers()[kind] = std::move(maker);
}

namespace {

// The dialog of a kind whose alerts are of the class `Kind`.
template <class Dlg, class Kind>
bool RunKindDialog(CBaseAlert& alert, CAlertServices& services)
{
    // The maker is found by the kind number, which does not prove the class. An alert of another
    // class gets no dialog, and the caller sees the same false as after Cancel.
    auto* a = dynamic_cast<Kind*>(&alert);
    if (!a)
        return false;
    Dlg dlg(*a, services, ActiveWindow());
    // The frame ends with done(1) on OK and done(2) on Cancel, and Escape gives 0, so 1 alone
    // means that the alert was changed by OK.
    return dlg.exec() == 1;
}

// The kinds of this library give their dialogs as any other kind does.
const bool kKindDialogsSet = [] {
    // This runs before main, for its effect; the bool only gives the call a place to stand. A new
    // kind in this library needs its line here, or RunAlertSettings finds no maker and returns
    // false.
    SetAlertDialog(kPriceAlert, RunKindDialog<CPriceAlertSettingsDlg, CPriceAlert>);
    SetAlertDialog(kTimeAlert, RunKindDialog<CTimeAlertSettingsDlg, CTimeAlert>);
    SetAlertDialog(kIndicatorAlert, RunKindDialog<CIndicatorAlertSettingsDlg, CIndicatorAlert>);
    SetAlertDialog(kToolAlert, RunKindDialog<CToolAlertSettingsDlg, CToolAlert>);
    SetAlertDialog(kKAlert, RunKindDialog<CKAlertSettingsDlg, CKAlert>);
    return true;
}();

} // namespace

bool RunAlertSettings(CBaseAlert& alert, CAlertServices& services)
{
    auto it = Makers().find(alert.Kind());
    // A kind without a maker gives false, as a cancelled dialog does.
    return it != Makers().end() && it->second(alert, services);
}

int RunActionSheet(AlertActionContext& actions, CAlertServices& services)
{
    CActionProp sheet(actions, services, ActiveWindow());
    return sheet.exec();
}

// --- The settings frame ---

CAlertSettingsDlg::CAlertSettingsDlg(CBaseAlert& alert, uint32_t dialog, CAlertServices& services, QWidget* parent)
    : QDialog(Owner(parent)), m_services(services), m_alert(alert)
{
    setObjectName(QString::number(dialog));
    setModal(true);
    m_name = Named(new QLineEdit(alert.GetName(), this), 1016);
    m_name->setMaxLength(1023);
    m_comment = Named(new QLineEdit(alert.GetComment(), this), 1204);
    m_comment->setMaxLength(1023);
    m_actions = Named(new QLineEdit(alert.GetActionsText(), this), 1164);
    m_actions->setReadOnly(true);
    // A summary longer than the field is scrolled to its end ("IALOG, SOUND, EMAIL, TRADE"): the
    // field is as wide as that of every action, with the room its frame and margins take.
    {
        const QFontMetrics fm(m_actions->font());
        // Its size hint is 17 "x" and that room; the cursor and the face's overhangs take more.
        const int around = m_actions->sizeHint().width() - 17 * fm.horizontalAdvance(u'x') + 1
                           + std::max(0, -fm.minLeftBearing()) + std::max(0, -fm.minRightBearing());
        const qreal text = QFontMetricsF(m_actions->font()).horizontalAdvance(QStringLiteral("DIALOG, SOUND, VISUAL, EMAIL, TRADE, AUTO"));
        // The fractional width is rounded up, as a field one pixel short would scroll again: a
        // text of 280.3 and surroundings of 15 give a minimum of 296.
        m_actions->setMinimumWidth(int(std::ceil(text)) + around);
    }
    auto* heading = Named(new QLabel(Text(dialog, 1536, u"Actions"), this), 1536);
    QFont bold(QStringLiteral("Segoe UI"));
    bold.setPixelSize(14);
    bold.setWeight(QFont::ExtraBold);
    heading->setFont(bold);
    auto* setActions = Push(this, dialog, 1625, u"Set Actions\u2026");
    auto* help = Push(this, dialog, 1084, u"Help");
    auto* ok = Push(this, dialog, 1, u"OK");
    ok->setDefault(true);
    auto* cancel = Push(this, dialog, 2, u"Cancel");
    connect(setActions, &QPushButton::clicked, this, &CAlertSettingsDlg::OnSetAlertActions);
    connect(help, &QPushButton::clicked, this, &CAlertSettingsDlg::OnAlertHelp);
    // F1 leads to the same handler as the Help button, wherever the focus is in the dialog.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &CAlertSettingsDlg::OnAlertHelp);
    connect(ok, &QPushButton::clicked, this, [this] { OnCloseCmd(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCloseCmd(2); });

    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(Text(dialog, res::IDC_LABEL + 0, u"Alert's Name:"), m_name);
    top->addLayout(form);
    // This form stays empty here. The constructors of the kinds run after this one and add their
    // rows to it, which puts them between the name and the comment.
    m_rows = new QFormLayout;
    top->addLayout(m_rows);
    auto* comment = new QFormLayout;
    comment->addRow(Text(dialog, res::IDC_LABEL + 1, u"Comment:"), m_comment);
    top->addLayout(comment);
    top->addWidget(heading);
    auto* actionsRow = new QHBoxLayout;
    actionsRow->addWidget(m_actions, 1);
    actionsRow->addWidget(setActions);
    top->addLayout(actionsRow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
}

void CAlertSettingsDlg::OnSetAlertActions()
{
    // The sheet changes the actions at once; Cancel here does not undo them.
    m_alert.EditActions();
    // The summary is read again however the sheet was closed, since some of its buttons store
    // their changes without waiting for its OK.
    m_actions->setText(m_alert.GetActionsText());
}

void CAlertSettingsDlg::OnAlertHelp()
{
    // The hook may be unset; the button and F1 then do nothing.
    if (m_services.Shell().showHelp)
        m_services.Shell().showHelp(kAlertHelpContext);
}

void CAlertSettingsDlg::OnCloseCmd(int id)
{
    // All checks come before the first write, so a refused field keeps the dialog open with the
    // name, the comment and the kind's fields of the alert as they were. CheckKindFields therefore
    // must not store anything, and ReadKindFields may count on its having passed.
    if (id == 1) {
        if (!CheckKindFields())
            return;
        m_alert.SetName(m_name->text());
        m_alert.SetComment(m_comment->text());
        ReadKindFields();
    }
    done(id);
}

// --- Price ---

CPriceAlertSettingsDlg::CPriceAlertSettingsDlg(CPriceAlert& alert, CAlertServices& services, QWidget* parent)
    : CPriceAlertSettingsDlg(alert, kDlgPriceAlert, true, services, parent)
{
    setWindowTitle(Text(kDlgPriceAlert, 0, u"Price Alert Settings"));
}

// The common part of the price and the tool dialog. Without a price row m_price is never made,
// which is why the other methods test it before use.
CPriceAlertSettingsDlg::CPriceAlertSettingsDlg(CPriceAlert& alert, uint32_t dialog, bool priceRow,
                                               CAlertServices& services, QWidget* parent)
    : CAlertSettingsDlg(alert, dialog, services, parent), m_alert(alert)
{
    m_symbol = Named(new QLineEdit(alert.GetSymbolName(), this), 1022);
    m_symbol->setMaxLength(CPriceAlert::kSymbolChars - 1);
    // textEdited comes from the user's typing alone, so the setText inside does not call this
    // again. setText also moves the cursor to the end; it is put back, or typing in the middle of
    // a name would jump there after each letter.
    connect(m_symbol, &QLineEdit::textEdited, m_symbol, [this](const QString& t) {
        const int at = m_symbol->cursorPosition();
        m_symbol->setText(t.toUpper());
        m_symbol->setCursorPosition(at);
    });
    auto* change = Push(this, dialog, 1036, u"Change\u2026");
    connect(change, &QPushButton::clicked, this, &CPriceAlertSettingsDlg::OnChangeAlertSymbol);
    m_condition = Named(new QComboBox(this), 1469);
    m_condition->addItems(kConditions);
    // A condition outside the list shows as no choice, and ReadKindFields turns no choice into
    // UINT32_MAX. A stored 7 thus shows empty and, if nothing is picked, becomes UINT32_MAX on OK.
    m_condition->setCurrentIndex(alert.condition < 2 ? int(alert.condition) : -1);
    auto* symbolRow = new QHBoxLayout;
    symbolRow->addWidget(m_symbol, 1);
    symbolRow->addWidget(change);
    KindRows()->addRow(Text(dialog, res::IDC_LABEL + 2, u"Symbol:"), symbolRow);
    KindRows()->addRow(Text(dialog, res::IDC_LABEL + 3, u"Condition:"), m_condition);
    if (!priceRow)
        return;
    m_price = Named(new QLineEdit(alert.GetPriceText(), this), 1273);
    m_price->setMaxLength(31);
    KindRows()->addRow(Text(dialog, res::IDC_LABEL + 4, u"Price:"), m_price);
}

void CPriceAlertSettingsDlg::OnChangeAlertSymbol()
{
    // The chooser starts from the name typed so far and puts its choice into the same variable.
    // When the hook is unset or the chooser returns false, nothing changes.
    QString symbol = m_symbol->text();
    const auto& select = m_services.Shell().selectSymbol;
    if (!select || !select(symbol, this))
        return;
    m_symbol->setText(symbol.toUpper());
    // The alert takes the symbol here already, ahead of OK, so it has the new one when it is asked
    // for a price text below. That text fills an empty field only; a price already there stays.
    m_alert.SetSymbol(m_symbol->text());
    if (m_price && m_price->text().isEmpty())
        m_price->setText(m_alert.GetPriceText());
    // 1016 is the frame's name field, found by the name its constructor gave it.
    findChild<QLineEdit*>(QStringLiteral("1016"))->setFocus();
}

bool CPriceAlertSettingsDlg::CheckKindFields()
{
    // An alert on a name no symbol has, or at no price, could never fire.
    const QString symbol = m_symbol->text().toUpper();
    // The checks go from the top field down and stop at the first refusal, so the user gets one
    // message at a time. An empty name is caught first, as the next message would have no name to
    // quote.
    if (symbol.trimmed().isEmpty())
        return RefuseField(this, m_symbol, QStringLiteral("Enter the Symbol's name"));
    if (!m_services.IsKnownSymbol(symbol))
        return RefuseField(this, m_symbol,
                           QStringLiteral("Symbol: \"%1\" is not a known symbol; choose one with \"Change\u2026\".").arg(symbol));
    // The tool dialog has no price row and passes here on its symbol alone.
    if (m_price && !ReadFloat(m_price))
        return RefuseField(this, m_price, NumberMessage(Text(kDlgPriceAlert, res::IDC_LABEL + 4, u"Price:")));
    return true;
}

void CPriceAlertSettingsDlg::ReadKindFields()
{
    // Upper case is made again here because the field's first text came from the alert, not from
    // typing, and so never passed the handler that converts it.
    m_alert.SetSymbol(m_symbol->text().toUpper());
    // Without a price row the alert's value is left alone. With one, the text has passed
    // CheckKindFields, and the old value is just the fallback.
    if (m_price)
        m_alert.value = ReadFloat(m_price).value_or(m_alert.value);
    m_alert.condition = m_condition->currentIndex() < 0 ? UINT32_MAX : uint32_t(m_condition->currentIndex());
}

// --- Indicator ---

namespace {

// The owner's output line names.
void AddLineNames(QComboBox* box, const CChartObject* owner)
{
    // Names go in by line number, so an index in the box is the line's number. Without an owner
    // the box stays empty and its index is -1.
    if (owner)
        for (int i = 0; i < owner->GetLineCount(); ++i)
            box->addItem(owner->GetLineName(i));
}

} // namespace

CIndicatorAlertSettingsDlg::CIndicatorAlertSettingsDlg(CIndicatorAlert& alert, CAlertServices& services, QWidget* parent)
    : CAlertSettingsDlg(alert, kDlgIndicatorAlert, services, parent), m_alert(alert)
{
    setWindowTitle(Text(kDlgIndicatorAlert, 0, u"Indicator Alert Settings"));
    const CChartObject* owner = alert.Owner();
    m_line = Named(new QComboBox(this), 1602);
    AddLineNames(m_line, owner);
    // A line the alert has already chosen comes first, then the owner's default line; a negative
    // line without an owner shows no choice.
    m_line->setCurrentIndex(alert.line >= 0 ? alert.line : owner ? owner->GetDefaultLine() : -1);
    m_condition = Named(new QComboBox(this), 1469);
    m_condition->addItems({QStringLiteral("Above >"), QStringLiteral("Below <"), QStringLiteral("Cross Up"),
                           QStringLiteral("Cross Down")});
    // These two come after the four fixed conditions and so get indexes 4 and 5. An owner without
    // source conditions does not offer them, and an alert that still holds 4 or 5 then shows no
    // choice, as the list has only four entries.
    if (owner && owner->HasSourceConditions()) {
        const CChartObject* root = alert.RootSource();
        const QString name = root ? root->GetName() : QString();
        m_condition->addItem(QStringLiteral("Above > ") + name);
        m_condition->addItem(QStringLiteral("Below < ") + name);
    }
    m_condition->setCurrentIndex(alert.condition < uint32_t(m_condition->count()) ? int(alert.condition) : -1);
    m_value2 = Named(new QComboBox(this), 1603);
    // One box serves two purposes: the user picks another line to compare with, or types a number
    // as a fixed level. LineChosen tells the two apart.
    m_value2->setEditable(true);
    m_value2->lineEdit()->setMaxLength(31);
    const QString valueText = FormatNumber(alert.value, owner ? owner->GetDigits() : 4);
    // With a single line there is no second one to compare with, so the list stays empty and only
    // a level can be typed.
    if (owner && owner->GetLineCount() >= 2) {
        AddLineNames(m_value2, owner);
        // A negative compareLine means a level. One past the owner's lines is treated the same
        // way, so the box shows the stored value instead of a line that does not exist.
        if (alert.compareLine >= 0 && alert.compareLine < owner->GetLineCount())
            m_value2->setCurrentIndex(alert.compareLine);
        else
            m_value2->setEditText(valueText);
    } else {
        m_value2->setEditText(valueText);
    }
    KindRows()->addRow(Text(kDlgIndicatorAlert, res::IDC_LABEL + 2, u"Value 1:"), m_line);
    KindRows()->addRow(Text(kDlgIndicatorAlert, res::IDC_LABEL + 3, u"Condition:"), m_condition);
    KindRows()->addRow(Text(kDlgIndicatorAlert, res::IDC_LABEL + 4, u"Value 2:"), m_value2);
    connect(m_condition, &QComboBox::currentIndexChanged, this, &CIndicatorAlertSettingsDlg::OnConditionChanged);
    // The first choice was set before the signal was connected, so the state of "Value 2" has to
    // be worked out once by hand.
    OnConditionChanged();
}

void CIndicatorAlertSettingsDlg::OnConditionChanged()
{
    // Only conditions against the source, 4 and 5, switch "Value 2" off. With no condition chosen
    // the index is -1 and the field stays open.
    m_value2->setEnabled(m_condition->currentIndex() < int(CIndicatorAlert::kAboveSource));
}

bool CIndicatorAlertSettingsDlg::LineChosen() const
{
    // A line is chosen when the text is that entry's; anything typed is a level.
    const int i = m_value2->currentIndex();
    return i >= 0 && m_value2->currentText() == m_value2->itemText(i);
}

bool CIndicatorAlertSettingsDlg::CheckKindFields()
{
    // Conditions against the source leave "Value 2" disabled: it keeps its level.
    if (!m_value2->isEnabled() || LineChosen() || ReadFloat(m_value2->lineEdit()))
        return true;
    return RefuseField(this, m_value2->lineEdit(),
                       NumberMessage(Text(kDlgIndicatorAlert, res::IDC_LABEL + 4, u"Value 2:")));
}

void CIndicatorAlertSettingsDlg::ReadKindFields()
{
    m_alert.condition = m_condition->currentIndex() < 0 ? UINT32_MAX : uint32_t(m_condition->currentIndex());
    m_alert.line = m_line->currentIndex();
    // Exactly one of the two is in force. With "Signal" at index 1, compareLine becomes 1 and the
    // value 0; with "70" typed, compareLine becomes -1 and the value 70. The constructor reads the
    // sign of compareLine back the same way.
    const bool line = LineChosen();
    m_alert.compareLine = line ? m_value2->currentIndex() : -1;
    m_alert.value = line ? 0.0f : ReadFloat(m_value2->lineEdit()).value_or(m_alert.value);
}

// --- Tool ---

CToolAlertSettingsDlg::CToolAlertSettingsDlg(CToolAlert& alert, CAlertServices& services, QWidget* parent)
    : CPriceAlertSettingsDlg(alert, kDlgToolAlert, false, services, parent), m_alert(alert)
{
    setWindowTitle(Text(kDlgToolAlert, 0, u"Tool Alert Settings"));
    m_line = Named(new QComboBox(this), 1606);
    AddLineNames(m_line, alert.Tool());
    // A line the tool no longer has shows as no choice. Without a tool the list is empty, and any
    // line shows so.
    m_line->setCurrentIndex(int(alert.line) < m_line->count() ? int(alert.line) : -1);
    KindRows()->addRow(Text(kDlgToolAlert, res::IDC_LABEL + 4, u"Line:"), m_line);
}

void CToolAlertSettingsDlg::ReadKindFields()
{
    // The base part stores the symbol and the condition and, with no price row, leaves the value
    // alone. The checks are the base's as well, since a list needs none of its own.
    CPriceAlertSettingsDlg::ReadKindFields();
    m_alert.line = m_line->currentIndex() < 0 ? 0 : uint32_t(m_line->currentIndex());
}

// --- KAlert ---

CKAlertSettingsDlg::CKAlertSettingsDlg(CKAlert& alert, CAlertServices& services, QWidget* parent)
    : CAlertSettingsDlg(alert, kDlgKAlert, services, parent), m_alert(alert)
{
    setWindowTitle(Text(kDlgKAlert, 0, u"KPaint Condition Alert Settings"));
    m_condition = Named(new QComboBox(this), 1469);
    // TRUE and FALSE come first and need no value; the four after them compare with one.
    // OnConditionChanged depends on this order.
    m_condition->addItems({QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("Above >"),
                           QStringLiteral("Below <"), QStringLiteral("Cross Up"), QStringLiteral("Cross Down")});
    m_condition->setCurrentIndex(alert.condition < 6 ? int(alert.condition) : -1);
    // The value is shown with as many decimals as its source uses, or 4 when there is no source.
    m_value = Named(new QLineEdit(FormatNumber(alert.value, alert.Fiber() ? alert.Fiber()->GetDigits() : 4), this), 1195);
    m_value->setMaxLength(31);
    auto* execute = Named(new QLabel(Text(kDlgKAlert, res::IDC_LABEL + 5, u"Execute if:"), this), res::IDC_LABEL + 5);
    KindRows()->addRow(execute);
    KindRows()->addRow(Text(kDlgKAlert, res::IDC_LABEL + 3, u"Condition:"), m_condition);
    KindRows()->addRow(Text(kDlgKAlert, res::IDC_LABEL + 4, u"Value:"), m_value);
    connect(m_condition, &QComboBox::currentIndexChanged, this, &CKAlertSettingsDlg::OnConditionChanged);
    // Called once by hand, as the first choice was made before the signal was connected.
    OnConditionChanged();
}

void CKAlertSettingsDlg::OnConditionChanged()
{
    // Indexes 2 to 5 compare with the value and open the field. TRUE, FALSE and no choice at all,
    // which is -1, leave it disabled.
    m_value->setEnabled(m_condition->currentIndex() > int(CKAlert::kFalse));
}

bool CKAlertSettingsDlg::CheckKindFields()
{
    // TRUE and FALSE leave the value disabled: it keeps its level.
    if (!m_value->isEnabled() || ReadFloat(m_value))
        return true;
    return RefuseField(this, m_value, NumberMessage(Text(kDlgKAlert, res::IDC_LABEL + 4, u"Value:")));
}

void CKAlertSettingsDlg::ReadKindFields()
{
    // A disabled field may hold anything, as CheckKindFields lets it pass unread; if its text is
    // no number, the alert keeps the value it had.
    m_alert.value = ReadFloat(m_value).value_or(m_alert.value);
    m_alert.condition = m_condition->currentIndex() < 0 ? UINT32_MAX : uint32_t(m_condition->currentIndex());
}

// --- Time ---

CTimeAlertSettingsDlg::CTimeAlertSettingsDlg(CTimeAlert& alert, CAlertServices& services, QWidget* parent)
    : CAlertSettingsDlg(alert, kDlgTimeAlert, services, parent), m_alert(alert)
{
    m_opened = services.NowUtc();
    // The picker gives whole seconds, so the opening time is cut to one as well. Opened at
    // 12:00:00.7 and left at 12:00:00, the target would otherwise lie before the opening.
    m_opened -= m_opened % kFileTimePerSecond;
    setWindowTitle(Text(kDlgTimeAlert, 0, u"Time Alert Settings"));
    const SYSTEMTIME& t = alert.TargetLocal();
    m_time = Named(new QDateTimeEdit(QDateTime(QDate(t.wYear, t.wMonth, t.wDay), QTime(t.wHour, t.wMinute, t.wSecond)), this),
                   1395);
    m_time->setTimeSpec(Qt::LocalTime);
    m_time->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    m_repeat = Named(new QComboBox(this), 1469);
    m_repeat->addItems(kRepeats);
    // Only 0 to 4 have an entry; another number shows no choice and is stored as UINT32_MAX on OK.
    m_repeat->setCurrentIndex(alert.repeat < 5 ? int(alert.repeat) : -1);
    KindRows()->addRow(Text(kDlgTimeAlert, res::IDC_LABEL + 2, u"Time:"), m_time);
    KindRows()->addRow(Text(kDlgTimeAlert, res::IDC_LABEL + 3, u"Repeat:"), m_repeat);
}

void CTimeAlertSettingsDlg::ReadKindFields()
{
    m_alert.repeat = m_repeat->currentIndex() < 0 ? UINT32_MAX : uint32_t(m_repeat->currentIndex());
    const QDateTime picked = m_time->dateTime();
    // The picked date and time are taken as plain wall-clock fields. The change to UTC is left to
    // the services' time zone below, so Qt's own idea of the zone has no part in the result.
    SYSTEMTIME local;
    local.wYear = uint16_t(picked.date().year());
    local.wMonth = uint16_t(picked.date().month());
    local.wDay = uint16_t(picked.date().day());
    local.wHour = uint16_t(picked.time().hour());
    local.wMinute = uint16_t(picked.time().minute());
    local.wSecond = uint16_t(picked.time().second());
    // If the fields make no valid time, the old target stays. ArmFrom comes after this step, so
    // that it works with the target just set.
    if (const auto ft = SystemTimeToFileTime(local))
        m_alert.SetTargetTime(m_services.TimeZone().LocalToUtc(*ft));
    // A time that passed while the dialog was open is due, not missed.
    m_alert.ArmFrom(m_opened);
}

// --- The action sheet ---

CActionProp::CActionProp(AlertActionContext& actions, CAlertServices& services, QWidget* parent)
    : CPropertySheet(QStringLiteral("Action Settings"), 0, Owner(parent))
{
    // The three pages share one AlertActionContext, and each one's Apply changes only its own
    // fields and flag bits. Applying them one after the other, in whatever order, therefore loses
    // nothing.
    auto* first = new CActionSound(actions, this);
    AddPage(first, Text(kDlgActionSound, 0, u"  General / Sound  "));
    AddPage(new CActionMail(actions, services, this), Text(kDlgActionMail, 0, u"  EMail  "));
    AddPage(new CActionTOrder(actions, services, this), Text(kDlgActionTrade, 0, u"  Trade  "));
    ShowPage(first);
}

CActionSound::CActionSound(AlertActionContext& actions, QWidget* parent)
    : CPropertyPage(kDlgActionSound, parent), m_actions(actions)
{
    constexpr uint32_t d = kDlgActionSound;
    // An empty result means that no file was chosen; getOpenFileName gives that on Cancel.
    ChooseFile = [](QWidget* owner, const QString& current) {
        return QFileDialog::getOpenFileName(owner, QString(), current, QStringLiteral("Wave Sound Files (*.wav)"));
    };
    // All the controls are filled from one copy, so they show a single state even if the settings
    // change meanwhile.
    const sActionSettings s = actions.Settings();
    m_popup = Check(this, d, 1540, u"Display Popup Notification", s.flags & kActionDialog);
    m_sound = Check(this, d, 1285, u"Play sound", s.flags & kActionSound);
    m_path = Named(new QLineEdit(s.soundPath, this), 1587);
    m_path->setReadOnly(true);
    auto* change = Push(this, d, 1047, u"Change");
    m_continuous = Check(this, d, 1626, u"Continuous", s.continuous != 0);
    m_duration = Named(new QLineEdit(QString::number(s.soundDuration), this), 1188);
    m_auto = Check(this, d, 1116, u"Automatic re-activation in", s.flags & kActionAuto);
    m_interval = Named(new QLineEdit(QString::number(s.rearmInterval), this), 1618);
    // These two boxes decide whether "Continuous" is available, so they take a longer way than the
    // rest, which only mark the page as changed.
    connect(m_popup, &QCheckBox::clicked, this, [this] { FollowBoxes(); });
    connect(m_sound, &QCheckBox::clicked, this, [this] { FollowBoxes(); });
    connect(change, &QPushButton::clicked, this, &CActionSound::OnChangeSound);
    for (QCheckBox* c : {m_continuous, m_auto})
        connect(c, &QCheckBox::clicked, this, [this] { SetChanged(); });
    for (QLineEdit* e : {m_duration, m_interval})
        connect(e, &QLineEdit::textEdited, this, [this] { SetChanged(); });

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_popup);
    top->addWidget(m_sound);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(change);
    top->addLayout(pathRow);
    auto* durationRow = new QHBoxLayout;
    durationRow->addWidget(m_continuous);
    durationRow->addWidget(new QLabel(Text(d, res::IDC_LABEL + 0, u"Duration"), this));
    durationRow->addWidget(m_duration);
    durationRow->addWidget(new QLabel(Text(d, res::IDC_LABEL + 1, u"seconds"), this));
    top->addLayout(durationRow);
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(m_auto);
    autoRow->addWidget(m_interval);
    autoRow->addWidget(new QLabel(Text(d, res::IDC_LABEL + 2, u"seconds"), this));
    top->addLayout(autoRow);
    top->addStretch();
}

void CActionSound::FollowBoxes()
{
    // A continuous sound is offered only along with the pop-up, since closing the pop-up is what
    // stops it. The box keeps its mark while disabled.
    m_continuous->setEnabled(m_popup->isChecked() && m_sound->isChecked());
    SetChanged();
}

void CActionSound::OnChangeSound()
{
    const QString chosen = ChooseFile ? ChooseFile(window(), m_path->text()) : QString();
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

// Only the form of the numbers is checked here. One that is whole but out of range passes and is
// brought into range by Apply.
bool CActionSound::Validate()
{
    if (!ReadInt(m_duration))
        return RefuseField(this, m_duration, WholeNumberMessage(Text(kDlgActionSound, res::IDC_LABEL + 0, u"Duration")));
    if (!ReadInt(m_interval))
        return RefuseField(this, m_interval,
                           WholeNumberMessage(Text(kDlgActionSound, 1116, u"Automatic re-activation in")));
    return true;
}

void CActionSound::Apply()
{
    SetChanged(false);
    const QString path = m_path->text();
    // Everything is read from the controls before Change, because its function runs with the
    // settings' lock held and should do no more than assign.
    const bool popup = m_popup->isChecked(), sound = m_sound->isChecked(), rearm = m_auto->isChecked();
    const uint32_t continuous = m_continuous->isChecked() ? 1 : 0;
    const sActionSettings now = m_actions.Settings();
    // An interval runs from 1 to 10,000 seconds, so 0 becomes 1 and 20,000 becomes 10,000; at 0
    // the alert would be due again at every check. A duration may be 0, which means the sound is
    // not stopped, and ends at 1,000.
    const auto interval = uint32_t(std::clamp<int64_t>(ReadInt(m_interval).value_or(now.rearmInterval), 1, 10000));
    const auto duration = uint32_t(std::clamp<int64_t>(ReadInt(m_duration).value_or(now.soundDuration), 0, 1000));
    m_actions.Change([&](sActionSettings& s) {
        s.soundPath = path;
        SetFlag(s.flags, kActionDialog, popup);
        SetFlag(s.flags, kActionSound, sound);
        s.continuous = continuous;
        s.rearmInterval = interval;
        SetFlag(s.flags, kActionAuto, rearm);
        s.soundDuration = duration;
    });
    // The next re-arm time was worked out with the old interval and would stand until it was
    // reached. This must follow Change: it reads the new interval and takes the same lock itself.
    m_actions.RestartRearm();
}

CActionMail::CActionMail(AlertActionContext& actions, CAlertServices& services, QWidget* parent)
    : CPropertyPage(kDlgActionMail, parent), m_actions(actions), m_services(services)
{
    constexpr uint32_t d = kDlgActionMail;
    m_send = Check(this, d, 1527, u"Send EMail", actions.Flags() & kActionEMail);
    auto* setup = Push(this, d, 1048, u"EMail Setup\u2026");
    auto* test = Push(this, d, 1051, u"Send Test Message");
    m_to = Named(new QLineEdit(this), 1528);
    m_from = Named(new QLineEdit(this), 1197);
    // The sender belongs to the mail setup and changes only there; the page just shows it.
    m_from->setReadOnly(true);
    m_subject = Named(new QLineEdit(this), 1208);
    for (QLineEdit* e : {m_to, m_subject}) {
        e->setMaxLength(1023);
        // textEdited is silent when the code sets a text, so filling the fields in ShowMail does
        // not mark the page as changed.
        connect(e, &QLineEdit::textEdited, this, [this] { SetChanged(); });
    }
    connect(m_send, &QCheckBox::clicked, this, [this] { SetChanged(); });
    connect(setup, &QPushButton::clicked, this, &CActionMail::OnEMailSetup);
    connect(test, &QPushButton::clicked, this, &CActionMail::OnSendTest);
    ShowMail();

    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_send);
    row->addStretch();
    row->addWidget(setup);
    top->addLayout(row);
    auto* form = new QFormLayout;
    form->addRow(Text(d, res::IDC_LABEL + 0, u"To:"), m_to);
    form->addRow(Text(d, res::IDC_LABEL + 1, u"From:"), m_from);
    form->addRow(Text(d, res::IDC_LABEL + 2, u"Subject:"), m_subject);
    top->addLayout(form);
    top->addWidget(test, 0, Qt::AlignRight);
    top->addStretch();
}

void CActionMail::ShowMail()
{
    m_to->setText(m_actions.GetMailTo());
    m_from->setText(m_actions.GetMailFrom());
    m_subject->setText(m_actions.GetMailSubject());
}

void CActionMail::OnEMailSetup()
{
    const sAlertsShell& shell = m_services.Shell();
    CMailDlg::SendFn send = shell.sendEMail;
    // The setup dialog works on a copy, so the lock is free while it is open and a firing can
    // still read the settings. The copy then goes back as a whole, and the page shows what is now
    // stored.
    sMailSettings mail = m_actions.Settings().mail;
    EditMailSettings(mail, shell.appKey, send, window());
    m_actions.Change([&](sActionSettings& s) { s.mail = mail; });
    ShowMail();
}

void CActionMail::OnSendTest()
{
    // The test is sent with the stored settings, not with the fields on the page, so the page is
    // applied first. The flag for sending e-mail plays no part: the test goes out even with "Send
    // EMail" off. Its flag word is 1, where a firing passes 0.
    Apply();
    m_actions.StartMail(QStringLiteral("Kavel Halvora alert - Test Message"), 1);
}

void CActionMail::Apply()
{
    SetChanged(false);
    const bool send = m_send->isChecked();
    const QString to = m_to->text(), subject = m_subject->text();
    // Only the receiver and the subject are written into the mail block. The sender, the server
    // and the rest stay as the setup dialog left them.
    m_actions.Change([&](sActionSettings& s) {
        SetFlag(s.flags, kActionEMail, send);
        SetFieldText(s.mail.to, to);
        SetFieldText(s.mail.subject, subject);
    });
}

CActionTOrder::CActionTOrder(AlertActionContext& actions, CAlertServices& services, QWidget* parent)
    : CPropertyPage(kDlgActionTrade, parent), m_actions(actions), m_services(services)
{
    constexpr uint32_t d = kDlgActionTrade;
    m_trade = Check(this, d, 1611, u"Place trade order", actions.Flags() & kActionTrade);
    m_setup = Push(this, d, 1612, u"Order Setup\u2026");
    m_setup->setEnabled(m_trade->isChecked());
    connect(m_trade, &QCheckBox::clicked, this, [this] {
        // The order can be edited only while the box is marked. Unmarking it keeps the stored
        // order; Execute just no longer places it.
        m_setup->setEnabled(m_trade->isChecked());
        SetChanged();
    });
    connect(m_setup, &QPushButton::clicked, this, &CActionTOrder::OnOrderSetup);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_trade);
    top->addWidget(m_setup, 0, Qt::AlignLeft);
    top->addStretch();
}

void CActionTOrder::OnOrderSetup()
{
    // The dialog edits a copy of the order, and Cancel drops it. On OK the order is stored at
    // once, which is why Apply below has nothing but the flag to write.
    COrderDlg dlg(m_actions.Settings().order, m_services, window());
    if (dlg.exec() == 1) {
        const OrderRecord order = dlg.Order();
        m_actions.Change([&](sActionSettings& s) { s.order = order; });
    }
}

void CActionTOrder::Apply()
{
    SetChanged(false);
    const bool trade = m_trade->isChecked();
    m_actions.Change([&](sActionSettings& s) { SetFlag(s.flags, kActionTrade, trade); });
}

// --- The order dialog ---

COrderDlg::COrderDlg(const OrderRecord& order, CAlertServices& services, QWidget* parent)
    : QDialog(Owner(parent)), m_order(order), m_services(services)
{
    constexpr uint32_t d = kDlgOrder;
    setObjectName(QString::number(d));
    setWindowTitle(Text(d, 0, u"Order Dialog"));
    setModal(true);
    m_portfolio = Named(new QLineEdit(FieldText(order.portfolio), this), 1419);
    m_portfolio->setMaxLength(511);
    m_symbol = Named(new QLineEdit(FieldText(order.security), this), 1022);
    m_symbol->setMaxLength(127);
    m_action = Named(new QComboBox(this), 1164);
    m_action->addItems(kOrderActions);
    // An action or type outside its list shows as no choice; OnCloseCmd stores that as 0.
    m_action->setCurrentIndex(order.action < 5 ? int(order.action) : -1);
    m_type = Named(new QComboBox(this), 1546);
    m_type->addItems(kOrderTypes);
    m_type->setCurrentIndex(order.type < 4 ? int(order.type) : -1);
    m_day = Named(new QRadioButton(Text(d, 1025, u"Day"), this), 1025);
    m_gtc = Named(new QRadioButton(Text(d, 1471, u"GTC"), this), 1471);
    // Neither is checked for a validity this dialog does not make.
    m_day->setAutoExclusive(false);
    m_gtc->setAutoExclusive(false);
    // Validity 0 is Day and 1 is GTC.
    m_day->setChecked(order.validity == 0);
    m_gtc->setChecked(order.validity == 1);
    // With auto-exclusion off the pair is kept exclusive by hand. A click on a button that is
    // already checked would uncheck it, so the handler sets the clicked one again as well as
    // clearing the other.
    connect(m_day, &QRadioButton::clicked, this, [this] { m_day->setChecked(true), m_gtc->setChecked(false); });
    connect(m_gtc, &QRadioButton::clicked, this, [this] { m_gtc->setChecked(true), m_day->setChecked(false); });
    m_price = Named(new QLineEdit(FormatNumber(order.price, 4), this), 1273);
    m_stop = Named(new QLineEdit(FormatNumber(order.stopPrice, 4), this), 1277);
    m_amount = Named(new QLineEdit(FormatNumber(order.amount, 1), this), 1596);
    for (QLineEdit* e : {m_price, m_stop, m_amount})
        e->setMaxLength(63);
    // The field is for display: the dialog never changes tradeVia, and m_order carries it through
    // to the caller. Any value but 1 shows an empty field.
    auto* via = Named(new QLineEdit(order.tradeVia == 1 ? QStringLiteral("Ай-Ти Инвест") : QString(), this), 1146);
    via->setReadOnly(true);
    auto* setup = Push(this, d, 1048, u"Setup\u2026");
    connect(setup, &QPushButton::clicked, this, [this] {
        // The hook may be unset, and the button then does nothing.
        if (m_services.Shell().setupTradeFolder)
            m_services.Shell().setupTradeFolder(this);
    });
    auto* ok = Push(this, d, 1, u"OK");
    ok->setDefault(true);
    auto* cancel = Push(this, d, 2, u"Cancel");
    connect(ok, &QPushButton::clicked, this, [this] { OnCloseCmd(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCloseCmd(2); });

    auto* form = new QFormLayout;
    form->addRow(Text(d, res::IDC_LABEL + 0, u"Portfolio Name:"), m_portfolio);
    form->addRow(Text(d, res::IDC_LABEL + 1, u"Symbol:"), m_symbol);
    form->addRow(Text(d, res::IDC_LABEL + 2, u"Action:"), m_action);
    form->addRow(Text(d, res::IDC_LABEL + 3, u"Type:"), m_type);
    auto* validity = new QHBoxLayout;
    validity->addWidget(m_day);
    validity->addWidget(m_gtc);
    validity->addStretch();
    form->addRow(QString(), validity);
    form->addRow(Text(d, res::IDC_LABEL + 4, u"Price:"), m_price);
    form->addRow(Text(d, res::IDC_LABEL + 5, u"Stop Price:"), m_stop);
    form->addRow(Text(d, res::IDC_LABEL + 6, u"Amount (Lots):"), m_amount);
    auto* viaRow = new QHBoxLayout;
    viaRow->addWidget(via, 1);
    viaRow->addWidget(setup);
    form->addRow(Text(d, res::IDC_LABEL + 7, u"Trade via:"), viaRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
}

bool COrderDlg::CheckNumbers()
{
    constexpr uint32_t d = kDlgOrder;
    const struct {
        QLineEdit* edit;
        uint32_t label;
        const char16_t* text;
    } fields[] = {{m_price, res::IDC_LABEL + 4, u"Price:"},
                  {m_stop, res::IDC_LABEL + 5, u"Stop Price:"}};
    // Both prices must be readable whatever the order type is, even for a Market order, because
    // OnCloseCmd reads them all without a further test.
    for (const auto& f : fields)
        if (!ReadFloat(f.edit))
            return RefuseField(this, f.edit, NumberMessage(Text(d, f.label, f.text)));
    // The order file takes whole lots: a fraction would be dropped from the order.
    const std::optional<float> lots = ReadFloat(m_amount);
    // Text that is no number and a number that is no valid count of lots get the same message,
    // which names the allowed range.
    if (!lots || !IsOrderLots(*lots))
        return RefuseField(this, m_amount,
                           WholeNumberMessage(Text(d, res::IDC_LABEL + 6, u"Amount (Lots):"), 0, int64_t(kMaxOrderLots)));
    return true;
}

void COrderDlg::OnCloseCmd(int id)
{
    if (id == 1) {
        // A refused number keeps the dialog open with m_order unchanged.
        if (!CheckNumbers())
            return;
        // Without this test the -1 of an empty choice would be stored as 4,294,967,295. Type and
        // action fall back to 0 instead, their first entries.
        m_order.type = m_type->currentIndex() < 0 ? 0 : uint32_t(m_type->currentIndex());
        m_order.action = m_action->currentIndex() < 0 ? 0 : uint32_t(m_action->currentIndex());
        m_order.validity = m_day->isChecked() ? 0 : 1;
        SetFieldText(m_order.portfolio, m_portfolio->text());
        SetFieldText(m_order.security, m_symbol->text());
        // The portfolio is remembered under the name from which a new action block takes its first
        // one. It is written from the order's own field, so this has to come after SetFieldText
        // has filled it.
        if (m_services.Shell().writeDefault)
            m_services.Shell().writeDefault(QStringLiteral("TradePortfolio"), m_order.portfolio, sizeof m_order.portfolio);
        // These reads have no fallback and are valid only because CheckNumbers has just accepted
        // the same three fields.
        m_order.price = *ReadFloat(m_price);
        m_order.stopPrice = *ReadFloat(m_stop);
        m_order.amount = *ReadFloat(m_amount);
    }
    done(id);
}

} // namespace kh::alerts
