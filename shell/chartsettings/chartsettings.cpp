/*
 * Copies a chart's look into a plain struct, lets a modal dialog edit it and writes it back to the
 * chart on OK; a second dialog edits a single name. Swatches write their colour into the struct at
 * once, while the other controls are copied in accept(). The struct is therefore no longer the
 * original after a Cancel, and RunChartSettingsDialog discards it. Controls are found again by
 * their id as object name, which ties the constructor to Swatch() and EnableDependants().
 */
#include "shell/chartsettings/chartsettings.h"

#include "chart/view/chartview.h"
#include "resources/chartdialogids.h"
#include "resources/resource.h"
#include "ui/numberfield.h"
#include "ui/swatch.h"
#include "ui/dialogkit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kh {

namespace {

constexpr uint32_t kDlg = res::IDD_CHART_SETTINGS;

QCheckBox* Check(QWidget* parent, int id, bool on)
{
    auto* c = new QCheckBox(DialogText(kDlg, uint32_t(id)), parent);
    Name(c, id);
    c->setChecked(on);
    return c;
}

} // namespace

sChartAppearance ChartAppearanceOf(CChartView& v)
{
    sChartAppearance a;
    a.background = v.Look().background;
    a.secondary = v.Look().secondary;
    // Read from the panes alone; ApplyChartAppearance gives the time axis the same colour.
    a.gridText = v.Panes().TextColour();
    a.pane1 = v.Panes().GradientColour1();
    a.pane2 = v.Panes().GradientColour2();
    a.crossHair = v.Look().crossColour;
    a.crossHairText = v.Look().crossTextColour;
    a.gradient = v.Look().gradient ? 1 : 0;
    a.noVShift = v.Look().vshiftOff ? 1 : 0;
    a.scrollBarMode = v.Look().scrollBarMode;
    // Unsigned in the chart, signed in the struct. The cast back on applying restores the same
    // value, so an untouched delay survives the round trip.
    a.seconds = int32_t(v.Look().scrollBarDelay);
    a.label = v.Look().label;
    a.showGrid = v.Panes().GridFlag() ? 1 : 0;
    a.paneGradient = v.Panes().GradientFlag() ? 1 : 0;
    a.paper = v.Look().paper ? 1 : 0;
    return a;
}

// All fields are written before LookChanged(), so that the layout works with the complete set.
void ApplyChartAppearance(CChartView& view, const sChartAppearance& a)
{
    view.Look().background = a.background;
    view.Look().secondary = a.secondary;
    view.Look().gradient = a.gradient != 0;
    view.Look().crossColour = a.crossHair;
    view.Look().crossTextColour = a.crossHairText;
    view.Panes().SetTextColour(a.gridText);
    view.Axis().SetColour(a.gridText);
    view.Look().vshiftOff = a.noVShift != 0;
    view.Look().label = a.label;
    view.Panes().SetGridFlag(a.showGrid != 0);
    view.Panes().SetGradientFlag(a.paneGradient != 0);
    view.Panes().SetGradientColours(a.pane1, a.pane2);
    view.Look().paper = a.paper != 0;
    view.Look().scrollBarMode = a.scrollBarMode;
    view.Look().scrollBarDelay = uint32_t(a.seconds);
    // Shows the scroller exactly in mode Always, lays the chart out and repaints.
    view.LookChanged();
    view.UpdateTitle();
}

// ---------------------------------------------------------------- Chart's Settings

