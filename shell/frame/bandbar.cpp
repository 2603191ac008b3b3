#include "shell/frame/bandbar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kh {

CBandBar::CBandBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReBarWindow32"));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
}

void CBandBar::AddBand(uint32_t id, QWidget* content, bool newRow, bool fullWidth)
{
    content->setParent(this);
    m_bands.push_back({id, content, content->sizeHint().width(), newRow, fullWidth, true});
    Relayout();
}

int CBandBar::IdToIndex(uint32_t id) const
{
    for (size_t i = 0; i < m_bands.size(); ++i)
        if (m_bands[i].id == id)
            return int(i);
    return -1;
}

void CBandBar::ShowBand(int index, bool show)
{
    if (index < 0 || index >= Count())
        return;
    m_bands[size_t(index)].visible = show;
    Relayout();
}

bool CBandBar::IsBandShown(uint32_t id) const
{
    const int i = IdToIndex(id);
    return i >= 0 && m_bands[size_t(i)].visible;
}

void CBandBar::MoveBand(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    Band b = m_bands[size_t(from)];
    m_bands.erase(m_bands.begin() + from);
    m_bands.insert(m_bands.begin() + to, b);
    Relayout();
}

void CBandBar::SetBandInfo(int index, int width, bool newRow)
{
    if (index < 0 || index >= Count())
        return;
    m_bands[size_t(index)].width = width;
    m_bands[size_t(index)].newRow = newRow;
    Relayout();
}

void CBandBar::Relayout()
{
    // Rows are rebuilt; the band widgets stay.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0))
                delete inner;
        }
        delete item;
    }
    QHBoxLayout* row = nullptr;
    bool rowStretches = false;
    auto endRow = [&] {
        if (row && !rowStretches)
            row->addStretch(1);
    };
    for (const Band& b : m_bands) {
        b.widget->setVisible(b.visible);
        if (!b.visible)
            continue;
        if (!row || b.newRow) {
            endRow();
            row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(2);
            m_rows->addLayout(row);
            rowStretches = false;
        }
        b.widget->setMinimumWidth(std::max(0, b.width));
        row->addWidget(b.widget, b.fullWidth ? 1 : 0);
        rowStretches = rowStretches || b.fullWidth;
    }
    endRow();
    updateGeometry();
}

} // namespace kh
