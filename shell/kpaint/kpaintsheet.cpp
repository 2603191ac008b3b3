/*
 * Implements the KPaint condition sheet: one page edits up to four joined comparisons, another the
 * target, painting, marker and indicator line, and further pages come from the fiber. Edits
 * collect in a working block and line, where pickers and colour buttons write at once and the
 * other controls are read when their page is applied. Applying passes the whole block to the host
 * and records it as applied, and that recorded state is what the caller gets back. The pages must
 * be built before the controls are filled, and change marks are held back until the filling is
 * done.
 */
#include "shell/kpaint/kpaintsheet.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/kit/helpers.h"
#include "indicators/sheetkit/levels.h"
#include "platform/msgbox.h"
#include "resources/sheetstrings.h"
#include "ui/dialogkit.h"
#include "ui/linestyle.h"
#include "ui/numberfield.h"

namespace kh {

namespace {

// Controls of the conditions page, rows 1 to 4.
struct sRowIds {
    int join, source, pickSource, op, value, pickSecond;
};
// The first row has no join, since it shows the "IF:" label in that place; its join id is not
// used.
constexpr sRowIds kRowIds[sKPaintConditions::kRows] = {
    {0, 1186, 1046, 1160, 1573, 1057},
    {1456, 1591, 1063, 1177, 1595, 1066},
    {1458, 1601, 1070, 1444, 1211, 1073},
    {1459, 1213, 1075, 1185, 1215, 1078},
};

QString Text(const char* s) { return QString::fromLatin1(s); }

QLabel* Static(const QString& text, QWidget* parent, int id = -1)
{
    auto* l = new QLabel(text, parent);
    // Names come from users and objects, so the label must not let Qt take text that looks like
    // markup for rich text.
    l->setTextFormat(Qt::PlainText);
    Name(l, id);
    return l;
}

QLineEdit* Edit(QWidget* parent, int id, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    Name(e, id);
    e->setReadOnly(readOnly);
    return e;
}

QPushButton* PushButton(const QString& text, QWidget* parent, int id)
{
    auto* b = new QPushButton(text, parent);
    Name(b, id);
    // Push buttons in a QDialog are auto-default; without this, Enter in an edit field could press
    // one of the "..." buttons.
    b->setAutoDefault(false);
    return b;
}

QComboBox* Combo(QWidget* parent, int id)
{
    auto* c = new QComboBox(parent);
    Name(c, id);
    return c;
}

QCheckBox* Check(const QString& text, QWidget* parent, int id)
{
    auto* c = new QCheckBox(text, parent);
    Name(c, id);
    return c;
}

// A code that is not in the list makes findData return -1, which is raised to 0, so the first item
// is selected rather than none.
void SelectByData(QComboBox* combo, uint32_t data)
{
    combo->setCurrentIndex(std::max(combo->findData(QVariant::fromValue(data)), 0));
}

uint32_t SelectedCode(const QComboBox* combo) { return combo->currentData().toUInt(); }

// The lowest byte is red, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255.
QColor Colour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

} // namespace

// Each item carries its operator code as data, so the sheet stores and finds operators by code and
// the order of the table can change without altering saved conditions.
void FillKPaintOperatorCombo(QComboBox* combo)
{
    for (const sKPaintOperator& op : kKPaintOperators)
        combo->addItem(Text(op.text), QVariant::fromValue(op.code));
}

namespace {

// A function-local static is built on first use, so the maker can be set during start-up whatever
// the order in which other globals are initialised.
KPaintAlertsPageMaker& AlertsPageMaker()
{
    static KPaintAlertsPageMaker maker;
    return maker;
}

} // namespace

// Sheets look the maker up while they are being constructed, so setting it affects only sheets
// opened later. An empty maker means no alerts page.
void SetKPaintAlertsPageMaker(KPaintAlertsPageMaker maker)
{
    AlertsPageMaker() = std::move(maker);
}

CKPaintProp::CKPaintProp(IKPaintSheetHost& host, const sKPaintConditions& block, const sKPaintLine& line,
                         int objectCount, QWidget* parent)
    : CPropertySheet(QStringLiteral("KPaint Condition"), kWithApply | kWithHelp, parent)
    , m_host(host)
    , m_objectCount(objectCount)
    , m_block(std::make_unique<sKPaintConditions>(block))
    , m_applied(std::make_unique<sKPaintConditions>(block))
    , m_line(line)
    , m_appliedLine(line)
{
    // The appearance page applies only once it has been opened, as a page that never showed
    // has nothing edited; the conditions page shows first and always applies.
    m_conditionsPage = BuildConditionsPage();
    m_appearancePage = BuildAppearancePage();
    AddPage(m_conditionsPage, QStringLiteral("  Conditions  "));
    AddPage(m_appearancePage, QStringLiteral("  Appearance  "));
    // The fiber's levels and alerts on the pages every indicator sheet has; a fiber about to be
    // placed has them too (its alerts go with it when the sheet is cancelled).
    if (CChartObject* fiber = host.Fiber()) {
        sSheetServices services;
        // The symbol argument is ignored, because the host already refreshes the charts of its own
        // fiber's symbol.
        services.refreshSymbolCharts = [this](const QString&) { m_host.RefreshSymbolCharts(); };
        AddPage(new CLevelsIndicator(*fiber, services), DialogText(res::IDD_LEVELS_INDICATOR, 0));
        // The page is left out both when no maker is set and when the maker returns null for this
        // fiber.
        if (AlertsPageMaker())
            if (CPropertyPage* alerts = AlertsPageMaker()(*fiber))
                AddPage(alerts, DialogText(res::IDD_ALERTS_INDICATOR, 0));
    }
    SetSheetHelp([this] { m_host.ShowHelp(kHelpContext); });

    // Filling the controls runs handlers such as OnPaintWithColor, which call MarkChanged.
    // m_initialising is cleared only afterwards, so a sheet that has just opened does not count as
    // edited.
    InitConditions();
    InitAppearance();
    m_initialising = false;
    ShowPage(m_conditionsPage);
}

CKPaintProp::~CKPaintProp() = default;

// ---------------------------------------------------------------- conditions page

CPropertyPage* CKPaintProp::BuildConditionsPage()
{
    auto* page = new CSteppedPage(kConditionsPage, [this] { ApplyConditions(); }, [this] { return ValidateConditions(); });
    auto* grid = new QGridLayout(page);
    grid->addWidget(Static(QStringLiteral("Name:"), page), 0, 0);
    m_name = Edit(page, 1016);
    m_name->setMaxLength(sKPaintConditions::kNameChars - 1);
    grid->addWidget(m_name, 0, 1, 1, 5);
    // textEdited fires for typing but not for setText, so filling the field from the block does
    // not mark the page.
    connect(m_name, &QLineEdit::textEdited, this, [this] { MarkChanged(true); });

    for (int r = 0; r < sKPaintConditions::kRows; ++r) {
        const sRowIds& ids = kRowIds[r];
        const int gridRow = 1 + r;
        if (r == 0) {
            grid->addWidget(Static(QStringLiteral("IF:"), page), gridRow, 0);
        } else {
            QComboBox* join = Combo(page, ids.join);
            for (const char* text : kKPaintJoins)
                join->addItem(Text(text));
            // Join r - 1 links row r to the row above it, so row 1 uses m_joins[0] and there is
            // one join fewer than there are rows.
            m_joins[r - 1] = join;
            grid->addWidget(join, gridRow, 0);
            connect(join, &QComboBox::activated, this, [this] {
                ApplyJoinRule();
                MarkChanged(true);
            });
        }
        sRow& row = m_rows[r];
        row.source = Edit(page, ids.source, true);
        row.pickSource = PushButton(QStringLiteral("..."), page, ids.pickSource);
        row.op = Combo(page, ids.op);
        FillKPaintOperatorCombo(row.op);
        // This field has two uses: it takes a typed number for a value operator and otherwise
        // shows, read-only, the name of the second operand.
        row.value = Edit(page, ids.value);
        row.pickSecond = PushButton(QStringLiteral("..."), page, ids.pickSecond);
        grid->addWidget(row.source, gridRow, 1);
        grid->addWidget(row.pickSource, gridRow, 2);
        grid->addWidget(row.op, gridRow, 3);
        grid->addWidget(row.value, gridRow, 4);
        grid->addWidget(row.pickSecond, gridRow, 5);
        connect(row.op, &QComboBox::activated, this, [this, r] {
            OnOperatorChosen(r);
            MarkChanged(true);
        });
        connect(row.value, &QLineEdit::textEdited, this, [this] { MarkChanged(true); });
        connect(row.pickSource, &QPushButton::clicked, this, [this, r] { PickSource(r, false); });
        connect(row.pickSecond, &QPushButton::clicked, this, [this, r] { PickSource(r, true); });
    }
    return page;
}

void CKPaintProp::InitConditions()
{
    const sKPaintConditions& b = *m_block;
    m_name->setText(b.Name());
    for (int r = 0; r < sKPaintConditions::kRows; ++r) {
        sRow& row = m_rows[r];
        // The operator stored in the block decides which of the two the field shows: the constant,
        // or the text of the second operand.
        row.value->setText(IsKPaintValueOperator(b.operators[r]) ? FormatNumber(b.constants[r], 4)
                                                                 : m_host.OperandText(b.Second(r)));
        row.source->setText(m_host.OperandText(b.First(r)));
        SelectByData(row.op, b.operators[r]);
    }
    // Runs once the operator combos are set, because the handler reads them. ApplyJoinRule calls
    // it again for the later rows, but row 0 gets its state only here.
    for (int r = 0; r < sKPaintConditions::kRows; ++r)
        OnOperatorChosen(r);
    // A join code outside the table falls back to index 0, which switches off the row it leads to
    // and those after it.
    for (int j = 0; j < sKPaintConditions::kRows - 1; ++j)
        m_joins[j]->setCurrentIndex(b.joins[j] < kKPaintJoins.size() ? int(b.joins[j]) : 0);
    ApplyJoinRule();
}

// Only a value operator leaves the field editable, and only the other operators enable the second
// picker. The text itself is not changed: after a switch to a value operator the field may still
// hold an object's name, which ValidateConditions refuses until a number is typed.
void CKPaintProp::OnOperatorChosen(int r)
{
    sRow& row = m_rows[r];
    const bool value = IsKPaintValueOperator(SelectedCode(row.op));
    row.value->setReadOnly(!value);
    // A row switched off by the joins keeps its picker off whatever its operator.
    row.pickSecond->setEnabled(!value && row.op->isEnabled());
}

// A row is on only if every join down to it has an index above 0. With joins 1, 0, 2, row 1 is on
// and rows 2 and 3 are off, although the last join is set. The join after the last active row
// stays enabled, so the user can extend the chain from there.
void CKPaintProp::ApplyJoinRule()
{
    bool on = true;
    for (int r = 1; r < sKPaintConditions::kRows; ++r) {
        on = on && m_joins[r - 1]->currentIndex() > 0;
        sRow& row = m_rows[r];
        for (QWidget* w : {static_cast<QWidget*>(row.source), static_cast<QWidget*>(row.pickSource),
                           static_cast<QWidget*>(row.op), static_cast<QWidget*>(row.value)})
            w->setEnabled(on);
        if (r < sKPaintConditions::kRows - 1)
            m_joins[r]->setEnabled(on);
        // Must follow the enabling above, because it reads whether the operator combo is enabled
        // to set the second picker.
        OnOperatorChosen(r);
    }
}

bool CKPaintProp::ValidateConditions()
{
    if (m_name->text().isEmpty()) {
        // The page is brought to the front first, as validation may run while another page is
        // showing and the focus would land on a hidden field.
        ShowPage(m_conditionsPage);
        MessageBox(this, QStringLiteral("Assign the name to Condition"), QStringLiteral("Warning"), MB_ICONINFORMATION);
        m_name->setFocus();
        return false;
    }
    // The value of a row the joins switch off cannot be edited: it keeps what it had.
    for (const sRow& row : m_rows)
        if (IsKPaintValueOperator(SelectedCode(row.op)) && row.value->isEnabled() && !ReadFloat(row.value)) {
            ShowPage(m_conditionsPage);
            return RefuseField(this, row.value, NumberMessage(QStringLiteral("Value")));
        }
    return true;
}

// Gathers the name, operators, constants and joins from the controls. The operands are not read
// here, because PickSource has already written them into the working block.
void CKPaintProp::ApplyConditions()
{
    sKPaintConditions& b = *m_block;
    b.SetName(m_name->text());
    for (int r = 0; r < sKPaintConditions::kRows; ++r) {
        b.operators[r] = SelectedCode(m_rows[r].op);
        // A number that cannot be read leaves the old constant in place; this can only concern a
        // switched-off row, as validation refuses it in an active one.
        if (IsKPaintValueOperator(b.operators[r]))
            if (const std::optional<float> v = ReadFloat(m_rows[r].value))
                b.constants[r] = *v;
    }
    // A combo with nothing selected reports -1, which as an unsigned join code would become a huge
    // number, so it is raised to 0.
    for (int j = 0; j < sKPaintConditions::kRows - 1; ++j)
        b.joins[j] = uint32_t(std::max(m_joins[j]->currentIndex(), 0));
    b.useAlert = 0;
    HandOver();
}

// ---------------------------------------------------------------- appearance page

CPropertyPage* CKPaintProp::BuildAppearancePage()
{
    auto* page = new CSteppedPage(kAppearancePage, [this] { ApplyAppearance(); }, [this] { return ValidateAppearance(); });
    auto* grid = new QGridLayout(page);
    grid->addWidget(Static(QStringLiteral("Apply to:"), page), 0, 0);
    m_target = Edit(page, 1209, true);
    grid->addWidget(m_target, 0, 1, 1, 3);
    QPushButton* pickTarget = PushButton(QStringLiteral("..."), page, 1068);
    grid->addWidget(pickTarget, 0, 4);
    connect(pickTarget, &QPushButton::clicked, this, [this] { PickTarget(); });

    m_paint = Check(QStringLiteral("Paint with color"), page, 1569);
    m_paintSwatch = PushButton(QString(), page, 1445);
    m_shadowOnly = Check(QStringLiteral("Shadow Only"), page, 1300);
    grid->addWidget(m_paint, 1, 0);
    grid->addWidget(m_paintSwatch, 1, 1);
    grid->addWidget(m_shadowOnly, 1, 2);

    m_mark = Check(QStringLiteral("Mark with:"), page, 1593);
    m_marker = Combo(page, 1457);
    const QPixmap strip(QStringLiteral(":/chart/model/glyphstrip.xpm"));
    // Each marker's glyph is a 13-pixel square of the strip, so marker 3 covers x = 39 to 51. If
    // the image is missing or too short, the item is added with text only, which keeps item
    // positions equal to marker numbers.
    for (size_t i = 0; i < kKPaintMarkers.size(); ++i) {
        const int x = int(i) * 13;
        if (!strip.isNull() && x + 13 <= strip.width())
            m_marker->addItem(QIcon(strip.copy(x, 0, 13, 13)), Text(kKPaintMarkers[i]));
        else
            m_marker->addItem(Text(kKPaintMarkers[i]));
    }
    m_markColourLabel = Static(QStringLiteral("color:"), page, 1460);
    m_markSwatch = PushButton(QString(), page, 1446);
    m_placeLabel = Static(QStringLiteral("Place:"), page, 1462);
    m_place = Combo(page, 1461);
    // The order of these two items matters, because their index is stored as the lowest bit of the
    // marker code.
    m_place->addItem(QStringLiteral("Above data"));
    m_place->addItem(QStringLiteral("Below data"));
    grid->addWidget(m_mark, 2, 0);
    grid->addWidget(m_marker, 2, 1);
    grid->addWidget(m_markColourLabel, 2, 2);
    grid->addWidget(m_markSwatch, 2, 3);
    grid->addWidget(m_placeLabel, 3, 2);
    grid->addWidget(m_place, 3, 3);

    m_useAsIndicator = Check(QStringLiteral("Use as indicator"), page, 1295);
    m_showAs = Combo(page, 1467);
    m_width = Edit(page, 1547);
    m_style = new CLineStyleCombo(1548, false, page);
    m_lineSwatch = PushButton(QString(), page, 1449);
    grid->addWidget(m_useAsIndicator, 4, 0);
    grid->addWidget(Static(QStringLiteral("Show as:"), page), 5, 0);
    grid->addWidget(m_showAs, 5, 1);
    grid->addWidget(Static(QStringLiteral("Width"), page), 6, 0);
    grid->addWidget(m_width, 6, 1);
    grid->addWidget(Static(QStringLiteral("Style:"), page), 6, 2);
    grid->addWidget(m_style, 6, 3);
    grid->addWidget(Static(QStringLiteral("color:"), page), 7, 0);
    grid->addWidget(m_lineSwatch, 7, 1);
    QCheckBox* newArea = Check(QStringLiteral("Place to the new Area"), page, 1042);
    newArea->setVisible(false);
    newArea->setEnabled(false);

    connect(m_paint, &QCheckBox::clicked, this, [this] { OnPaintWithColor(); });
    connect(m_mark, &QCheckBox::clicked, this, [this] { OnMarkWith(); });
    connect(m_useAsIndicator, &QCheckBox::clicked, this, [this] { OnUseAsIndicator(); });
    // Changing the plot style goes through the same handler as the check box, since the style also
    // decides whether width and line style can be edited.
    connect(m_showAs, &QComboBox::activated, this, [this] { OnUseAsIndicator(); });
    connect(m_shadowOnly, &QCheckBox::clicked, this, [this] { MarkChanged(false); });
    connect(m_marker, &QComboBox::activated, this, [this] { MarkChanged(false); });
    connect(m_place, &QComboBox::activated, this, [this] { MarkChanged(false); });
    connect(m_width, &QLineEdit::textEdited, this, [this] { MarkChanged(false); });
    connect(m_style, &QComboBox::activated, this, [this] { MarkChanged(false); });
    m_lineFields.Bind(m_style, m_line.style);
    m_lineFields.Bind(m_showAs, m_line.showAs);
    // The colour is passed by reference into the working block, so a choice stays in the sheet
    // until the page is applied.
    connect(m_paintSwatch, &QPushButton::clicked, this, [this] { PickColour(m_block->paintColour); });
    connect(m_markSwatch, &QPushButton::clicked, this, [this] { PickColour(m_block->markColour); });
    connect(m_lineSwatch, &QPushButton::clicked, this, [this] { PickColour(m_line.colour); });
    return page;
}

void CKPaintProp::InitAppearance()
{
    const sKPaintConditions& b = *m_block;
    m_width->setText(FormatNumber(m_line.width, 1));
    m_target->setText(m_host.OperandText(b.target));
    m_paint->setChecked(b.flags & kKPaintPaint);
    m_shadowOnly->setChecked(b.flags & kKPaintShadowOnly);
    m_mark->setChecked(b.flags & kKPaintMark);
    m_useAsIndicator->setChecked(b.flags & kKPaintIndicator);
    for (const char* s : {"Line", "Histogram", "Dots"})
        m_showAs->addItem(Text(s));
    // The "Show as" items are added before this, because QComboBox cannot select an index for
    // which it has no item.
    m_lineFields.Load();
    // setChecked does not emit clicked, so this handler and the two below are called by hand to
    // bring the dependent controls into line with the boxes.
    OnUseAsIndicator();
    // The code is twice the glyph's index plus the place: 7 means glyph 3, below the data. A glyph
    // number past the end of the table is limited to the last one.
    m_marker->setCurrentIndex(int(std::min<uint32_t>(b.marker / 2, uint32_t(kKPaintMarkers.size() - 1))));
    m_place->setCurrentIndex(int(b.marker % 2));
    OnPaintWithColor();
    OnMarkWith();
}

void CKPaintProp::OnUseAsIndicator()
{
    const bool on = m_useAsIndicator->isChecked();
    m_showAs->setEnabled(on);
    // Index 1 is "Histogram", for which width and line style are switched off.
    const bool line = on && m_showAs->currentIndex() != 1;
    m_width->setEnabled(line);
    m_style->setEnabled(line);
    PaintSwatches();
    MarkChanged(false);
}

void CKPaintProp::OnPaintWithColor()
{
    const bool on = m_paint->isChecked();
    m_paintSwatch->setEnabled(on);
    m_shadowOnly->setEnabled(on);
    PaintSwatches();
    MarkChanged(false);
}

void CKPaintProp::OnMarkWith()
{
    const bool on = m_mark->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_markSwatch), static_cast<QWidget*>(m_marker), m_markColourLabel,
                       m_placeLabel, static_cast<QWidget*>(m_place)})
        w->setEnabled(on);
    PaintSwatches();
    MarkChanged(false);
}