CChartPropDlg::CChartPropDlg(sChartAppearance& fields, QWidget* parent) : QDialog(parent), m_fields(fields)
{
    // The dialog and its swatch handlers keep references into `fields`, which must outlive the
    // dialog.
    Caption(this, kDlg);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    auto swatch = [&](int id, COLORREF& field) {
        auto* w = new CColourSwatch(id, field, this);
        // Captures the struct's own field, so the colour is stored on each change, even if the
        // dialog is cancelled later.
        connect(w, &CColourSwatch::colourChanged, this, [&field](COLORREF c) { field = c; });
        return w;
    };
    auto label = [&](int index) { return Label(this, kDlg, res::IDC_LABEL + uint32_t(index)); };

    // The last widget of a grid line carries row++; those before it pass plain row to stay on the
    // same line.
    grid->addWidget(Heading(this, kDlg, 1508), row++, 0, 1, 4);
    grid->addWidget(label(0), row, 0);
    grid->addWidget(swatch(1561, fields.background), row++, 1);
    m_gradient = Check(this, 1562, fields.gradient != 0);
    grid->addWidget(m_gradient, row, 0);
    grid->addWidget(swatch(1568, fields.secondary), row++, 1);
    m_paper = Check(this, 1713, fields.paper != 0);
    grid->addWidget(m_paper, row++, 0, 1, 2);
    grid->addWidget(label(1), row, 0);
    grid->addWidget(swatch(1563, fields.crossHair), row, 1);
    grid->addWidget(label(2), row, 2);
    grid->addWidget(swatch(1564, fields.crossHairText), row++, 3);

    grid->addWidget(Heading(this, kDlg, 1509), row++, 0, 1, 4);
    m_grid = Check(this, 1297, fields.showGrid != 0);
    grid->addWidget(m_grid, row++, 0, 1, 2);
    grid->addWidget(label(3), row, 0);
    grid->addWidget(swatch(1093, fields.gridText), row++, 1);

    grid->addWidget(Heading(this, kDlg, 1510), row++, 0, 1, 4);
    m_paneGradient = Check(this, 1293, fields.paneGradient != 0);
    grid->addWidget(m_paneGradient, row++, 0, 1, 2);
    grid->addWidget(label(4), row, 0);
    grid->addWidget(swatch(1579, fields.pane1), row, 1);
    grid->addWidget(label(5), row, 2);
    grid->addWidget(swatch(1583, fields.pane2), row++, 3);

    grid->addWidget(Heading(this, kDlg, 1511), row++, 0, 1, 4);
    m_mode = new QButtonGroup(this);
    // In display order, which is not the order of the mode values. The button group stores the
    // control ids, so accept() has to translate them back into modes.
    const struct {
        int id;
        int mode;
    } modes[] = {{1255, kScrollBarNone}, {1256, kScrollBarOnHold}, {1258, kScrollBarAlwaysShown}};
    auto* modeRow = new QHBoxLayout;
    for (const auto& m : modes) {
        auto* b = new QRadioButton(DialogText(kDlg, uint32_t(m.id)), this);
        Name(b, m.id);
        m_mode->addButton(b, m.id);
        modeRow->addWidget(b);
        if (fields.scrollBarMode == m.mode)
            b->setChecked(true);
    }
    grid->addLayout(modeRow, row++, 0, 1, 4);
    m_seconds = new QLineEdit(QString::number(fields.seconds), this);
    Name(m_seconds, 1200);
    // Room for the longest 32-bit number, -2147483648, which has 11 characters.
    m_seconds->setMaxLength(11);
    auto* secondsLabel = new QLabel(DialogText(kDlg, 1259), this);
    Name(secondsLabel, 1259);
    grid->addWidget(m_seconds, row, 0);
    grid->addWidget(secondsLabel, row++, 1);

    grid->addWidget(Heading(this, kDlg, 1512), row++, 0, 1, 4);
    m_vshift = Check(this, 1545, fields.noVShift != 0);
    grid->addWidget(m_vshift, row++, 0, 1, 4);
    grid->addWidget(label(6), row, 0);
    m_label = new QLineEdit(this);
    Name(m_label, 1187);
    m_label->setMaxLength(kMaxLabelChars);
    m_label->setText(fields.label.left(kMaxLabelChars));
    grid->addWidget(m_label, row++, 1, 1, 3);
    OkCancel(this, kDlg, layout);

    // Connected after the start values are set, so building the dialog triggers no handler. The
    // call at the end sets the first state and must follow the creation of all the controls it
    // reaches.
    connect(m_gradient, &QCheckBox::toggled, this, [this] { EnableDependants(); });
    connect(m_paneGradient, &QCheckBox::toggled, this, [this] { EnableDependants(); });
    connect(m_mode, &QButtonGroup::idToggled, this, [this] { EnableDependants(); });
    EnableDependants();
}

