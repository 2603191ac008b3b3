/*
 * Keeps the open rates frames as guarded pointers and passes page, chart and drop requests on to
 * their views. Frames enter the list in NewFrame, for the command as for a stored record, and
 * leave it through the callback given to them or in CloseAll. The lookups work on Frames(), a
 * fresh list of the live frames in creation order; the written section and the link indexes share
 * that order. ReadSection appends to what is already open, so stored indexes match only when
 * CloseAll ran first.
 */
#include "windows/rates/rateswindows.h"
#include "chart/model/paramfix.h"
#include "windows/kit/pagewindows.h"

#include <algorithm>

#include <QApplication>
#include <QIODevice>
#include <QMdiArea>

#include "platform/msgbox.h"
#include "windows/windowkinds.h"

namespace kh {

namespace {

// The least a window record takes in a page: the placement and the fields every version has.
constexpr qint64 kLeastRecord = 44 + 8 + 22 * 8 + 92 + 28 + 22 * 4 + 4;

} // namespace

CRatesWindows::CRatesWindows(IRatesHost& host, QMdiArea* mdi) : m_host(host), m_mdi(mdi) {}

// The frames' callbacks hold this object's pointer, so the frames are destroyed before it goes.
CRatesWindows::~CRatesWindows() { CloseAll(); }

CRatesFrame* CRatesWindows::NewFrame(bool byCommand)
{
    // Besides the frame's own entry, this drops entries whose frame is already destroyed.
    auto* frame = new CRatesFrame(m_host, [this](CRatesFrame* f) {
        std::erase_if(m_frames, [f](const QPointer<CRatesFrame>& p) { return !p || p.data() == f; });
    });
    m_frames.emplace_back(frame);
    const QSize size(640, 300);
    if (byCommand && m_mdi) {
        OpenPageWindow(m_mdi, frame, size);
        return frame;
    }
    // Read from a page: its record places it.
    if (m_mdi)
        m_mdi->addSubWindow(frame);
    frame->resize(size);
    frame->show();
    return frame;
}

CRatesFrame* CRatesWindows::Open()
{
    // Tested before a frame is made, and on live frames only: entries left null by destroyed
    // frames take no room.
    if (!RoomForPageWindow(m_mdi, Frames().size(), QStringLiteral("rates")))
        return nullptr;
    CRatesFrame* frame = NewFrame(true);
    QString why;
    TellDefaults(frame->View().InitDefaultRows(&why), why);
    return frame;
}

bool CRatesWindows::ReadSection(QIODevice& file, uint32_t version, QString& error)
{
    uint32_t count = 0;
    if (file.read(reinterpret_cast<char*>(&count), 4) != 4) {
        error = QStringLiteral("the file ends in the rates windows");
        return false;
    }
    // A sequential device has no size or position to subtract, so what it can deliver now stands
    // in for the rest.
    const qint64 left = file.isSequential() ? file.bytesAvailable() : file.size() - file.pos();
    // Refuses an impossible count before any window is made. The least record is 440 bytes, so
    // with 1000 bytes left at most 2 records fit and a count of 3 fails.
    if (qint64(count) > left / kLeastRecord) {
        error = QStringLiteral("the rates window count is damaged");
        return false;
    }
    if (count > kMostPageWindows) {
        error = QStringLiteral("the page holds %1 rates windows; a page opens at most %2").arg(count).arg(kMostPageWindows);
        return false;
    }
    QStringList damaged;
    for (uint32_t i = 0; i < count; ++i) {
        CRatesFrame* frame = NewFrame(false);
        // As the page makes every rates window: the default rows first, then the record.
        QString defaults;
        const CRatesView::eDefaults read = frame->View().InitDefaultRows(&defaults);
        TellDefaults(read, defaults);
        QString why;
        // Each record starts where the one before ended, so the order of reads matters. After a
        // short record the position of the next one is unknown and the loop cannot go on; the
        // windows made so far, this one included, stay in the list until CloseAll.
        switch (frame->ReadState(file, version, &why)) {
        case eRecordRead::Ok: break;
        case eRecordRead::Mended:
            // Said with the rest of the page's changes when a page is being read.
            if (CLoadNotesScope::Active())
                CLoadNotesScope::Add(QStringLiteral("Rates Window %1").arg(i + 1), why);
            else
                damaged << QStringLiteral("window %1: %2").arg(i + 1).arg(why);
            break;
        case eRecordRead::Short: error = QStringLiteral("the rates window %1 is damaged: %2").arg(i + 1).arg(why); return false;
        }
    }
    // One message names all the changed windows, instead of one message for each.
    if (!damaged.isEmpty())
        Tell(QStringLiteral("Values of a rates window could not be used and were changed (%1).").arg(damaged.join(u"; ")));
    return true;
}

bool CRatesWindows::WriteSection(QIODevice& file) const
{
    // The count and the records come from one list, so the number written matches the records that
    // follow. The first failed write stops the rest, and a false result means the section is
    // incomplete.
    const std::vector<CRatesFrame*> frames = Frames();
    const uint32_t count = uint32_t(frames.size());
    if (file.write(reinterpret_cast<const char*>(&count), 4) != 4)
        return false;
    return std::all_of(frames.begin(), frames.end(), [&file](CRatesFrame* f) { return f->WriteState(file); });
}

void CRatesWindows::CloseAll()
{
    // Emptied first: a callback that runs while a frame closes then erases from an empty list and
    // not from the one being walked.
    const std::vector<QPointer<CRatesFrame>> frames = std::exchange(m_frames, {});
    for (const QPointer<CRatesFrame>& f : frames)
        if (f) {
            // Should this already destroy the frame, its guard turns null and the delete below
            // does nothing.
            f->CloseWithPage();
            // Gone now, not at the next turn of the loop: the page reads the next windows at once.
            delete f.data();
        }
}

std::vector<CRatesFrame*> CRatesWindows::Frames() const
{
    // Null entries are skipped, so an index here can differ from the one in m_frames: with null,
    // A, B stored, A is 0 and B is 1. The plain pointers are for use at once, not for keeping.
    std::vector<CRatesFrame*> out;
    for (const QPointer<CRatesFrame>& f : m_frames)
        if (f)
            out.push_back(f.data());
    return out;
}

bool CRatesWindows::HitTest(const QPoint& global) const
{
    const std::vector<CRatesFrame*> frames = Frames();
    return std::any_of(frames.begin(), frames.end(), [&](CRatesFrame* f) { return f->HitTestScreenPoint(global); });
}

CRatesView* CRatesWindows::LinkChartAt(CChartView* chart, const QPoint& global)
{
    const std::vector<CRatesFrame*> frames = Frames();
    const auto hit = std::find_if(frames.begin(), frames.end(), [&](CRatesFrame* f) { return f->HitTestScreenPoint(global); });
    return hit == frames.end() ? nullptr : LinkChartAtIndex(int(hit - frames.begin()), chart);
}

CRatesView* CRatesWindows::LinkChartAtIndex(int index, CChartView* chart)
{
    const std::vector<CRatesFrame*> frames = Frames();
    // Also ends the case of IndexLinking's -1 for an unlinked chart, so a stored index needs no
    // test by the caller.
    if (index < 0 || index >= int(frames.size()))
        return nullptr;
    CRatesView& view = frames[size_t(index)]->View();
    // Linked to two windows, the chart would follow both and a page could keep only one.
    for (CRatesFrame* f : frames)
        if (&f->View() != &view && f->View().IsLinked(chart))
            f->View().UnlinkChart(chart);
    view.LinkChart(chart);
    return &view;
}

int CRatesWindows::IndexLinking(const CChartView* chart) const
{
    // The index counts live frames as WriteSection writes them: 2 means the third record of the
    // section.
    const std::vector<CRatesFrame*> frames = Frames();
    const auto at = std::find_if(frames.begin(), frames.end(), [chart](CRatesFrame* f) { return f->View().IsLinked(chart); });
    return at == frames.end() ? -1 : int(at - frames.begin());
}

bool CRatesWindows::IsLinked(const CChartView* chart) const
{
    const std::vector<CRatesFrame*> frames = Frames();
    return std::any_of(frames.begin(), frames.end(), [chart](CRatesFrame* f) { return f->View().IsLinked(chart); });
}

void CRatesWindows::Unlink(CChartView* chart)
{
    // Does not stop at the first match: views can also be linked directly, past the one-window
    // rule of LinkChartAtIndex.
    for (CRatesFrame* f : Frames())
        if (f->View().IsLinked(chart))
            f->View().UnlinkChart(chart);
}

bool CRatesWindows::LinkedColour(const CChartView* chart, COLORREF& colour) const
{
    for (CRatesFrame* f : Frames())
        if (f->View().IsLinked(chart)) {
            // Set only on success; without a link the caller's colour stays as it was.
            colour = f->View().LinkedColour();
            return true;
        }
    return false;
}

CRatesFrame* CRatesWindows::FrameAt(const QPoint& global) const
{
    const QWidget* under = QApplication::widgetAt(global);
    if (!under)
        return nullptr;
    // The widget found is often a child of the view, such as its list, and isAncestorOf is false
    // for the view itself, hence both tests. A point on the frame outside its view finds nothing.
    for (CRatesFrame* f : Frames())
        if (&f->View() == under || f->View().isAncestorOf(under))
            return f;
    return nullptr;
}

void CRatesWindows::DropSymbol(const QPoint& global, const QString& name)
{
    // Only the window the user sees there: a window behind another one takes nothing.
    if (CRatesFrame* f = FrameAt(global))
        f->DropSymbol(global, name);
}

void CRatesWindows::ReplaceSymbol(const QString& oldName, const QString& newName)
{
    for (CRatesFrame* f : Frames())
        f->View().ReplaceSymbol(oldName, newName);
}

void CRatesWindows::TellDefaults(CRatesView::eDefaults read, const QString& why)
{
    // Read and Missing say nothing: a missing file is normal and gives the two default rows.
    if (read == CRatesView::eDefaults::Damaged) {
        Tell(QStringLiteral("The default rates window \"Defaults/Rates.dft\" is damaged: %1.").arg(why));
    } else if (read == CRatesView::eDefaults::Mended && !m_toldMendedDefaults) {
        // The file stays as it is until "Save as Default": said once a run.
        m_toldMendedDefaults = true;
        Tell(QStringLiteral("The default rates window \"Defaults/Rates.dft\" holds values that cannot be used; new "
                            "windows open with them changed (%1).")
                 .arg(why));
    }
}

void CRatesWindows::Tell(const QString& text)
{
    // Never inside the page's reading: the box runs the event loop.
    PostMessageBox(m_mdi, m_host.MessageBoxOwner(), text, text, QStringLiteral("Quotes"), MB_OK | MB_ICONWARNING);
}

} // namespace kh
