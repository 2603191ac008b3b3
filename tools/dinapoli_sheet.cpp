// "DiNapoli Retracement Properties" (293): copies of the tool's anchors and of the view's
// appearance; the two prices, the main lines' pen and marker, the base line's pen. Reading the
// controls gives every level line the main colour; OK checks the main width, "Set as Default"
// stores both blocks unchecked, Cancel changes nothing.

#include <cstddef>
#include <cstring>

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/model/objectview.h"
#include "indicators/sheetkit/controls.h"
#include "indicators/sheetkit/editor.h"
#include "platform/msgbox.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "resources/sheetstrings.h"
#include "tools/dinapoli.h"
#include "tools/kit/toolsheet.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

constexpr int kDialog = 293, kSetAsDefault = 1083, kHelp = 1084;
constexpr eBlock A = eBlock::Appearance;
// The reserved word takes the first four bytes, so kMain is 4 and, with line records of 20 bytes,
// kBase is 24. The table below adds the place within a record: 0 marker switch, 4 marker text
// colour, 8 style, 12 width, 16 line colour.
constexpr int kMain = offsetof(sDiNapoliAppearance, main), kBase = offsetof(sDiNapoliAppearance, base);

constexpr sControl kControls[] = {
    {.kind = eCtl::Heading, .id = 1529},
    ToolPrice(1367, offsetof(sAnchorPair, price1), 4),
    {.kind = eCtl::Heading, .id = 1530},
    ToolPrice(1370, offsetof(sAnchorPair, price2), 4),
    {.kind = eCtl::Heading, .id = -1, .label = res::IDC_LABEL + 4},
    {.kind = eCtl::Int, .id = 1547, .offset = kMain + 12, .block = A, .label = res::IDC_LABEL + 1},
    {.kind = eCtl::StyleNoNull, .id = 1548, .offset = kMain + 8, .block = A, .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1549, .offset = kMain + 16, .block = A, .label = res::IDC_LABEL + 3},
    {.kind = eCtl::Check, .id = 1550, .offset = kMain + 0, .block = A},
    {.kind = eCtl::Colour, .id = 1012, .offset = kMain + 4, .block = A, .label = 1560, .enabledBy = 1550},
    {.kind = eCtl::Heading, .id = -1, .label = res::IDC_LABEL + 5},
    {.kind = eCtl::Int, .id = 1106, .offset = kBase + 12, .block = A, .label = res::IDC_LABEL + 1},
    {.kind = eCtl::StyleNoNull, .id = 1108, .offset = kBase + 8, .block = A, .label = res::IDC_LABEL + 2},
    {.kind = eCtl::Colour, .id = 1568, .offset = kBase + 16, .block = A, .label = res::IDC_LABEL + 3},
};

// The main width outside 0..100 is refused (0 follows the bar width); the base width is not checked.
constexpr sRule kRules[] = {
    {.block = A, .offset = kMain + 12, .type = eField::I32, .lo = 0, .hi = 100, .message = res::IDS_WIDTH_RANGE},
};

