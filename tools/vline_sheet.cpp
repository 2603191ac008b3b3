// The vertical line's editor (dialog 423).

#include <cstddef>
#include <cstring>

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/model/objectview.h"
#include "indicators/sheetkit/editor.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "resources/resource.h"
#include "resources/sheetstrings.h"
#include "tools/kit/timepicker.h"
#include "tools/kit/vleditor.h"
#include "tools/vline.h"
#include "ui/dialogkit.h"
#include "ui/swatch.h"

namespace kh {

namespace {

// Named because the font button's handler looks up this swatch by the same number.
constexpr int kLineColour = 1549;

// The Appearance offsets are plain byte positions in m_appearance, so a change to the layout of
// sLineAppearance must be carried over here and to offset 12 in kVLRules. Control 1012 depends on
// the check box 1550 through enabledBy.
constexpr sControl kVLControls[] = {
    {.kind = eCtl::Check, .id = 1371, .offset = offsetof(sVLParam, commentOnLeft)},
    {.kind = eCtl::Float, .id = 1547, .offset = 12, .block = eBlock::Appearance, .label = res::IDC_LABEL + 0, .decimals = 1},
    {.kind = eCtl::StyleNoNull, .id = 1548, .offset = 8, .block = eBlock::Appearance, .label = res::IDC_LABEL + 1},
    {.kind = eCtl::Colour, .id = kLineColour, .offset = 16, .block = eBlock::Appearance, .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Check, .id = 1550, .offset = 0, .block = eBlock::Appearance},
    {.kind = eCtl::Colour, .id = 1012, .offset = 4, .block = eBlock::Appearance, .label = 1560, .enabledBy = 1550},
};

// A width below 0 or above 100 is refused; 0 follows the bar width.
constexpr sRule kVLRules[] = {
    {.block = eBlock::Appearance, .offset = 12, .type = eField::F32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
};

} // namespace

// The dialog edits its own copies of the parameters, appearance and font. The tool's own values
// change only in OpenVLEditor after OK, which is why Cancel needs no undo.
CVLProp::CVLProp(const sSheetRequest& request, CToolVL& tool)
    : QDialog(request.parent ? request.parent : ActiveWindow()), m_request(request), m_tool(tool), m_font(tool.Param().font)
{
    Name(this, kDialog);
    setWindowTitle(DialogText(kDialog, 0));
    const std::span<const uint8_t> p = tool.ParamBytes();
    m_param.assign(p.begin(), p.end());
    // OpenVLEditor picks the view by the same rule, so the appearance shown here is the one
    // written back.
    const sLineAppearance a = tool.AppearanceOf(request.view ? request.view : tool.GetCurrentView());
    m_appearance.assign(reinterpret_cast<const uint8_t*>(&a), reinterpret_cast<const uint8_t*>(&a) + sizeof a);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    m_time = MakeLocalTimePicker(this, 1395, tool.Param().time);
    grid->addWidget(new QLabel(SheetText(kDialog, res::IDC_LABEL + 5), this), 0, 0);
    grid->addWidget(m_time, 0, 1);
    m_comment = new QLineEdit(tool.Comment(), this);
    Name(m_comment, 1204);
    // One less than the 256 units of the comment field, which leaves room for the closing zero.
    m_comment->setMaxLength(255);
    grid->addWidget(new QLabel(SheetText(kDialog, res::IDC_LABEL + 6), this), 1, 0);
    grid->addWidget(m_comment, 1, 1);
    auto* font = new QPushButton(SheetText(kDialog, 1006), this);
    Name(font, 1006);
    // Push buttons in a QDialog are auto-default, so without this Enter could open the font
    // dialog.
    font->setAutoDefault(false);
    grid->addWidget(font, 2, 1);
    sTableContext ctx;
    ctx.dialog = kDialog;
    // Both blocks must be filled before the table is built on them. Read expects the table's
    // values in these same vectors after Store.
    ctx.param = m_param;
    ctx.appearance = m_appearance;
    m_table = new CControlTable(this, grid, ctx, kVLControls, [] {});
    connect(font, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, ToQFont(m_font), this);
        if (!ok)
            return;
        // Kept in the dialog until Read copies it into the block. The old font is passed along as
        // the base for the new one. Cancelling the colour question that follows does not take the
        // font back.
        m_font = FromQFont(f, m_font);
        // The font dialog here has no colour of its own: the line colour is asked next.
        if (auto* swatch = findChild<CColourSwatch*>(QString::number(kLineColour))) {
            COLORREF c = swatch->Colour();
            if (PickColour(c, this))
                swatch->SetColour(c);
        }
    });

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(DialogText(res::IDD_SHEET_COMMON, 1), QDialogButtonBox::AcceptRole);
    Name(ok, 1);
    auto* cancel = buttons->addButton(DialogText(res::IDD_SHEET_COMMON, 2), QDialogButtonBox::RejectRole);
    Name(cancel, 2);
    auto* def = buttons->addButton(DialogText(res::IDD_SHEET_COMMON, kSetAsDefault), QDialogButtonBox::ActionRole);
    Name(def, kSetAsDefault);
    // Help does nothing for this editor.
    auto* help = buttons->addButton(DialogText(res::IDD_SHEET_COMMON, kHelp), QDialogButtonBox::HelpRole);
    Name(help, kHelp);
    // The button box's own accepted and rejected signals are not connected, so these click
    // connections alone decide what each button does. Set as default leaves the dialog open.
    connect(ok, &QPushButton::clicked, this, &CVLProp::accept);
    connect(cancel, &QPushButton::clicked, this, &CVLProp::reject);
    connect(def, &QPushButton::clicked, this, &CVLProp::SetAsDefault);
    layout->addWidget(buttons);
}

