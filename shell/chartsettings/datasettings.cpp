/*
 * Builds and runs the property sheet that edits one CBaseData series. OpenDataSettings turns a
 * sheet request into services, RunDataSettingsSheet converts the requested start page, and the
 * sheet creates its five pages on that series. The Parameters, Appearance and TickData pages each
 * load a private copy and their controls in the constructor; Apply moves the controls into the
 * copy, the copy into the series, and then calls the services that rebuild or repaint charts.
 * Typed numbers must pass Validate before Apply, which replaces unreadable text with a fallback
 * without telling the user.
 */
#include "shell/chartsettings/datasettings.h"

#include "chart/model/charthost.h"
#include "chart/model/chartservices.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "indicators/sheetkit/levels.h"
#include "resources/chartdialogids.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"
#include "ui/dialogkit.h"
#include "ui/numberfield.h"
#include "ui/swatch.h"
#include "ui/sheetmakers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <limits>

namespace kh {

namespace {

// One id serves the button on the three pages that have it; the caption is looked up under each
// page's own dialog.
constexpr int kSaveAsDefault = 1083;
constexpr uint32_t kAppearanceHelp = 122;

// The label is named by its id so that it can be found again later: EnableSession and
// CAppearanceData::Repaint look labels up that way instead of keeping pointers to them.
QLabel* IdLabel(QWidget* parent, uint32_t dialog, int id)
{
    QLabel* l = Label(parent, dialog, uint32_t(id));
    Name(l, id);
    return l;
}

QLineEdit* NumberEdit(QWidget* parent, int id, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    Name(e, id);
    // A 32-bit number needs at most 11 characters with its sign, so the limit never cuts a valid
    // whole number; the range is judged in Validate, not while typing.
    e->setMaxLength(31);
    return e;
}

QCheckBox* Check(QWidget* parent, uint32_t dialog, int id, bool on)
{
    auto* c = new QCheckBox(DialogText(dialog, uint32_t(id)), parent);
    Name(c, id);
    // The state is set before the caller connects anything, and the callers listen to clicked,
    // which setChecked does not emit, so filling the page does not mark it as changed.
    c->setChecked(on);
    return c;
}

QTimeEdit* TimeEdit(QWidget* parent, int id, const SYSTEMTIME& t)
{
    auto* e = new QTimeEdit(parent);
    Name(e, id);
    e->setDisplayFormat(QStringLiteral("HH:mm"));
    // QTimeEdit ignores an invalid QTime, so each part is capped first: a stored 24:00 is shown as
    // 23:00 and a minute of 75 as 59.
    e->setTime(QTime(std::min<int>(t.wHour, 23), std::min<int>(t.wMinute, 59)));
    return e;
}

// Takes the old time by value and replaces just its clock part, so the date fields of the stored
// SYSTEMTIME survive an edit. Seconds and milliseconds become 0 because the edit shows hours and
// minutes alone.
SYSTEMTIME TimeOf(const QTimeEdit* e, SYSTEMTIME t)
{
    t.wHour = uint16_t(e->time().hour());
    t.wMinute = uint16_t(e->time().minute());
    t.wSecond = 0;
    t.wMilliseconds = 0;
    return t;
}

// A whole number of at least `minimum` that the field's 32 bits hold: false after the message
// (which names both ends, so a number past the top is not told to be too small), with the edit
// focused.
bool CheckAtLeast(QWidget* page, QLineEdit* edit, const QString& what, int32_t minimum)
{
    // Text that does not read as a 32-bit number gives no value and is refused in the same way as
    // a number that is too small. With a minimum of 1, "1" passes, while "0" is refused with a
    // message naming 1 and 2147483647.
    const std::optional<int32_t> v = ReadInt(edit);
    if (v && *v >= minimum)
        return true;
    return RefuseField(page, edit, WholeNumberMessage(what, minimum, std::numeric_limits<int32_t>::max()));
}

// The columns are up, down, shadow, text, price line and bicolor, and the row order must match the
// combo entries of the appearance page. A COLORREF is 0xBBGGRR, blue first: 0x0000C8 is a red of
// 200, 0x800000 a dark blue, and 0x2F97FF has red 255, green 151 and blue 47.
constexpr sColourSchema kSchemas[kColourSchemaCount] = {
    {0, 0, 0, 0, 0, false},  // Custom: nothing changes
    {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 0x808080, false},
    {0xFFFFFF, 0x800000, 0x800000, 0xFFFFFF, 0x808080, false},
    {0xFFE7CE, 0xE67300, 0xE67300, 0xFFFFFF, 0x808080, false},
    {0x00C800, 0x0000C8, 0x000000, 0xFFFFFF, 0x808080, false},
    {0x000000, 0x00DC00, 0x00DC00, 0x000000, 0x808080, false},
    {0x2F97FF, 0x2F97FF, 0x2F97FF, 0x000000, 0xC0C0C0, true},
};

} // namespace

int DataSheetStartPage(int requested, int chartStyle)
{
    // Request 0 on a footprint chart becomes 4 and opens the ticks page, and request 1 becomes 5
    // and still opens the appearance page. On other chart styles 1 and 4 open those pages
    // directly. Requests 2 and 3 do not reach the levels and alerts pages; they end at the
    // parameters page.
    const int r = requested + (chartStyle == kStyleFootprint ? 4 : 0);
    switch (r) {
    case 1:
    case 5: return kDataPageAppearance;
    case 4: return kDataPageTicks;
    default: return kDataPageParameters;
    }
}

const sColourSchema& ColourSchema(int entry)
{
    // An entry outside the table yields row 0, so the reference is valid for any int. The zeros of
    // row 0 are placeholders and not black, which is why ChooseSchema returns before it copies
    // them.
    return kSchemas[entry >= 0 && entry < kColourSchemaCount ? entry : 0];
}

// ---------------------------------------------------------------- pages

CDataSettingsPage::CDataSettingsPage(CDataSettingsSheet& sheet, uint32_t dialog)
    : CPropertyPage(int(dialog)), m_sheet(sheet), m_dialog(dialog)
{
}

void CDataSettingsPage::AddSaveAsDefault(QBoxLayout* layout)
{
    auto* b = new QPushButton(DialogText(m_dialog, kSaveAsDefault), this);
    Name(b, kSaveAsDefault);
    // In a dialog a push button is auto-default unless told otherwise, and Enter in a field could
    // then press it and store a default by accident.
    b->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(b);
    layout->addLayout(row);
    // This path does not go through OK or Apply of the sheet, so it has to validate for itself; a
    // refused value leaves both the series and the stored default as they were.
    connect(b, &QPushButton::clicked, this, [this] {
        if (Validate())
            SaveAsDefault();
    });
}

// Parameters

CParamData::CParamData(CDataSettingsSheet& sheet)
    : CDataSettingsPage(sheet, res::IDD_DATA_PARAMETERS)
    , m_param(sheet.Series().Param())
    , m_maxBars(sheet.Series().GetMaxBars())
    , m_hide(sheet.Series().GetHideSession())
    , m_from(sheet.Series().HiddenSessionStart())
    , m_to(sheet.Series().HiddenSessionEnd())
{
    const uint32_t d = m_dialog;
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // Adds one label and edit pair and moves `row` on, so the order of the calls below is the
    // order on screen. textEdited fires for typing but not for setText, which keeps the changed
    // mark tied to the user.
    auto numberRow = [&](int labelId, int editId, int32_t value) {
        QLineEdit* e = NumberEdit(this, editId, QString::number(value));
        grid->addWidget(IdLabel(this, d, labelId), row, 0);
        grid->addWidget(e, row++, 1);
        connect(e, &QLineEdit::textEdited, this, [this] { Changed(); });
        return e;
    };
    grid->addWidget(Heading(this, d, 1515), row++, 0, 1, 2);
    m_lines = numberRow(1573, 1574, m_param.lineBreakLines);
    grid->addWidget(Heading(this, d, 1519), row++, 0, 1, 2);
    m_renko = numberRow(1188, 1189, m_param.renkoBrick);
    grid->addWidget(Heading(this, d, 1520), row++, 0, 1, 2);
    m_box = numberRow(1591, 1592, m_param.pfBox);
    m_reverse = numberRow(1597, 1598, m_param.pfReversal);
    grid->addWidget(Heading(this, d, 1522), row++, 0, 1, 2);
    m_kagi = numberRow(1585, 1586, m_param.kagiBreak);
    grid->addWidget(Heading(this, d, 1512), row++, 0, 1, 2);
    m_maxBarsEdit = numberRow(1190, 1191, m_maxBars);

    m_mode = new QComboBox(this);
    Name(m_mode, 1113);
    m_mode->addItems({QStringLiteral("Bid"), QStringLiteral("Ask"), QStringLiteral("Index"), QStringLiteral("Bid/Ask")});
    // Stored modes run from 1 to 4 and combo entries from 0 to 3: mode 4 selects "Bid/Ask" at
    // index 3, and Apply adds the 1 back. A mode outside that range leaves nothing selected.
    m_mode->setCurrentIndex(m_param.forexMode >= 1 && m_param.forexMode <= 4 ? m_param.forexMode - 1 : -1);
    grid->addWidget(IdLabel(this, d, 1112), row, 0);
    grid->addWidget(m_mode, row++, 1);
    connect(m_mode, &QComboBox::activated, this, [this] { Changed(); });

    m_inverted = Check(this, d, 1322, m_param.inverted != 0);
    grid->addWidget(m_inverted, row++, 0, 1, 2);
    connect(m_inverted, &QCheckBox::clicked, this, [this] { Changed(); });

    m_hideBox = Check(this, d, 1290, m_hide);
    grid->addWidget(m_hideBox, row++, 0, 1, 2);
    m_fromEdit = TimeEdit(this, 1465, m_from);
    m_toEdit = TimeEdit(this, 1468, m_to);
    grid->addWidget(IdLabel(this, d, 1464), row, 0);
    grid->addWidget(m_fromEdit, row++, 1);
    grid->addWidget(IdLabel(this, d, 1466), row, 0);
    grid->addWidget(m_toEdit, row++, 1);
    // Runs after both labels and both edits exist, since it finds them by name among the page's
    // children.
    EnableSession(m_hide);
    connect(m_hideBox, &QCheckBox::clicked, this, [this](bool on) {
        EnableSession(on);
        Changed();
    });
    layout->addStretch();
    AddSaveAsDefault(layout);
}

// Greys the two time edits together with their labels. Disabled edits keep their times, and Apply
// still reads them, so switching the hidden session off does not lose its hours.
void CParamData::EnableSession(bool on)
{
    for (int id : {1464, 1465, 1466, 1468})
        if (QWidget* w = findChild<QWidget*>(QString::number(id)))
            w->setEnabled(on);
}

bool CParamData::Validate()
{
    // The styles take 0 and say what it does (a line break of the last line alone, a Renko
    // brick of 0.01, a Point & Figure chart without boxes, reversals at any move); a chart of
    // no bars is no chart.
    const struct {
        // Each row pairs an edit with the id of its label, whose text names the field in the
        // message. Checking stops at the first refusal, so the user sees one message and the focus
        // stays on that edit.
        QLineEdit* edit;
        int label;
        int32_t minimum;
    } numbers[] = {{m_lines, 1573, 0}, {m_renko, 1188, 0}, {m_box, 1591, 0},
                   {m_reverse, 1597, 0}, {m_kagi, 1585, 0},   {m_maxBarsEdit, 1190, 1}};
    for (const auto& n : numbers)
        if (!CheckAtLeast(this, n.edit, DialogText(m_dialog, uint32_t(n.label)), n.minimum))
            return false;
    return true;
}

void CParamData::Apply()
{
    // The copy is filled from the controls first. The fallback of 0 is for text that does not
    // read, which Validate has already refused; for the bar count 0 would also break the minimum
    // of 1. Fields of m_param that have no control here keep the values they were loaded with.
    m_param.lineBreakLines = ReadInt(m_lines).value_or(0);
    m_param.renkoBrick = ReadInt(m_renko).value_or(0);
    m_param.pfBox = ReadInt(m_box).value_or(0);
    m_param.pfReversal = ReadInt(m_reverse).value_or(0);
    m_param.kagiBreak = ReadInt(m_kagi).value_or(0);
    m_maxBars = ReadInt(m_maxBarsEdit).value_or(0);
    m_param.forexMode = m_mode->currentIndex() + 1;
    m_param.inverted = m_inverted->isChecked() ? 1 : 0;
    m_hide = m_hideBox->isChecked();
    m_from = TimeOf(m_fromEdit, m_from);
    m_to = TimeOf(m_toEdit, m_to);

    CBaseData& s = m_sheet.Series();
    // All three setters come before the recalculation, so that the rebuild sees the new bar limit,
    // hidden session and style parameters together.
    s.SetMaxBars(m_maxBars);
    s.SetHiddenSession(m_hide, m_from, m_to);
    s.SetParam(m_param);
    // Services may be left unset, and calling an empty std::function throws, so each is tested
    // before use.
    if (m_sheet.Services().recalcAll)
        m_sheet.Services().recalcAll();
}

void CParamData::SaveAsDefault()
{
    // Apply has to come first, because it is what brings m_param up to date with the controls. The
    // struct is stored as raw bytes, which makes its layout the stored format. The bar limit and
    // the hidden session are separate members and are not part of this block.
    Apply();
    m_sheet.Series().Host().WriteDefaultValue(QStringLiteral("BaseDataParam"), &m_param, sizeof m_param);
}

// Appearance

CAppearanceData::CAppearanceData(CDataSettingsSheet& sheet, const sBaseDataAppearance& block)
    : CDataSettingsPage(sheet, res::IDD_DATA_APPEARANCE)
    , m_block(block)
    , m_delimiter(sheet.Series().SessionDelimiterColour())
{
    const uint32_t d = m_dialog;
    const CBaseData& s = sheet.Series();
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // Adds a labelled swatch whose choice goes to the block member that `field` points to. The
    // session delimiter colour belongs to the series and not to the block, so it passes nullptr
    // and its choice goes to m_delimiter.
    auto swatch = [&](int labelIndex, int id, COLORREF c, COLORREF sBaseDataAppearance::*field) {
        auto* w = new CColourSwatch(id, c, this);
        grid->addWidget(Label(this, d, res::IDC_LABEL + uint32_t(labelIndex)), row, 0);
        grid->addWidget(w, row++, 1);
        // The colour goes into the copy alone; the series and the view stay untouched until Apply.
        // The lambda keeps `field` by value because it runs long after the constructor has
        // returned.
        connect(w, &CColourSwatch::colourChanged, this, [this, field](COLORREF chosen) {
            if (field)
                m_block.*field = chosen;
            else
                m_delimiter = chosen;
            Repaint();
            Changed();
        });
        return w;
    };
    grid->addWidget(Heading(this, d, 1514), row++, 0, 1, 2);
    m_up = swatch(0, 1009, m_block.upColour, &sBaseDataAppearance::upColour);
    m_down = swatch(1, 1010, m_block.downColour, &sBaseDataAppearance::downColour);
    m_shadow = swatch(2, 1104, m_block.shadowColour, &sBaseDataAppearance::shadowColour);
    m_text = swatch(3, 1012, m_block.labelTextColour, &sBaseDataAppearance::labelTextColour);
    m_delimiterSwatch = swatch(4, 1702, m_delimiter, nullptr);

    // These switches have no field in the copy: until Apply the check box itself holds the state.
    // Repaint runs on each click because some of them decide how a swatch is drawn.
    auto check = [&](int id, bool on) {
        QCheckBox* c = Check(this, d, id, on);
        grid->addWidget(c, row++, 0, 1, 2);
        connect(c, &QCheckBox::clicked, this, [this] {
            Repaint();
            Changed();
        });
        return c;
    };
    m_gradient = check(1562, s.GradientFill());
    m_bicolor = check(1610, s.Bicolor());
    m_autoShadow = check(1537, s.AutoShadowColour());
    m_delimiterBox = check(1636, s.ShowSessionDelimiter());
    m_highLow = check(1712, s.ShowHighLow());
    m_percent = check(1278, s.DisplayPercentChange());

    grid->addWidget(Heading(this, d, 1518), row++, 0, 1, 2);
    m_schema = new QComboBox(this);
    Name(m_schema, 1627);
    m_schema->addItems({QStringLiteral("Custom"), QStringLiteral("White-Black"), QStringLiteral("White-DarkBlue"),
                        QStringLiteral("White-LightBlue"), QStringLiteral("Green-Red"), QStringLiteral("Black-Green"),
                        QStringLiteral("Bloomberg")});
    // The page opens on "Custom" whatever the block holds; the current colours are not matched
    // against the table.
    m_schema->setCurrentIndex(0);
    grid->addWidget(m_schema, row++, 0, 1, 2);
    connect(m_schema, &QComboBox::activated, this, [this](int entry) { ChooseSchema(entry); });

    grid->addWidget(Heading(this, d, 1510), row++, 0, 1, 2);
    m_show = check(1296, m_block.showPriceLine != 0);
    m_line = new CColourSwatch(1109, m_block.priceLineColour, this);
    connect(m_line, &CColourSwatch::colourChanged, this, [this](COLORREF c) {
        m_block.priceLineColour = c;
        Repaint();
        Changed();
    });
    grid->addWidget(IdLabel(this, d, 1484), row, 0);
    grid->addWidget(m_line, row++, 1);
    layout->addStretch();
    AddSaveAsDefault(layout);
    // Must stay last: Repaint reads the check boxes and swatches made above, including the price
    // line pair, which is created at the very end.
    Repaint();
}

// Brings the swatches in line with the copy and the check boxes. It runs after each colour, check
// box or schema change, and it changes neither the copy nor the series.
void CAppearanceData::Repaint()
{
    m_up->SetColour(m_block.upColour);
    m_down->SetColour(m_block.downColour);
    m_shadow->SetColour(m_block.shadowColour);
    // With bicolor on, the shadow swatch is not painted, though its colour stays in the block and
    // returns when the box is cleared.
    m_shadow->SetPainted(!m_bicolor->isChecked());
    m_text->SetColour(m_block.labelTextColour);
    // No control on this page changes showPriceLabel, so this swatch keeps the enabled state it
    // had when the page opened.
    m_text->setEnabled(m_block.showPriceLabel != 0);
    // Read from the check box and not from m_block.showPriceLine, which is not updated before
    // Apply and would lag behind the click.
    const bool line = m_show->isChecked();
    m_line->SetColour(m_block.priceLineColour);
    m_line->SetPainted(line);
    m_line->setEnabled(line);
    if (QWidget* label = findChild<QWidget*>(QStringLiteral("1484")))
        label->setEnabled(line);
    m_delimiterSwatch->SetColour(m_delimiter);
    m_delimiterSwatch->SetPainted(m_delimiterBox->isChecked());
}

void CAppearanceData::ChooseSchema(int entry)
{
    // Needed when the method is called from code; after a user's choice the combo already stands
    // on this entry.
    m_schema->setCurrentIndex(entry);
    Changed();
    // "Custom" and entries outside the table mark the page as changed but keep the current
    // colours.
    if (entry <= 0 || entry >= kColourSchemaCount)
        return;
    const sColourSchema& s = ColourSchema(entry);
    // Five block colours are replaced, while the delimiter colour is left alone. Entry 6, for
    // example, sets up, down and shadow to the same 0x2F97FF and turns bicolor on, which leaves
    // the shadow swatch unpainted.
    m_block.upColour = s.up;
    m_block.downColour = s.down;
    m_block.shadowColour = s.shadow;
    m_block.labelTextColour = s.text;
    m_block.priceLineColour = s.priceLine;
    // setChecked does not emit clicked, so the handler of the check box does not run and Repaint
    // has to be called here.
    m_bicolor->setChecked(s.bicolor);
    Repaint();
}

void CAppearanceData::Apply()
{
    // The colours are already in the block from the swatch handlers; this flag is the one block
    // field still to be taken from a control.
    m_block.showPriceLine = m_show->isChecked() ? 1 : 0;
    CBaseData& s = m_sheet.Series();
    s.SetDisplayPercentChange(m_percent->isChecked());
    s.SetGradientFill(m_gradient->isChecked());
    s.SetBicolor(m_bicolor->isChecked());
    s.SetShowSessionDelimiter(m_delimiterBox->isChecked());
    s.SetSessionDelimiterColour(m_delimiter);
    s.SetShowHighLow(m_highLow->isChecked());
    s.SetAutoShadowColour(m_autoShadow->isChecked());
    // The view's block changes; the series' own block, which new views start from, stays.
    if (CChartObjectView* v = s.GetCurrentView())
        v->SetAppearance(&m_block, sizeof m_block);
    // Appearance does not change the bars, so the charts of this symbol are refreshed and no
    // recalculation is requested. The call comes last, when both the series and the view have the
    // new values.
    if (m_sheet.Services().refreshSymbolCharts)
        m_sheet.Services().refreshSymbolCharts(s.GetSymbolName());
}

void CAppearanceData::SaveAsDefault()
{
    Apply();
    // Stores the block's colours and its price line and label flags. The gradient, bicolor,
    // delimiter, high/low and percent switches went to the series through their own setters and
    // are not copied into this block.
    m_sheet.Series().Host().WriteDefaultValue(QStringLiteral("BaseDataAppearance"), &m_block, sizeof m_block);
}

void CAppearanceData::Help()
{
    if (m_sheet.Services().showHelp)
        m_sheet.Services().showHelp(kAppearanceHelp);
}

// TickData

CTickData::CTickData(CDataSettingsSheet& sheet)
    : CDataSettingsPage(sheet, res::IDD_DATA_TICKS), m_settings(sheet.Series().FootprintSettings())
{
    const uint32_t d = m_dialog;
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    grid->addWidget(Heading(this, d, 1648), row++, 0, 1, 3);
    // Unlike numberRow on the parameters page, this leaves `row` where it is, so that the caller
    // can put something more on the same row, as the bar width does with a second label in column
    // 2.
    auto edit = [&](int labelIndex, int id, const QString& text) {
        QLineEdit* e = NumberEdit(this, id, text);
        grid->addWidget(Label(this, d, res::IDC_LABEL + uint32_t(labelIndex)), row, 0);
        grid->addWidget(e, row, 1);
        connect(e, &QLineEdit::textEdited, this, [this] { Changed(); });
        return e;
    };
    m_tick = edit(0, 1649, FormatNumber(float(m_settings.tickSize), 4));
    ++row;
    m_type = new QComboBox(this);
    Name(m_type, 1546);
    m_type->addItems({QStringLiteral("Bid-Ask"), QStringLiteral("Delta"), QStringLiteral("Profile"),
                      QStringLiteral("Profile, Bid, Ask"), QStringLiteral("Profile, Delta"), QStringLiteral("Volume")});
    // The entries are in the order of the stored type, counted from 0, so index and type are the
    // same number and Apply writes the index back as it is. Any other stored type selects nothing.
    m_type->setCurrentIndex(m_settings.type >= 0 && m_settings.type < m_type->count() ? m_settings.type : -1);
    grid->addWidget(Label(this, d, res::IDC_LABEL + 1), row, 0);
    grid->addWidget(m_type, row++, 1);
    connect(m_type, &QComboBox::activated, this, [this] { Changed(); });
    m_filter = edit(2, 1276, QString::number(m_settings.filterVolume));
    ++row;
    m_width = edit(3, 1547, QString::number(m_settings.barWidth));
    grid->addWidget(Label(this, d, res::IDC_LABEL + 4), row++, 2);
    m_composite = Check(this, d, 1650, m_settings.showComposite != 0);
    m_values = Check(this, d, 1538, m_settings.showProfileValues != 0);
    grid->addWidget(m_composite, row++, 0, 1, 3);
    grid->addWidget(m_values, row++, 0, 1, 3);
    for (QCheckBox* c : {m_composite, m_values})
        connect(c, &QCheckBox::clicked, this, [this] { Changed(); });
    layout->addStretch();
    AddSaveAsDefault(layout);
}

// The one reading of the tick size, shared by Validate and Apply so that both judge it alike. No
// value means the text is unreadable, negative or above kMaxFootprintTick; "0.25" gives 0.25 and
// "0" gives 0.01.
std::optional<double> CTickData::TickSize() const
{
    const std::optional<double> v = ReadNumber(m_tick);
    if (!v || *v < 0 || *v > kMaxFootprintTick)
        return std::nullopt;
    return *v == 0 ? 0.01 : *v;  // a size of 0 would make one price level per price
}

bool CTickData::Validate()
{
    // The message names 0 as the lower end, since 0 is accepted as input even though it is then
    // used as 0.01.
    if (!TickSize())
        return RefuseField(this, m_tick, NumberMessage(QStringLiteral("Tick Size"), 0, kMaxFootprintTick));
    // The && stops at the first refusal, so a bad filter volume does not lead to a second message
    // about the width.
    return CheckAtLeast(this, m_filter, QStringLiteral("Filter Volume"), 0) &&
           CheckAtLeast(this, m_width, QStringLiteral("Bar's Width"), 0);
}

void CTickData::Apply()
{
    m_settings.type = m_type->currentIndex();
    m_settings.tickSize = TickSize().value_or(0.01);
    m_settings.filterVolume = ReadInt(m_filter).value_or(0);
    m_settings.barWidth = ReadInt(m_width).value_or(0);
    m_settings.showComposite = m_composite->isChecked() ? 1 : 0;
    m_settings.showProfileValues = m_values->isChecked() ? 1 : 0;
    CBaseData& s = m_sheet.Series();
    // The order matters: the series takes the settings first, then the footprint bars are attached
    // to them, and the recalculation runs last.
    s.SetFootprintSettings(m_settings);
    if (m_sheet.Services().reattachTickProfile)
        m_sheet.Services().reattachTickProfile(s);
    if (m_sheet.Services().recalcAll)
        m_sheet.Services().recalcAll();
}

// ---------------------------------------------------------------- the sheet

CDataSettingsSheet::CDataSettingsSheet(CBaseData& series, CChartObjectView* view, sDataSettingsServices services,
                                       int startPage, QWidget* parent)
    : CPropertySheet(QStringLiteral("Data Settings"), kWithApply | kWithHelp, parent)
    , m_series(series)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("DataSettings"));

    // The series' own block is the starting point and stands when there is no view. The view's
    // bytes replace it only when their size matches the struct exactly, so a block of another size
    // is not read as this one.
    sBaseDataAppearance block = series.ObjectAppearance();
    if (view && view->Appearance().size() == sizeof block)
        std::memcpy(&block, view->Appearance().data(), sizeof block);

    // The pages read the series and the services through this sheet, which works because both
    // members are initialised before the body runs. `services` has been moved from by now, so the
    // shared part is taken from m_services.
    m_params = new CParamData(*this);
    m_appearance = new CAppearanceData(*this, block);
    // The Levels and Alerts pages every indicator sheet has, on the series.
    m_levels = new CLevelsIndicator(series, m_services.shared);
    m_alerts = MakeAlertsPage(series, m_services.shared);
    m_ticks = new CTickData(*this);
    AddPage(m_params, DialogText(res::IDD_DATA_PARAMETERS, 0));
    AddPage(m_appearance, DialogText(res::IDD_DATA_APPEARANCE, 0));
    AddPage(m_levels, DialogText(res::IDD_LEVELS_INDICATOR, 0));
    AddPage(m_alerts, DialogText(res::IDD_ALERTS_INDICATOR, 0));
    AddPage(m_ticks, DialogText(res::IDD_DATA_TICKS, 0));
    // Comes after the pages are created and added, since PageNumber returns the page pointers set
    // above.
    ShowPageNumber(startPage);
}

