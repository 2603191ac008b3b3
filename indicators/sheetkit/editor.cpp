/*
 * Runs a modal dialog over byte copies of an indicator's parameter and appearance blocks. The
 * constructor fills the copies and gives the control table spans into them, so neither vector may
 * be resized while the dialog lives. Store moves the controls into the copies, and accept puts
 * those through the design's rules and then the object's own check. RunIndicatorEditor hands the
 * copies to the object once the dialog has closed with OK.
 */
#include "indicators/sheetkit/editor.h"

#include <cmath>
#include <cstring>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/model/objectview.h"
#include "indicators/kit/kitindicator.h"
#include "indicators/sheetkit/indicatorsheet.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "resources/sheetstrings.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

// A test function replaces the range check altogether. A field that does not lie wholly inside its
// block fails, as an F64 at offset 60 of a 64-byte block does: 60 + 8 is 68.
bool Passes(const sRule& r, std::span<const uint8_t> param, std::span<const uint8_t> appearance)
{
    if (r.test)
        return r.test(param, appearance);
    const std::span<const uint8_t> block = r.block == eBlock::Param ? param : appearance;
    const size_t size = r.type == eField::F64 ? 8 : 4;
    if (r.offset < 0 || size_t(r.offset) + size > block.size())
        return false;
    double v = 0;
    const uint8_t* p = block.data() + r.offset;
    if (r.type == eField::I32) {
        int32_t i;
        // The block is plain bytes with no promise of alignment for the field, so the value is
        // copied out rather than read through a cast pointer.
        std::memcpy(&i, p, 4);
        v = i;
    } else if (r.type == eField::F32) {
        float f;
        std::memcpy(&f, p, 4);
        // Widening is exact but shows the float's rounding: 0.1f becomes about 0.1000000015 and
        // would fail a hi of 0.1.
        v = f;
    } else {
        std::memcpy(&v, p, 8);
    }
    return v >= r.lo && v <= r.hi;  // NaN fails
}

