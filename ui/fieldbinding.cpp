/*
 * Keeps a load and a store closure for each bound combo box; Load and Store run them in binding
 * order.
 */
#include "ui/fieldbinding.h"

#include <QComboBox>

#include <algorithm>

namespace kh {

void CFieldBinding::Bind(QComboBox* combo, int32_t& field)
{
    // With nothing chosen, index -1 is stored as 0.
    m_fields.push_back({[combo, &field] { combo->setCurrentIndex(std::clamp(int(field), 0, combo->count() - 1)); },
                        [combo, &field] { field = int32_t(std::max(combo->currentIndex(), 0)); }});
}

void CFieldBinding::Load() const
{
    for (const sField& f : m_fields)
        f.load();
}

void CFieldBinding::Store() const
{
    for (const sField& f : m_fields)
        f.store();
}

} // namespace kh