// Edits byte copies of both blocks, so the tool and the view stay untouched while the dialog is
// open. The caller takes the copies from Param and Appearance after an accepted exec and applies
// them itself.
class CDiNapoliRProp final : public QDialog {
public:
    CDiNapoliRProp(const sSheetRequest& request, CToolDiNapoliR& tool)
        : QDialog(request.parent ? request.parent : ActiveWindow()), m_tool(tool)
    {
        Name(this, kDialog);
        setWindowTitle(DialogText(kDialog, 0));
        const std::span<const uint8_t> p = tool.ParamBytes();
        m_param.assign(p.begin(), p.end());
        // The requesting view wins over the tool's current one. OpenDiNapoliRProp picks in the
        // same order when it writes the block back; the two must agree, or one view's look would
        // land on another.
        m_appearance = tool.AppearanceBlockOf(request.view ? request.view : tool.GetCurrentView());
        auto* layout = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        layout->addLayout(grid);
        sTableContext ctx;
        ctx.dialog = kDialog;
        // The table stores into these two vectors, so they must be filled before it is built and
        // not resized afterwards. Read changes them in place for that reason.
        ctx.param = m_param;
        ctx.appearance = m_appearance;
        m_table = new CControlTable(this, grid, ctx, kControls, [] {});
        auto* buttons = new QDialogButtonBox(this);
        const auto add = [&](int id, QDialogButtonBox::ButtonRole role, uint32_t dialog) {
            auto* b = buttons->addButton(DialogText(dialog, uint32_t(id)), role);
            Name(b, id);
            return b;
        };
        // accept is virtual, so this connection reaches the checks in the override below.
        connect(add(1, QDialogButtonBox::AcceptRole, res::IDD_SHEET_COMMON), &QPushButton::clicked, this, &QDialog::accept);
        connect(add(2, QDialogButtonBox::RejectRole, res::IDD_SHEET_COMMON), &QPushButton::clicked, this, &QDialog::reject);
        // The dialog stays open after storing defaults, and OK or Cancel still decides about the
        // tool itself. Validate comes before Read so that input the table refuses does not get
        // into the copies.
        connect(add(kSetAsDefault, QDialogButtonBox::ActionRole, kDialog), &QPushButton::clicked, this, [this] {
            if (!m_table->Validate())
                return;
            Read();
            m_tool.WriteParamDefault(m_param);
            m_tool.WriteAppearanceDefault(m_appearance);
        });
        // Help does nothing for this dialog.
        add(kHelp, QDialogButtonBox::HelpRole, res::IDD_SHEET_COMMON);
        layout->addWidget(buttons);
    }

    // Runs in three steps: the table validates its controls, Read moves them into the copies, and
    // the rules test the copies. The rules look at bytes, not controls, so Read has to come first.
    // A main width of 101 brings the message and leaves the dialog open; 0 and 100 pass. The
    // refused value stays in the copy until the next Read overwrites it, but reaches neither tool
    // nor view.
    void accept() override
    {
        if (!m_table->Validate())
            return;
        Read();
        if (const uint32_t message = FailingRule(kRules, eRulePolicy::FirstFailing, m_param, m_appearance)) {
            MessageBox(this, res::String(message), res::String(res::IDS_INVALID_PARAMETERS), MB_OK | MB_ICONERROR);
            return;
        }
        QDialog::accept();
    }

    // Both spans point into the dialog's own vectors and end with it, so they must be used before
    // the dialog is destroyed.
    std::span<const uint8_t> Param() const { return m_param; }
    std::span<const uint8_t> Appearance() const { return m_appearance; }

private:
    // The controls into the copies; the level lines, and with them the labels, take the main colour.
    void Read()
    {
        // Must come first: the loop below copies the main colour from the block, which holds the
        // old colour until the controls are stored.
        m_table->Store();
        sDiNapoliAppearance a;
        std::memcpy(&a, m_appearance.data(), sizeof a);
        // Only the line colour is replaced. Each level keeps its own switch, style, width and
        // ratio, for which this dialog has no controls.
        for (sLineAppearance& l : a.levels)
            l.lineColor = a.main.lineColor;
        std::memcpy(m_appearance.data(), &a, sizeof a);
    }

    CToolDiNapoliR& m_tool;
    std::vector<uint8_t> m_param;
    std::vector<uint8_t> m_appearance;
    CControlTable* m_table;
};

// Returns true only when changes were applied; a cancelled dialog and an object of another kind
// both give false.
bool OpenDiNapoliRProp(const sSheetRequest& request)
{
    // The pointer form of the cast yields null for another kind of object instead of throwing.
    auto* tool = dynamic_cast<CToolDiNapoliR*>(&request.object);
    if (!tool)
        return false;
    CDiNapoliRProp dialog(request, *tool);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The anchors go to the tool, the look to a view, so the appearance is written only if there
    // is a view to take it.
    tool->ApplyParams(dialog.Param());
    if (CChartObjectView* view = request.view ? request.view : tool->GetCurrentView())
        view->SetAppearance(dialog.Appearance().data(), uint32_t(dialog.Appearance().size()));
    return true;
}

} // namespace

} // namespace kh

KH_TOOL_SHEET(kh::CToolDiNapoliR::kTypeId, kh::OpenDiNapoliRProp);