QPushButton* EditorButton(QDialog* dlg, uint32_t dialog, int id)
{
    auto* b = new QPushButton(SheetText(dialog, uint32_t(id)), dlg);
    Name(b, id);
    // A push button in a dialog takes Enter while it has the focus unless this is off; with it
    // off, Enter stays with OK, the default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

uint32_t FailingRule(std::span<const sRule> rules, eRulePolicy policy, std::span<const uint8_t> param,
                     std::span<const uint8_t> appearance)
{
    uint32_t message = 0;
    for (const sRule& r : rules)
        if (!Passes(r, param, appearance)) {
            // Under LastFailing the loop runs on and a later failure overwrites this: with rules 2
            // and 5 failing, 5 speaks. A rule needs a nonzero message, since 0 reads as a pass.
            message = r.message;
            if (policy == eRulePolicy::FirstFailing)
                break;
        }
    return message;
}

CIndicatorEditor::CIndicatorEditor(const sSheetRequest& request, CKitIndicator& object, const sEditorDesign& design)
    : QDialog(request.parent ? request.parent : ActiveWindow()), m_request(request), m_object(object), m_design(design)
{
    const sIndicatorDescriptor& d = object.Descriptor();
    setObjectName(QString::number(design.dialog));
    setWindowTitle(QString::fromUtf16(d.sheetCaption ? d.sheetCaption : u""));
    setModal(true);
    const std::span<const uint8_t> param = object.ParamBytes();
    const std::span<const uint8_t> appearance =
        object.AppearanceOf(request.view ? request.view : object.GetCurrentView());
    m_param.assign(param.begin(), param.end());
    m_appearance.assign(appearance.begin(), appearance.end());

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    sTableContext ctx;
    ctx.dialog = design.dialog;
    ctx.param = m_param;
    ctx.appearance = m_appearance;
    ctx.source = object.GetSource();
    ctx.canChooseSource = request.canChooseSource;
    m_table = new CControlTable(this, grid, ctx, design.controls, {});
    if (design.flag) {
        m_flag = new QCheckBox(SheetText(design.dialog, uint32_t(design.flag->id)), this);
        Name(m_flag, design.flag->id);
        m_flag->setChecked(design.flag->get && design.flag->get(object));
        layout->addWidget(m_flag);
    }

    // Without the box the table keeps its initial state, in which advanced rows are shown.
    if (d.dialogsName && design.fold != eFold::None) {
        m_fold = new QCheckBox(SheetText(design.dialog, kAdvanced), this);
        Name(m_fold, kAdvanced);
        const bool open = design.fold == eFold::Open ||
                          (request.services.readDialogValue &&
                           request.services.readDialogValue(QString::fromUtf16(d.dialogsName)) != 0);
        m_fold->setChecked(open);
        m_table->SetAdvancedShown(open);
        layout->addWidget(m_fold);
        connect(m_fold, &QCheckBox::clicked, this, [this](bool on) {
            m_table->SetAdvancedShown(on);
            adjustSize();
        });
    }
    layout->addStretch();

    auto* row = new QHBoxLayout;
    QPushButton* setDefault = EditorButton(this, design.dialog, kSetAsDefault);
    QPushButton* help = m_help = EditorButton(this, design.dialog, kHelp);
    QPushButton* ok = EditorButton(this, design.dialog, 1);
    QPushButton* cancel = EditorButton(this, design.dialog, 2);
    ok->setDefault(true);
    row->addWidget(setDefault);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(setDefault, &QPushButton::clicked, this, &CIndicatorEditor::SetAsDefault);
    connect(help, &QPushButton::clicked, this, [this] {
        const uint32_t context = m_object.Descriptor().helpContext;
        if (context && m_request.services.showHelp)
            m_request.services.showHelp(context);
    });
}

void CIndicatorEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        m_help->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Validation comes first so that an unreadable number leaves both copies untouched. The correction
// follows the table's write because it works on the typed values; run earlier, its result would be
// overwritten.
bool CIndicatorEditor::Store()
{
    if (!m_table->Validate())
        return false;
    m_table->Store();
    if (m_design.correctAppearance)
        m_design.correctAppearance(m_appearance);
    return true;
}

// A failed check returns with the dialog open and the copies already holding the typed values; the
// next OK writes them afresh from the controls.
void CIndicatorEditor::accept()
{
    if (!Store())
        return;
    if (const uint32_t message = FailingRule(m_design.rules, m_design.policy, m_param, m_appearance)) {
        MessageBox(this, res::String(message), res::String(res::IDS_INVALID_PARAMETERS), MB_OK | MB_ICONERROR);
        return;
    }
    if (!m_object.CheckParams(m_param)) {
        ShowParamsNotUsable(this, m_object, m_param);
        return;
    }
    KeepFold();
    QDialog::accept();
}

bool CIndicatorEditor::FlagChecked() const { return m_flag && m_flag->isChecked(); }

// Escape and the window's close button arrive here as well, so the fold is kept for them too.
void CIndicatorEditor::reject()
{
    KeepFold();
    QDialog::reject();
}

void CIndicatorEditor::KeepFold()
{
    const char16_t* name = m_object.Descriptor().dialogsName;
    // The conditional takes the whole || expression: no box gives 1, a ticked box 1, an unticked
    // one 0.
    if (name && m_request.services.writeDialogValue && (m_fold || m_design.fold == eFold::None))
        m_request.services.writeDialogValue(QString::fromUtf16(name), !m_fold || m_fold->isChecked() ? 1 : 0);
}

// Writes the defaults at once, so a later Cancel does not take them back.
void CIndicatorEditor::SetAsDefault()
{
    if (!Store())
        return;
    m_object.WriteParamDefault(m_param);
    m_object.WriteAppearanceDefault(m_appearance);
}

bool RunIndicatorEditor(const sSheetRequest& request, const sEditorDesign& design)
{
    auto* object = dynamic_cast<CKitIndicator*>(&request.object);
    if (!object)
        return false;
    CIndicatorEditor editor(request, *object, design);
    if (editor.exec() != QDialog::Accepted)
        return false;
    // Parameters go first: when the object refuses them, neither the flag nor the appearance is
    // handed over.
    if (!object->ApplyParams(editor.Param()))
        return false;
    if (design.flag && design.flag->set)
        design.flag->set(*object, editor.FlagChecked());
    if (CChartObjectView* view = request.view ? request.view : object->GetCurrentView())
        view->SetAppearance(editor.Appearance().data(), uint32_t(editor.Appearance().size()));
    return true;
}

} // namespace kh