// Gathers the whole dialog into m_param and m_appearance. Store has to come before the copy into
// p: p is written back whole, so a table value stored between the two copies would be lost.
void CVLProp::Read()
{
    m_table->Store();
    sVLParam p;
    std::memcpy(&p, m_param.data(), sizeof p);
    p.time = PickedTime(m_time);
    p.font = m_font;
    // Zeroed first so a shorter comment leaves no tail of the old one: "abc" over "abcdef" must
    // not keep "def". With at most 255 units copied, the last one stays zero.
    std::fill(std::begin(p.comment), std::end(p.comment), u'\0');
    const QString text = m_comment->text().left(255);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), p.comment);
    std::memcpy(m_param.data(), &p, sizeof p);
}

// Checks in two steps: the table validates its fields first, then the rules run on the stored
// blocks, so Read must come between them. A broken rule shows its message and leaves the dialog
// open with the tool unchanged; the next OK reads everything again.
void CVLProp::accept()
{
    if (!m_table->Validate())
        return;
    Read();
    if (const uint32_t message = FailingRule(kVLRules, eRulePolicy::FirstFailing, m_param, m_appearance)) {
        MessageBox(this, res::String(message), res::String(res::IDS_INVALID_PARAMETERS), MB_OK | MB_ICONERROR);
        return;
    }
    QDialog::accept();
}

// Writes the defaults at once, so a later Cancel does not take them back. The edited line itself
// is not changed here.
void CVLProp::SetAsDefault()
{
    if (!m_table->Validate())
        return;
    Read();
    m_tool.WriteParamDefault(m_param);
    m_tool.WriteAppearanceDefault(m_appearance);
}

namespace {

// Returns true only when changes were applied; an object of another class or a cancelled dialog
// gives false.
bool OpenVLEditor(const sSheetRequest& request)
{
    auto* tool = dynamic_cast<CToolVL*>(&request.object);
    if (!tool)
        return false;
    CVLProp editor(request, *tool);
    if (editor.exec() != QDialog::Accepted)
        return false;
    tool->ApplyParams(editor.Param());
    // Without a view the parameters are still applied and only the appearance is left out.
    if (CChartObjectView* view = request.view ? request.view : tool->GetCurrentView())
        view->SetAppearance(editor.Appearance().data(), uint32_t(editor.Appearance().size()));
    return true;
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolVL::kTypeId, kh::OpenVLEditor);