CPropertyPage* CDataSettingsSheet::PageNumber(int page) const
{
    switch (page) {
    case kDataPageAppearance: return m_appearance;
    case kDataPageLevels: return m_levels;
    case kDataPageAlerts: return m_alerts;
    case kDataPageTicks: return m_ticks;
    default: return m_params;
    }
}

void CDataSettingsSheet::ShowPageNumber(int page) { ShowPage(PageNumber(page)); }

int CDataSettingsSheet::CurrentPage() const
{
    const CPropertyPage* w = CurrentPropertyPage();
    // The parameters page is left out of the loop because it is also the answer when nothing
    // matches, the same fallback that PageNumber uses.
    for (int page : {kDataPageAppearance, kDataPageLevels, kDataPageAlerts, kDataPageTicks})
        if (w == PageNumber(page))
            return page;
    return kDataPageParameters;
}

bool RunDataSettingsSheet(CBaseData& series, CChartObjectView* view, int startPage,
                          const sDataSettingsServices& services, QWidget* parent)
{
    // startPage is the number of the request and is converted here, so callers must not convert it
    // first: page 4 passed again on a footprint chart would become 8 and open the parameters page.
    CDataSettingsSheet sheet(series, view, services, DataSheetStartPage(startPage, series.GetChartStyle()),
                             parent ? parent : ActiveWindow());
    // False does not mean that the series is unchanged, because "Save as Default" has already
    // applied its page by the time the sheet is closed.
    return sheet.exec() == QDialog::Accepted;
}

namespace {

// The main series' sheet, as the chart opens it.
bool OpenDataSettings(const sSheetRequest& request)
{
    // An object of another type is declined with false before any window is created.
    auto* series = dynamic_cast<CBaseData*>(&request.object);
    if (!series)
        return false;
    sDataSettingsServices services;
    // recalcAll stays empty when the request brings no recalculation, and the pages then skip that
    // step. The function is captured by copy, so the lambda does not depend on the life of the
    // request.
    if (const auto recalc = request.services.recalc)
        services.recalcAll = [recalc] { recalc(QString(), -10); };
    services.refreshSymbolCharts = request.services.refreshSymbolCharts;
    services.reattachTickProfile = [](CBaseData& s) { s.ReattachTickProfile(); };
    services.showHelp = request.services.showHelp;
    services.shared = request.services;
    return RunDataSettingsSheet(*series, request.view, request.startPage, services, request.parent);
}

} // namespace

} // namespace kh

// Ties the series' type id to the opener. The line stands outside the namespace, so the names are
// qualified; the unnamed namespace does not get in the way within the same translation unit.
KH_OBJECT_SHEET(kh::CBaseData::kTypeId, kh::OpenDataSettings);
