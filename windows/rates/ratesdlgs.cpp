/*
 * Builds two modal dialogs that edit a value owned by the caller through a reference, so that
 * value must outlive the dialog. The settings dialog works on a copy: swatches and the font button
 * change the copy at once, while digits, layout and checkbox are collected in accept, which then
 * assigns the whole copy back. The rename dialog writes its text back on OK. Both constructors
 * fetch texts by control number with a built-in fallback and finish with the shared OK and Cancel
 * row.
 */
#include "windows/rates/ratesdlgs.h"

#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/resource.h"
#include "resources/resources.h"
#include "ui/dialogkit.h"
#include "ui/numberfield.h"
#include "ui/swatch.h"
#include "windows/rates/logfont.h"

namespace kh {

namespace {

bool PickFontWithDialog(QFont& font, QWidget* owner)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, owner);
    if (ok)
        font = chosen;
    return ok;
}

FontPicker& Picker()
{
    static FontPicker picker = PickFontWithDialog;
    return picker;
}

} // namespace

// Returns the picker that was installed, so a caller can put it back later. An empty picker stands
// for the real font dialog, which keeps Picker() callable and lets ChooseFont call it without a
// check.
FontPicker SetFontPicker(FontPicker picker)
{
    return std::exchange(Picker(), picker ? std::move(picker) : FontPicker(PickFontWithDialog));
}

QString RatesDialogText(uint32_t dialog, uint32_t control, const char16_t* builtIn)
{
    return res::Localised(res::DialogText(dialog, control), QString::fromUtf16(builtIn));
}

void RatesOkCancel(QDialog* dlg, uint32_t dialog, QBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(RatesDialogText(dialog, 1, u"OK"), dlg);
    auto* cancel = new QPushButton(RatesDialogText(dialog, 2, u"Cancel"), dlg);
    Name(ok, 1);
    Name(cancel, 2);
    ok->setDefault(true);
    // QDialog::accept is virtual, so this connection reaches the accept override of the dialog
    // passed in, and its checks run.
    QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    into->addLayout(row);
}

// ---------------------------------------------------------------- settings

CRatesSetupDlg::CRatesSetupDlg(sRatesSettings& settings, QWidget* parent)
    : QDialog(parent ? parent : ActiveWindow()), m_settings(settings), m_work(settings)
{
    setObjectName(QString::number(kDlg));
    setWindowTitle(RatesDialogText(kDlg, 0, u"Dialog"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    struct sSwatch {
        int id;
        const char16_t* label;
    };
    // The position in this table is also the index into m_work.colours and m_swatches, so entries
    // can't be reordered on their own.
    static constexpr sSwatch kSwatches[8] = {{1007, u"Odd rows"}, {1008, u"Even rows"}, {1009, u"Up"},
                                             {1010, u"Down"},     {1011, u"Unchanged"}, {1012, u"Text"},
                                             {1013, u"Changed text"}, {1704, u"Linked Windows"}};
    for (size_t i = 0; i < 8; ++i) {
        auto* swatch = new CColourSwatch(kSwatches[i].id, m_work.colours[i], this);
        swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        swatch->setMinimumSize(40, 18);
        m_swatches[i] = swatch;
        connect(swatch, &CColourSwatch::colourChanged, this, [this, i](COLORREF c) { m_work.colours[i] = c; });
        auto* label = new QLabel(RatesDialogText(kDlg, 0xFF00u + uint32_t(i), kSwatches[i].label), this);
        // Four swatches to a column, each with its label to the right: i = 5 gives row 1, the
        // swatch in grid column 2 and the label in 3.
        grid->addWidget(swatch, int(i % 4), int(i / 4) * 2);
        grid->addWidget(label, int(i % 4), int(i / 4) * 2 + 1);
    }
    m_colored = new QCheckBox(RatesDialogText(kDlg, 1711, u"Use Colored Rows"), this);
    Name(m_colored, 1711);
    m_colored->setChecked(m_work.coloredRows);
    layout->addWidget(m_colored);

    auto* form = new QGridLayout;
    layout->addLayout(form);
    form->addWidget(new QLabel(RatesDialogText(kDlg, 0xFF08u, u"Apply columns settings:"), this), 0, 0);
    m_layout = new QComboBox(this);
    Name(m_layout, 1039);
    for (const char16_t* entry : {u"None", u"Forex short", u"Futures short", u"Stock short", u"Forex advanced",
                                  u"Futures advanced", u"Stock advanced", u"Full information"})
        m_layout->addItem(QString::fromUtf16(entry));
    // The box opens on None whatever m_work.layout holds; accept then stores the index chosen
    // here.
    m_layout->setCurrentIndex(0);
    form->addWidget(m_layout, 0, 1);
    form->addWidget(new QLabel(RatesDialogText(kDlg, 0xFF09u, u"Digits in '% change'"), this), 1, 0);
    m_digits = new QLineEdit(QString::number(m_work.digits), this);
    Name(m_digits, 1015);
    m_digits->setValidator(WholeNumberValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), m_digits));
    form->addWidget(m_digits, 1, 1);
    auto* font = new QPushButton(RatesDialogText(kDlg, 1006, u"Font..."), this);
    Name(font, 1006);
    // Without this, Enter pressed while the font button has focus would open the font dialog
    // instead of pressing OK.
    font->setAutoDefault(false);
    connect(font, &QPushButton::clicked, this, [this] { ChooseFont(); });
    form->addWidget(font, 2, 0);
    RatesOkCancel(this, kDlg, layout);
}

void CRatesSetupDlg::ChooseFont()
{
    QFont font = FontFromLogFont(m_work.font);
    if (Picker()(font, this))
        m_work.font = LogFontFromFont(font, m_work.font);
}

// Digits are read first, because a failed read must leave the caller's settings as they are;
// returning without QDialog::accept keeps the dialog open for a correction.
void CRatesSetupDlg::accept()
{
    const std::optional<int32_t> digits = ReadInt(m_digits);
    if (!digits) {
        RefuseField(this, m_digits, WholeNumberMessage(RatesDialogText(kDlg, 0xFF09u, u"Digits in '% change'")));
        return;
    }
    m_work.digits = *digits;
    // currentIndex() is -1 when nothing is selected; cast directly it would become 4294967295, so
    // it is raised to 0 first.
    m_work.layout = uint32_t(std::max(0, m_layout->currentIndex()));
    m_work.coloredRows = m_colored->isChecked();
    m_settings = m_work;
    QDialog::accept();
}

// ---------------------------------------------------------------- rename

CRenameGroupDlg::CRenameGroupDlg(QString& header, QWidget* parent)
    : QDialog(parent ? parent : ActiveWindow()), m_header(header)
{
    setObjectName(QString::number(kDlg));
    setWindowTitle(RatesDialogText(kDlg, 0, u"Rename Group"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(RatesDialogText(kDlg, 0xFF00u, u"Group's Name"), this));
    m_edit = new QLineEdit(header, this);
    Name(m_edit, 1630);
    row->addWidget(m_edit);
    layout->addLayout(row);
    RatesOkCancel(this, kDlg, layout);
}

void CRenameGroupDlg::accept()
{
    // One unit is kept back for the terminating zero of the fixed-size header field in the record.
    m_header = m_edit->text().left(kRatesHeaderChars - 1);
    QDialog::accept();
}

} // namespace kh
