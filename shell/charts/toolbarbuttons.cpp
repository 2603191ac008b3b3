/*
 * Converts the toolbar's indicator buttons to and from fixed-size binary records. Parse returns
 * all buttons or none, and Write lays the fields out in the order Parse reads them.
 */
#include "shell/charts/toolbarbuttons.h"

#include "platform/codepage.h"
#include "platform/record.h"

namespace kh::toolbarbuttons {

std::optional<std::vector<sToolbarButton>> Parse(const QByteArray& bytes)
{
    RecordReader r(bytes);
    r.U32();  // the version is not looked at
    const uint32_t count = r.U32();
    // Multiplied in 64 bits, so a huge count cannot wrap round to a matching size. Two buttons
    // need exactly 536 bytes here, which also bounds the reserve below.
    if (!r.Ok() || uint64_t(count) * kRecordSize != r.Remaining())
        return std::nullopt;
    std::vector<sToolbarButton> buttons;
    buttons.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        sToolbarButton b;
        b.x = r.I32();
        b.y = r.I32();
        b.kind = r.I32();
        b.name = cp::Utf16Units(r.WideField(kNameChars));
        // A kind of 0 or below would act as one of the fixed buttons.
        if (!r.Ok() || b.kind <= 0 || b.x < 0 || b.x > kMaxPosition || b.y < 0 || b.y > kMaxPosition)
            return std::nullopt;
        buttons.push_back(std::move(b));
    }
    return buttons;
}

QByteArray Write(const std::vector<sToolbarButton>& buttons)
{
    RecordWriter w;
    w.U32(1).U32(uint32_t(buttons.size()));
    for (const sToolbarButton& b : buttons)
        w.I32(b.x).I32(b.y).I32(b.kind).WideField(b.name.toStdU16String(), kNameChars);
    return w.ToByteArray();
}

} // namespace kh::toolbarbuttons
