#pragma once
// A rates window: the MDI child that holds a rates view, with its page record (the window's
// placement, then the view record) and its close rule (linked charts are let go first).

#include <functional>

#include <QMdiSubWindow>

#include "chart/view/chartframe.h"
#include "windows/rates/ratesview.h"

class QIODevice;

namespace kh {

class CRatesFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // `onClose` takes the window out of its page's list.
    CRatesFrame(IRatesHost& host, std::function<void(CRatesFrame*)> onClose, QWidget* parent = nullptr);
    ~CRatesFrame() override;

    CRatesView& View() { return *m_view; }

    // The page record of a page of `version`. On Damaged the record has been read past and the
    // window is left empty; on Short the file ends inside it.
    eRecordRead ReadState(QIODevice& file, uint32_t version, QString* why = nullptr);
    bool WriteState(QIODevice& file) const;

    bool HitTestScreenPoint(const QPoint& global) const { return m_view->HitTestScreenPoint(global); }
    void DropSymbol(const QPoint& global, const QString& name) { m_view->DropSymbolAt(global, name); }
    // The page closes: no list to leave.
    void CloseWithPage();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    CRatesView* m_view;
    std::function<void(CRatesFrame*)> m_onClose;
    // The placement read and the geometry it gave: written back as read while the window stays.
    sWindowPlacement m_placement;
    bool m_placed = false;
    QRect m_placedGeometry;
    Qt::WindowStates m_placedState;
};

} // namespace kh