CColourSwatch* CChartPropDlg::Swatch(int id) const
{
    // Null for an id without a swatch. EnableDependants uses the result unchecked, so its ids must
    // match those in the constructor.
    return findChild<CColourSwatch*>(QString::number(id));
}

// Works from the current state of the controls alone, so repeated calls do no harm: changing the
// mode toggles one button off and another on, which calls it twice.
void CChartPropDlg::EnableDependants()
{
    const bool gradient = m_gradient->isChecked();
    Swatch(1568)->setEnabled(gradient);
    Swatch(1568)->SetPainted(gradient);
    const bool pane = m_paneGradient->isChecked();
    for (int id : {1579, 1583}) {
        Swatch(id)->setEnabled(pane);
        Swatch(id)->SetPainted(pane);
    }
    const bool onHold = m_mode->checkedId() == 1256;
    m_seconds->setEnabled(onHold);
    findChild<QLabel*>(QStringLiteral("1259"))->setEnabled(onHold);
}

void CChartPropDlg::accept()
{
    // The seconds count only while the bar hides on hold; otherwise the field keeps its value.
    const std::optional<int32_t> seconds = ReadInt(m_seconds);
    // Checked before anything is copied, so a refused OK leaves all but the colours as they were.
    // Unreadable text in a disabled field does not block OK.
    if (!seconds && m_seconds->isEnabled()) {
        RefuseField(this, m_seconds, WholeNumberMessage(QStringLiteral("Seconds")));
        return;
    }
    m_fields.gradient = m_gradient->isChecked() ? 1 : 0;
    m_fields.paneGradient = m_paneGradient->isChecked() ? 1 : 0;
    m_fields.showGrid = m_grid->isChecked() ? 1 : 0;
    m_fields.paper = m_paper->isChecked() ? 1 : 0;
    m_fields.noVShift = m_vshift->isChecked() ? 1 : 0;
    const int checked = m_mode->checkedId();
    // With no button checked, as after opening with an unknown mode, checkedId() is -1 and the
    // result is kScrollBarAlwaysShown.
    m_fields.scrollBarMode = checked == 1255 ? kScrollBarNone : checked == 1256 ? kScrollBarOnHold : kScrollBarAlwaysShown;
    // A readable number is stored even while the field is disabled; only unreadable text keeps the
    // old value. With the mode at none and 5 stored, "abc" leaves 5 and "9" stores 9.
    m_fields.seconds = seconds.value_or(m_fields.seconds);
    m_fields.label = m_label->text().left(kMaxLabelChars);
    QDialog::accept();
}

bool RunChartSettingsDialog(CChartView& view, QWidget* parent)
{
    // A local copy: after Cancel, colours already written into it vanish with it and the chart is
    // untouched.
    sChartAppearance a = ChartAppearanceOf(view);
    CChartPropDlg dlg(a, parent ? parent : ActiveWindow());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    ApplyChartAppearance(view, a);
    return true;
}

// ---------------------------------------------------------------- Rename Chart's Area

CRenameAreaDlg::CRenameAreaDlg(QString& name, QWidget* parent) : QDialog(parent), m_name(name)
{
    // `name` is held by reference and written only in accept(), so Cancel leaves the caller's
    // string alone.
    Caption(this, res::IDD_RENAME_AREA);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(Label(this, res::IDD_RENAME_AREA, res::IDC_LABEL));
    m_edit = new QLineEdit(this);
    Name(m_edit, 1016);
    m_edit->setMaxLength(kMaxNameChars);
    m_edit->setText(name.left(kMaxNameChars));
    row->addWidget(m_edit);
    layout->addLayout(row);
    OkCancel(this, res::IDD_RENAME_AREA, layout);
}

void CRenameAreaDlg::accept()
{
    // Taken as typed: an empty text is accepted and empties the name.
    m_name = m_edit->text().left(kMaxNameChars);
    QDialog::accept();
}

bool RunRenameAreaDialog(QString& name, QWidget* parent)
{
    CRenameAreaDlg dlg(name, parent ? parent : ActiveWindow());
    return dlg.exec() == QDialog::Accepted;
}

} // namespace kh
