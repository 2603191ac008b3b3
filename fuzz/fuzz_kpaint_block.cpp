// The KPaint condition block (7,324 bytes, as fibers store it in pages, templates and their class
// records) opened in the "KPaint Condition" sheet over the main window, both pages built and
// applied. Input: the block, then the fiber's line (16 bytes) and the object count, each left at
// its default when short.
// Whatever the block holds, the sheet reads only inside its tables and hands back a block whose
// name ends inside its field.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <QTabWidget>

#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_support.h"
#include "shell/kpaint/kpaintsheet.h"
#include "shell/mainframe.h"

using namespace kh;

namespace {

struct Host : IKPaintSheetHost {
    void ReleaseSourceRefs() override {}
    bool SetConditionBlock(const sKPaintConditions& block) override
    {
        fuzz::Check(block.name[sKPaintConditions::kNameChars - 1] == 0, "the name ends inside its field");
        ++applied;
        return true;
    }
    void SetLineAppearance(const sKPaintLine&) override {}
    void RecalcAllCharts() override {}
    void RefreshSymbolCharts() override {}
    QString OperandText(const sKPaintOperand& o) const override
    {
        return o.object <= 0 ? QString() : QStringLiteral("Obj%1 [Line%2]").arg(o.object).arg(o.line);
    }
    bool HasChartView() const override { return true; }
    bool PickIndicator(sKPaintOperand&, bool&, int, QWidget*) override { return false; }
    bool ChooseColour(uint32_t&, QWidget*) override { return false; }
    void ShowHelp(uint32_t) override {}
    int applied = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto block = std::make_unique<sKPaintConditions>();
    const size_t blockBytes = std::min(size, sizeof *block);
    std::memcpy(static_cast<void*>(block.get()), data, blockBytes);
    sKPaintLine line;
    size_t at = blockBytes;
    if (size - at >= sizeof line) {
        std::memcpy(&line, data + at, sizeof line);
        at += sizeof line;
    }
    const int objectCount = at < size ? int(int8_t(data[at])) : 5;
    Host host;
    CKPaintProp sheet(host, *block, line, objectCount, &fuzz::Frame());
    for (int page = sheet.Tabs()->count() - 1; page >= 0; --page)
        sheet.Tabs()->setCurrentIndex(page);
    if (sheet.ApplyPages())
        fuzz::Check(sheet.Applied().name[sKPaintConditions::kNameChars - 1] == 0, "the applied name ends inside its field");
    return 0;
}
