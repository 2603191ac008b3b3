#include "ui/linestyle.h"

#include "resources/resources.h"
#include "ui/dialogkit.h"

#include <algorithm>

namespace kh {

CLineStyleCombo::CLineStyleCombo(int id, bool withInvisible, QWidget* parent) : QComboBox(parent)
{
    Name(this, id);
    // Strings 199-203 name the pen styles 0-4 and 205 the null pen.
    for (uint32_t text = 199; text <= 203; ++text)
        addItem(res::String(text));
    if (withInvisible)
        addItem(res::String(205));
}

void CLineStyleCombo::SetStyle(int32_t style) { setCurrentIndex(std::clamp(int(style), 0, count() - 1)); }

} // namespace kh