void CKPaintProp::PaintSwatches()
{
    // A swatch shows its colour only while its check box is on.
    auto paint = [](QPushButton* swatch, bool on, uint32_t colour) {
        // An empty style sheet removes the colour and gives the button back its normal look.
        swatch->setStyleSheet(on ? QStringLiteral("background-color: %1;").arg(Colour(colour).name()) : QString());
    };
    paint(m_paintSwatch, m_paint->isChecked(), m_block->paintColour);
    paint(m_markSwatch, m_mark->isChecked(), m_block->markColour);
    paint(m_lineSwatch, m_useAsIndicator->isChecked(), m_line.colour);
}

void CKPaintProp::PickColour(uint32_t& colour)
{
    // The host works on a copy, so a cancelled choice leaves the stored colour alone and does not
    // mark the page as changed.
    uint32_t c = colour;
    if (!m_host.ChooseColour(c, this))
        return;
    colour = c;
    PaintSwatches();
    MarkChanged(false);
}

bool CKPaintProp::ValidateAppearance()
{
    // A disabled width is accepted without being read, so leftover text in it cannot keep the
    // sheet from closing.
    if (!m_width->isEnabled() || ReadFloat(m_width))
        return true;
    ShowPage(m_appearancePage);
    return RefuseField(this, m_width, NumberMessage(QStringLiteral("Width")));
}

