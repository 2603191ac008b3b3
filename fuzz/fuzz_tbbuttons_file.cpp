// "TB_BUTTONS.DAT" as the indicator toolbar reads it: a file is taken whole or not at all, every
// button it gives is an indicator button at a place the strip can hold, and the buttons written
// read back the same.

#include "fuzz/fuzz_support.h"
#include "shell/charts/toolbarbuttons.h"

using namespace kh;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto buttons = toolbarbuttons::Parse(bytes);
    if (!buttons)
        return 0;
    fuzz::Check(size == size_t(toolbarbuttons::kHeaderSize) + buttons->size() * toolbarbuttons::kRecordSize,
                "a file is read whole");
    for (const sToolbarButton& b : *buttons) {
        fuzz::Check(b.kind > 0, "only indicator buttons come from the file");
        fuzz::Check(b.y >= 0 && b.y <= toolbarbuttons::kMaxPosition, "a place the strip can hold");
        fuzz::Check(b.name.size() <= toolbarbuttons::kNameChars, "a name ends inside its field");
    }
    const auto again = toolbarbuttons::Parse(toolbarbuttons::Write(*buttons));
    fuzz::Check(again.has_value() && again->size() == buttons->size(), "what was written reads again");
    for (size_t i = 0; i < buttons->size(); ++i) {
        const sToolbarButton& a = (*buttons)[i];
        const sToolbarButton& b = (*again)[i];
        fuzz::Check(a.x == b.x && a.y == b.y && a.kind == b.kind && a.name.left(toolbarbuttons::kNameChars - 1) == b.name,
                    "the same buttons");
    }
    return 0;
}
