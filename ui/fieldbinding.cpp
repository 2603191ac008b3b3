#include "ui/fieldbinding.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

namespace kh {

void CFieldBinding::Bind(QCheckBox* box, bool& field)
{
    m_fields.push_back({[box, &field] { box->setChecked(field); }, [box, &field] { field = box->isChecked(); }});
}

void CFieldBinding::Bind(QCheckBox* box, int32_t& field)
{
    m_fields.push_back({[box, &field] { box->setChecked(field != 0); }, [box, &field] { field = box->isChecked() ? 1 : 0; }});
}

void CFieldBinding::Bind(QCheckBox* box, uint32_t& field)
{
    m_fields.push_back({[box, &field] { box->setChecked(field != 0); }, [box, &field] { field = box->isChecked() ? 1 : 0; }});
}

void CFieldBinding::Bind(QComboBox* combo, int32_t& field)
{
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