void CKPaintProp::ApplyAppearance()
{
    // If the text is not a number, which validation allows only while the field is disabled, the
    // previous width is kept.
    if (const std::optional<float> width = ReadFloat(m_width))
        m_line.width = *width;
    m_lineFields.Store();
    // The line is given to the view before HandOver starts the recalculation, so the charts are
    // not recalculated with the old line still in place.
    m_host.SetLineAppearance(m_line);
    m_appliedLine = m_line;

    sKPaintConditions& b = *m_block;
    uint32_t flags = 0;
    if (m_paint->isChecked())
        flags |= kKPaintPaint;
    if (m_mark->isChecked())
        flags |= kKPaintMark;
    if (m_useAsIndicator->isChecked())
        flags |= kKPaintIndicator;
    if (m_shadowOnly->isChecked())
        flags |= kKPaintShadowOnly;
    // The flags are built again from zero, so bits other than these four do not survive an apply.
    // "Shadow Only" is kept even while painting is off.
    b.flags = flags;
    // The reverse of the split in InitAppearance: glyph 3 placed below the data gives 3 * 2 + 1 =
    // 7.
    b.marker = uint32_t(m_marker->currentIndex()) * 2 + uint32_t(m_place->currentIndex());
    HandOver();
    m_host.RefreshSymbolCharts();
}

