/*
 * Lets the user edit a symbol, a period in minutes and a continuation index, all kept in public
 * fields that the caller sets before the dialog runs. The constructor only builds the widgets;
 * Init() copies the fields into them, and accept() checks the input and copies it back. The
 * checked period radio steers the rest: it decides whether the minutes edit or the continuation
 * group is enabled, and which values are stored.
 */
#include "windows/rates/addsymboldlg.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/msgbox.h"
#include "ui/dialogkit.h"
#include "ui/numberfield.h"
#include "windows/rates/ratesdlgs.h"

namespace kh {

namespace {

constexpr uint32_t kDlg = CAddSymbolDlg::kDlg;

// The id serves as control id and as button group id, so checkedId() can be looked up in this
// table. Periods are in minutes, with a month of 28 days: 28 * 1440 = 40320, a quarter three of
// those and a year twelve.
struct sPeriodRadio {
    int id;
    const char16_t* text;
    int32_t period;  // 0: from the minutes edit
};
constexpr sPeriodRadio kPeriodRadios[] = {{1024, u"Intraday", 0},        {1025, u"Daily", 1440},
                                          {1026, u"Weekly", 10080},      {1027, u"Monthly", 40320},
                                          {1028, u"Quarterly", 120960},  {1029, u"Yearly", 483840}};
struct sContinuationRadio {
    int id;
    const char16_t* text;
};
// The position in this table is the value stored in `continuation` (Adjusted is 2), so reordering
// the rows changes what stored values mean.
constexpr sContinuationRadio kContinuationRadios[] = {
    {1622, u"None"}, {1619, u"Simple"}, {1620, u"Adjusted"}, {1646, u"Active"}, {1647, u"Adjusted Active"}};

QString T(uint32_t control, const char16_t* builtIn) { return RatesDialogText(kDlg, control, builtIn); }

} // namespace

CAddSymbolDlg::CAddSymbolDlg(Picker picker, QWidget* parent)
    : QDialog(parent ? parent : ActiveWindow()), m_picker(std::move(picker))
{
    setObjectName(QString::number(kDlg));
    setWindowTitle(T(0, u"Choose Symbol and Timeframe"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* symbolBox = new QGroupBox(T(0xFF00u, u"Enter the Symbol's name or select it from the list"), this);
    auto* symbolRow = new QHBoxLayout(symbolBox);
    m_symbol = new QLineEdit(symbolBox);
    Name(m_symbol, 1022);
    // Typed names are upper case.
    connect(m_symbol, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText() moves the cursor to the end, which would disturb typing in the middle of a
        // name. It emits no textEdited, so this handler does not call itself.
        const int cursor = m_symbol->cursorPosition();
        m_symbol->setText(text.toUpper());
        m_symbol->setCursorPosition(cursor);
    });
    auto* select = new QPushButton(T(1023, u"Select >>>"), symbolBox);
    Name(select, 1023);
    // Push buttons in a QDialog are auto-default; left so, Enter could open the picker.
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, [this] { OnSelect(); });
    symbolRow->addWidget(m_symbol);
    symbolRow->addWidget(select);
    layout->addWidget(symbolBox);

    auto* periodBox = new QGroupBox(T(0xFF01u, u"Choose Chart's Timeframe"), this);
    auto* grid = new QGridLayout(periodBox);
    m_periods = new QButtonGroup(this);
    for (size_t i = 0; i < std::size(kPeriodRadios); ++i) {
        auto* b = new QRadioButton(T(uint32_t(kPeriodRadios[i].id), kPeriodRadios[i].text), periodBox);
        Name(b, kPeriodRadios[i].id);
        m_periods->addButton(b, kPeriodRadios[i].id);
        grid->addWidget(b, int(i), 0);
    }
    // These two can't be clicked, but Init() still checks them for a stored period such as 120960,
    // and accept() then keeps it.
    m_periods->button(1028)->setEnabled(false);
    m_periods->button(1029)->setEnabled(false);
    m_minutes = new QLineEdit(periodBox);
    Name(m_minutes, 1031);
    m_minutes->setMaximumWidth(60);
    m_min = new QLabel(T(1032, u"min"), periodBox);
    Name(m_min, 1032);
    grid->addWidget(m_minutes, 0, 1);
    grid->addWidget(m_min, 0, 2);
    auto* hint = new QLabel(T(0xFF02u, u"It can be any Intraday timeframe from 1 up to 1439 minutes or Daily, Weekly and Monthly."),
                            periodBox);
    hint->setWordWrap(true);
    grid->addWidget(hint, 1, 1, 3, 2);
    // A plain click; other notifications of the radios change nothing.
    connect(m_periods, &QButtonGroup::idClicked, this, [this] { OnPeriodClicked(true); });
    layout->addWidget(periodBox);

    m_continuationBox = new QGroupBox(T(1623, u"Futures Continuation"), this);
    Name(m_continuationBox, 1623);
    auto* continuation = new QVBoxLayout(m_continuationBox);
    auto* line = new QFrame(m_continuationBox);
    line->setFrameShape(QFrame::HLine);
    Name(line, 1624);
    m_line = line;
    continuation->addWidget(line);
    m_continuations = new QButtonGroup(this);
    for (size_t i = 0; i < std::size(kContinuationRadios); ++i) {
        auto* b = new QRadioButton(T(uint32_t(kContinuationRadios[i].id), kContinuationRadios[i].text), m_continuationBox);
        Name(b, kContinuationRadios[i].id);
        // Grouped by table index, not control id, unlike the period radios.
        m_continuations->addButton(b, int(i));
        continuation->addWidget(b);
    }
    layout->addWidget(m_continuationBox);
    RatesOkCancel(this, kDlg, layout);
}

void CAddSymbolDlg::Init()
{
    m_initialised = true;
    m_symbol->setText(symbol);
    if (period >= 1440) {
        // Gives the disabled edit a valid number in case the user switches to Intraday.
        m_minutes->setText(QStringLiteral("60"));
        int id = 1029;
        for (const sPeriodRadio& r : kPeriodRadios)
            if (r.period == period && r.period != 0)
                id = r.id;
        m_periods->button(id)->setChecked(true);
    } else {
        m_minutes->setText(QString::number(period));
        m_periods->button(1024)->setChecked(true);
    }
    // A value outside 0-4 checks none.
    m_continuations->setExclusive(false);
    // Works only while the group is not exclusive: an exclusive group refuses to uncheck its
    // checked button.
    for (QAbstractButton* b : m_continuations->buttons())
        b->setChecked(false);
    m_continuations->setExclusive(true);
    if (QAbstractButton* b = m_continuations->button(int(continuation)); b && continuation <= 4)
        b->setChecked(true);
    // setChecked() emits no idClicked, so the enabled states are brought in line here, without
    // moving the focus.
    OnPeriodClicked(false);
}

int CAddSymbolDlg::exec()
{
    // After a caller's own Init(), the widgets are not filled a second time.
    if (!m_initialised)
        Init();
    return QDialog::exec();
}

void CAddSymbolDlg::OnPeriodClicked(bool focus)
{
    const bool intraday = m_periods->checkedId() == 1024;
    m_minutes->setEnabled(intraday);
    m_min->setEnabled(intraday);
    if (intraday && focus)
        m_minutes->setFocus();
    // Disabled radios keep their check, so going from Daily to Weekly and back brings the choice
    // back.
    const bool daily = m_periods->checkedId() == 1025;
    m_continuationBox->setEnabled(daily);
    m_line->setEnabled(daily);
    for (QAbstractButton* b : m_continuations->buttons())
        b->setEnabled(daily);
}

void CAddSymbolDlg::OnSelect()
{
    // The picker starts from the stored symbol, not from what is typed.
    QString picked = symbol;
    // A cancelled picker leaves field and edit alone, since it worked on a copy. A picked name is
    // stored at once, so the next Select starts from it.
    if (m_picker && m_picker(picked, this)) {
        symbol = picked;
        m_symbol->setText(picked);
    }
}

// The minutes are checked before any field is written: on a refusal the dialog stays open and this
// method has changed nothing.
void CAddSymbolDlg::accept()
{
    int32_t newPeriod = period;
    const int checked = m_periods->checkedId();
    if (checked == 1024) {
        const std::optional<int32_t> minutes = ReadInt(m_minutes);
        // Charts divide by the period: only the minutes the dialog offers are taken.
        if (!minutes || *minutes < 1 || *minutes > 1439) {
            // Shares its text id with the hint beside the radios, so both wordings must stay the
            // same.
            MessageBox(this, T(0xFF02u, u"It can be any Intraday timeframe from 1 up to 1439 minutes or Daily, Weekly and Monthly."),
                       windowTitle(), MB_OK | MB_ICONWARNING);
            m_minutes->setFocus();
            return;
        }
        newPeriod = *minutes;
    } else {
        for (const sPeriodRadio& r : kPeriodRadios)
            if (r.id == checked)
                newPeriod = r.period;
    }
    symbol = m_symbol->text().left(31);
    period = newPeriod;
    // With no radio checked the id is -1, which would be stored as 4294967295; the old value stays
    // instead.
    if (m_continuations->checkedId() >= 0)
        continuation = uint32_t(m_continuations->checkedId());
    // Must follow the assignment above: Weekly with Adjusted still checked first takes 2, then
    // ends as 0.
    if (period != 1440)
        continuation = 0;
    QDialog::accept();
}

} // namespace kh
