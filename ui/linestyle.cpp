#include "ui/linestyle.h"

#include "ui/dialogkit.h"

#include <algorithm>

namespace kh {

CLineStyleCombo::CLineStyleCombo(int id, bool withInvisible, QWidget* parent) : QComboBox(parent)
{
    Name(this, id);
    for (const char* s : {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"})
        addItem(QString::fromLatin1(s));
    if (withInvisible)
        addItem(QStringLiteral("Invisible"));
}

void CLineStyleCombo::SetStyle(int32_t style) { setCurrentIndex(std::clamp(int(style), 0, count() - 1)); }

} // namespace kh