// ---------------------------------------------------------------- pickers

void CKPaintProp::PickSource(int row, bool second)
{
    // Picking needs a chart to choose from, so without one the button does nothing.
    if (!m_host.HasChartView())
        return;
    sKPaintOperand& ref = second ? m_block->Second(row) : m_block->First(row);
    sKPaintOperand chosen = ref;
    bool any = false;
    if (!m_host.PickIndicator(chosen, any, m_objectCount, this))
        return;
    ref = chosen;
    // The second operand's name goes into the value field. That cannot overwrite a typed constant,
    // because the second picker is enabled only when the operator takes no value.
    QLineEdit* edit = second ? m_rows[row].value : m_rows[row].source;
    edit->setText(any ? m_host.OperandText(ref) : QString());
    MarkChanged(true);
}

void CKPaintProp::PickTarget()
{
    if (!m_host.HasChartView())
        return;
    sKPaintOperand chosen = m_block->target;
    bool any = false;
    if (!m_host.PickIndicator(chosen, any, m_objectCount, this))
        return;
    m_block->target = chosen;
    m_target->setText(any ? m_host.OperandText(chosen) : QString());
    MarkChanged(false);
}

// ---------------------------------------------------------------- the sheet

void CKPaintProp::MarkChanged(bool conditions)
{
    // Each page is marked separately, so an edit on one does not make the other count as changed.
    if (m_initialising)
        return;
    (conditions ? m_conditionsPage : m_appearancePage)->SetChanged();
}

void CKPaintProp::HandOver()
{
    // The source references are released while the fiber still has its old block; only then is the
    // new block set and everything recalculated from it. The whole block goes over, whichever page
    // is being applied.
    m_host.ReleaseSourceRefs();
    m_host.SetConditionBlock(*m_block);
    m_host.RecalcAllCharts();
    *m_applied = *m_block;
}

// Both arguments are overwritten whatever the result. After Apply and then Cancel the caller gets
// false together with the applied state; after Cancel alone it gets back the values it passed in.
// The result therefore tells how the sheet was closed, not whether anything changed.
bool ShowKPaintSheet(IKPaintSheetHost& host, sKPaintConditions& block, sKPaintLine& line, int objectCount,
                     QWidget* parent)
{
    CKPaintProp sheet(host, block, line, objectCount, parent ? parent : ActiveWindow());
    const bool ok = sheet.exec() == QDialog::Accepted;
    block = sheet.Applied();
    line = sheet.AppliedLine();
    return ok;
}

} // namespace kh
