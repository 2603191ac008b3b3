/*
 * Lays out child widgets as bands in rows, by hand instead of with a QLayout. The band list holds
 * the order, and each change to it ends in Relayout, which shows or hides the widgets, reports a
 * possibly new size hint to the parent layout and calls Place. Place splits the visible bands into
 * rows, has FitRow share out the bar's width and sets the geometries. Resizes and layout requests
 * from the contents lead to Place too, so positions are worked out afresh and not stored.
 */
#include "shell/frame/bandbar.h"

#include <algorithm>

#include <QEvent>

namespace kh {

namespace {

constexpr int kSpacing = 2;

} // namespace

CBandBar::CBandBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReBarWindow32"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CBandBar::AddBands(std::span<const NewBand> bands)
{
    for (const NewBand& b : bands) {
        // Moving to a new parent hides a widget; Relayout shows it again if its band is shown.
        b.content->setParent(this);
        m_bands.push_back({b.id, b.content, b.content->sizeHint().width(), b.newRow, b.fullWidth, b.shown});
    }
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
    // `to` counts in the list without the moved band: moving 0 to 2 in A B C gives B C A.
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

std::vector<int> CBandBar::FitRow(const std::vector<Fit>& bands, int room, int spacing)
{
    std::vector<int> widths;
    widths.reserve(bands.size());
    int total = bands.empty() ? 0 : spacing * int(bands.size() - 1);
    for (const Fit& b : bands) {
        widths.push_back(std::max(b.preferred, b.least));
        total += widths.back();
    }
    if (total <= room) {
        const auto full = std::count_if(bands.begin(), bands.end(), [](const Fit& b) { return b.fullWidth; });
        // With room 101, spacing 2 and two full-width bands of 40, 19 pixels are left: the first
        // gets 9, the last 10.
        int left = room - total;
        for (size_t i = 0, shared = 0; i < bands.size() && full > 0; ++i) {
            if (!bands[i].fullWidth)
                continue;
            // Even shares; the last full-width band takes the odd pixels.
            const int share = ++shared == size_t(full) ? left : (room - total) / int(full);
            widths[i] += share;
            left -= share;
        }
        return widths;
    }
    int over = total - room;
    // From the last band back. Widths 100 and 80, least widths 40 and 30, spacing 2 and room 120
    // are 62 over: the last gives 50, the first 12, leaving 88 + 2 + 30 = 120. With each band at
    // its least width the row may still be wider than the room.
    for (size_t i = bands.size(); i-- > 0 && over > 0;) {
        // A widget without a minimum size hint reports -1, which counts as 0 here so that no width
        // turns negative.
        const int give = std::min(over, widths[i] - std::max(0, bands[i].least));
        if (give > 0) {
            widths[i] -= give;
            over -= give;
        }
    }
    return widths;
}

std::vector<std::vector<size_t>> CBandBar::Rows() const
{
    std::vector<std::vector<size_t>> rows;
    for (size_t i = 0; i < m_bands.size(); ++i) {
        if (!m_bands[i].visible)
            continue;
        // A hidden band takes its row break with it: the band after it then joins the row before,
        // unless it has a break of its own.
        if (rows.empty() || m_bands[i].newRow)
            rows.emplace_back();
        rows.back().push_back(i);
    }
    return rows;
}

int CBandBar::PreferredWidth(const Band& b) const
{
    // A stored width below what the content asks for does not cut it.
    return std::max(b.width, b.widget->sizeHint().width());
}

int CBandBar::RowHeight(const std::vector<size_t>& row) const
{
    int h = 0;
    for (size_t i : row)
        h = std::max(h, m_bands[i].widget->sizeHint().height());
    return h;
}

QSize CBandBar::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (const std::vector<size_t>& row : Rows()) {
        int rowWidth = kSpacing * int(row.size() - 1);
        for (size_t i : row)
            rowWidth += PreferredWidth(m_bands[i]);
        w = std::max(w, rowWidth);
        h += RowHeight(row);
    }
    return {w, h};
}

QSize CBandBar::minimumSizeHint() const
{
    // As narrow as the window: bands that no longer fit are cut at the right edge.
    return {0, sizeHint().height()};
}

bool CBandBar::event(QEvent* e)
{
    // A band's content changed what it needs (menus refilled, buttons added or hidden).
    if (e->type() == QEvent::LayoutRequest) {
        // The new hint may leave the bar's own size as it is, and then no resize event comes to
        // place the bands; hence the direct call.
        updateGeometry();
        Place();
    } else if (e->type() == QEvent::LayoutDirectionChange) {
        Place();
    }
    return QWidget::event(e);
}

void CBandBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Place();
}

void CBandBar::Relayout()
{
    for (const Band& b : m_bands)
        b.widget->setVisible(b.visible);
    updateGeometry();
    Place();
}

void CBandBar::Place()
{
    int y = 0;
    for (const std::vector<size_t>& row : Rows()) {
        std::vector<Fit> fits;
        fits.reserve(row.size());
        for (size_t i : row) {
            const Band& b = m_bands[i];
            fits.push_back({PreferredWidth(b), b.widget->minimumSizeHint().width(), b.fullWidth});
        }
        const std::vector<int> widths = FitRow(fits, width(), kSpacing);
        const int rowHeight = RowHeight(row);
        int x = 0;
        for (size_t k = 0; k < row.size(); ++k) {
            QWidget* w = m_bands[row[k]].widget;
            const int h = std::min(rowHeight, w->sizeHint().height());
            // Right to left, rows start at the right edge, as a layout would place them.
            const int left = isRightToLeft() ? width() - x - widths[k] : x;
            // A lower band is centred in its row: 24 pixels in a row of 30 start 3 down.
            w->setGeometry(left, y + (rowHeight - h) / 2, widths[k], h);
            x += widths[k] + kSpacing;
        }
        y += rowHeight;
    }
}

} // namespace kh
