// The wave count's "Begin Superwave" dialog (692): the label style and the circle colour the
// first click of a new wave asks for. The tool has no property sheet.

#include <cstddef>

#include <QDialog>
#include <QGridLayout>
#include <QVBoxLayout>

#include "indicators/sheetkit/controls.h"
#include "resources/resource.h"
#include "tools/wave.h"
#include "ui/dialogkit.h"

namespace kh {

namespace {

constexpr uint32_t kBeginDialog = 692;

struct sBeginFields {
    int32_t style = kWaveDigits;
    COLORREF colour = 0;
};

CToolSuperWave::sBegin RunBeginDialog(COLORREF colour)
{
    sBeginFields fields{kWaveDigits, colour};
    QDialog dlg(ActiveWindow());
    Caption(&dlg, kBeginDialog);
    auto* layout = new QVBoxLayout(&dlg);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const sControl rows[] = {
        {.kind = eCtl::Radio, .id = 1662, .offset = offsetof(sBeginFields, style), .value = kWaveDigits},
        {.kind = eCtl::Radio, .id = 1664, .offset = offsetof(sBeginFields, style), .value = kWaveRoman},
        {.kind = eCtl::Radio, .id = 1667, .offset = offsetof(sBeginFields, style), .value = kWaveLower},
        {.kind = eCtl::Radio, .id = 1669, .offset = offsetof(sBeginFields, style), .value = kWaveUpper},
        {.kind = eCtl::Colour, .id = 1549, .offset = offsetof(sBeginFields, colour), .label = res::IDC_LABEL + 0},
    };
    sTableContext ctx;
    ctx.dialog = kBeginDialog;
    ctx.param = {reinterpret_cast<uint8_t*>(&fields), sizeof fields};
    CControlTable table(&dlg, grid, ctx, rows, [] {});
    OkCancel(&dlg, kBeginDialog, layout);
    // "Begin" and Cancel alike start the wave with what the dialog shows.
    dlg.exec();
    table.Store();
    return {fields.style >= 0 && fields.style <= int32_t(kWaveUpper) ? uint32_t(fields.style) : uint32_t(kWaveDigits),
            fields.colour & 0xFFFFFF};
}

// Installed when the sheets' library is linked: the tools library holds no widgets.
const bool kInstalled = [] {
    CToolSuperWave::SetBeginDialog(RunBeginDialog);
    return true;
}();

} // namespace

} // namespace kh
