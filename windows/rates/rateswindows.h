#pragma once
// The rates windows of the active page: made by the "Rates" command and by the page's rates
// section, written back into it, and the chart links, drops and symbol replacements the page and
// the charts route to them.

#include <cstdint>
#include <vector>

#include <QPointer>
#include <QString>

#include "chart/model/gdi.h"
#include "windows/rates/ratesframe.h"
#include "windows/rates/ratesview.h"

class QIODevice;
class QMdiArea;

namespace kh {

class CRatesWindows {
public:
    CRatesWindows(IRatesHost& host, QMdiArea* mdi);
    ~CRatesWindows();

    // Command 32773: a new window with the default rows ("Defaults/Rates.dft" or two symbols);
    // null, and the user told, when the page holds as many as it opens (RoomForPageWindow).
    CRatesFrame* Open();
    // A window made and shown, empty but for its first group: placed as a command opens one
    // (OpenPageWindow), or where a page's record will put it.
    CRatesFrame* NewFrame(bool byCommand = false);
    // The page section: a count, then each window's record. False with `error` set when the
    // section is cut short (the page fails); a record holding values that cannot be used opens
    // with them mended, said in the page's notes when a page is being read (else told once).
    bool ReadSection(QIODevice& file, uint32_t version, QString& error);
    bool WriteSection(QIODevice& file) const;
    void CloseAll();
    std::vector<CRatesFrame*> Frames() const;

    // --- What charts ask
    bool HitTest(const QPoint& global) const;
    // A chart is linked to one window at most. The first window that accepts the point takes
    // the chart from the window it was linked to; its view, or null (the link stays as it was).
    CRatesView* LinkChartAt(CChartView* chart, const QPoint& global);
    // The same for the window at that place in the page's order (a page's link index); null
    // when there is none.
    CRatesView* LinkChartAtIndex(int index, CChartView* chart);
    // The page's order of the window that links the chart, -1 when none does.
    int IndexLinking(const CChartView* chart) const;
    bool IsLinked(const CChartView* chart) const;
    void Unlink(CChartView* chart);
    bool LinkedColour(const CChartView* chart, COLORREF& colour) const;
    // --- What the page asks
    // The window shown at a screen point (not one behind it); null when none.
    CRatesFrame* FrameAt(const QPoint& global) const;
    // A symbol dropped at a screen point: the window shown there adds a row, or replaces the row
    // under the point.
    void DropSymbol(const QPoint& global, const QString& name);
    void ReplaceSymbol(const QString& oldName, const QString& newName);

private:
    void Tell(const QString& text);
    void TellDefaults(CRatesView::eDefaults read, const QString& why);

    IRatesHost& m_host;
    QMdiArea* m_mdi;
    std::vector<QPointer<CRatesFrame>> m_frames;
    bool m_toldMendedDefaults = false;
};

} // namespace kh
