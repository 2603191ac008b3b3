/*
 * Wraps a rates view in an MDI child window and saves or restores it as a placement followed by
 * the view's record. A restore remembers the placement it read and the geometry that resulted, so
 * an untouched window is saved with the same placement. Closing unlinks the charts, then tells the
 * page once.
 */
#include "windows/rates/ratesframe.h"

#include <QCloseEvent>
#include <QIODevice>

#include "resources/resources.h"

namespace kh {

CRatesFrame::CRatesFrame(IRatesHost& host, std::function<void(CRatesFrame*)> onClose, QWidget* parent)
    : QMdiSubWindow(parent), m_view(new CRatesView(host, this)), m_onClose(std::move(onClose))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_view);
    setWindowTitle(res::Localised(140, QStringLiteral("Quotes")));
    connect(m_view, &CRatesView::captionChanged, this, [this](bool shown) { ApplyCaption(*this, shown); });
}

CRatesFrame::~CRatesFrame() = default;

eRecordRead CRatesFrame::ReadState(QIODevice& file, uint32_t version, QString* why)
{
    sWindowPlacement placement;
    if (!ReadPlacement(file, placement)) {
        if (why)
            *why = QStringLiteral("the record ends in its placement");
        return eRecordRead::Short;
    }
    sRatesRecord record;
    const eRecordRead read = ReadRatesRecord(file, version, record, why);
    if (read == eRecordRead::Short)
        return read;
    m_view->ApplyRecord(record);
    ApplyPlacement(*this, placement);
    m_placement = placement;
    m_placed = true;
    // Taken after ApplyPlacement, since WriteState compares against the geometry the window really
    // got.
    m_placedGeometry = geometry();
    m_placedState = windowState();
    return read;
}

bool CRatesFrame::WriteState(QIODevice& file) const
{
    const bool unmoved = m_placed && geometry() == m_placedGeometry && windowState() == m_placedState;
    const sWindowPlacement placement = unmoved ? m_placement : PlacementOf(*this, isMaximized(), isMinimized());
    return WritePlacement(file, placement) && WriteRatesRecord(file, m_view->MakeRecord());
}

void CRatesFrame::CloseWithPage()
{
    // Cleared first, so closeEvent does not call back into a page that is itself closing.
    m_onClose = nullptr;
    close();
}

void CRatesFrame::closeEvent(QCloseEvent* e)
{
    // Linked charts keep their symbols; the last linked goes first.
    std::vector<CChartView*> linked = m_view->LinkedCharts();
    for (auto it = linked.rbegin(); it != linked.rend(); ++it)
        m_view->UnlinkChart(*it);
    // Emptied before the call, so a second close event can't report the window twice.
    if (m_onClose)
        std::exchange(m_onClose, nullptr)(this);
    e->accept();
}

} // namespace kh
