#include "shell/chartwindows.h"

#include <algorithm>
#include "windows/kit/pagewindows.h"
#include "windows/rates/rateswindows.h"

#include <QApplication>
#include <QBuffer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include "chart/model/chartobject.h"
#include "chart/model/objectview.h"
#include "core/history/history.h"
#include "core/history/historybank.h"
#include "shell/frame/frameui.h"
#include "shell/frame/mdiclient.h"
#include "shell/frameservices.h"

#include <QMainWindow>
#include "shell/settings/settings.h"
#include "core/login/login.h"

namespace kh {

namespace {
// The newest chart record the view writes.
constexpr int kChartRecordVersion = 92;
} // namespace

CChartWindows::CChartWindows(IChartShell& frame)
    : m_frame(frame), m_dialogs(frame),
      m_pacer([](QWidget& view) { static_cast<CChartView&>(view).RepaintForPrice(); },
              [] { return CFramePacer::FrameMsOf(QGuiApplication::primaryScreen()); })
{
}

CChartWindows::~CChartWindows() { CloseAll(); }

void CChartWindows::ShowHelpContext(int command, int context) { m_frame.Ui().ShowHelpContext(uint32_t(command), uint32_t(context)); }

CChartView* CChartWindows::OpenChart(const QString& symbol, int period, bool floating)
{
    CChartView* view = nullptr;
    if (floating) {
        CChartFrameFloat* f = NewFloatingChart(NewFloatingRect(QSize(900, 600)));
        view = &f->View();
    } else {
        // Opened while the active window is maximised, it is maximised too, as in every MDI
        // program; otherwise it takes the next place of the cascade.
        const QMdiSubWindow* active = m_frame.MdiClient() ? m_frame.MdiClient()->activeSubWindow() : nullptr;
        const bool maximised = active && active->isMaximized();
        CChartFrame* f = NewChartFrame(NewChartRect());
        if (!f)
            return nullptr;
        if (maximised)
            f->showMaximized();
        view = &f->View();
    }
    view->CreateMainSeries(symbol, period, 0);
    // The frame became the active child before it had its series: the layers show it now.
    if (!floating && m_frame.MdiClient() && m_frame.MdiClient()->activeSubWindow() == view->parentWidget())
        SetLayersView(view);
    return view;
}

CChartFrame* CChartWindows::NewChartFrame(const QRect& rect)
{
    QMdiArea* mdi = m_frame.MdiClient();
    if (!mdi)
        return nullptr;
    // Made inside the area: a frame made without a parent is a window of its own, which joining
    // the area turns into a subwindow by reparenting it three times over, its children told each
    // time.
    auto* f = new CChartFrame(*this, *this, mdi->viewport());
    mdi->addSubWindow(f);
    m_frames.emplace_back(f);
    if (rect.isValid())
        f->setGeometry(rect);
    // The layout request the subwindow posted to itself when it was made is handled now, hidden
    // and untitled, where it costs little. Left queued it runs after the first show and lays out
    // the title bar again for each of its resize edges, shaping the title every time: about half
    // of the title shaping a page's first frame does.
    QCoreApplication::sendPostedEvents(f, QEvent::LayoutRequest);
    f->show();
    return f;
}

namespace {

// One step of the cascade: a title bar and the frame below it.
int CascadeStep(const QMdiArea& mdi)
{
    return std::max(8, mdi.style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                           mdi.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
}

} // namespace

QRect CChartWindows::NewChartRect(const QSize& size) const
{
    const QMdiArea* mdi = m_frame.MdiClient();
    if (!mdi)
        return QRect(QPoint(0, 0), size.isValid() ? size : QSize(900, 600));
    const QSize area = mdi->viewport()->size();
    const int step = CascadeStep(*mdi);
    // Room for the steps of a third of the area's height, as MDI programs leave it.
    const int steps = std::max(1, area.height() / (3 * step));
    const int n = int(mdi->subWindowList().size()) % (steps + 1);
    const QSize room(std::max(area.width() - steps * step, 300), std::max(area.height() - steps * step, 200));
    QRect r(QPoint(n * step, n * step), size.isValid() ? size.boundedTo(area) : room);
    // A window larger than what is left below its step starts higher.
    r.moveTo(std::clamp(r.left(), 0, std::max(0, area.width() - r.width())),
             std::clamp(r.top(), 0, std::max(0, area.height() - r.height())));
    return r;
}

QRect CChartWindows::NewFloatingRect(const QSize& size) const
{
    const QMdiArea* mdi = m_frame.MdiClient();
    if (!mdi || !mdi->isVisible())
        return QRect(QPoint(40, 60), size);
    const QRect area(mdi->viewport()->mapToGlobal(QPoint(0, 0)), mdi->viewport()->size());
    const int step = CascadeStep(*mdi);
    // Its title bar a step below the area's top, one step further for each floating chart open.
    const int n = 1 + int(FloatingFrames().size()) % 8;
    QRect r(area.topLeft() + QPoint(n * step, n * step), size.boundedTo(area.size() - QSize(step, step)));
    r.moveTo(std::min(r.left(), std::max(area.left() + step, area.right() + 1 - r.width())),
             std::min(r.top(), std::max(area.top() + step, area.bottom() + 1 - r.height())));
    return r;
}

CChartFrameFloat* CChartWindows::NewFloatingChart(const QRect& rect)
{
    auto* f = new CChartFrameFloat(*this, *this, &m_frame.Window());
    f->setGeometry(rect.isValid() ? rect : QRect(10, 10, 390, 290));
    m_frames.emplace_back(f);
    f->show();
    return f;
}

void CChartWindows::CloseAll()
{
    const std::vector<QPointer<QWidget>> frames = m_frames;
    for (const QPointer<QWidget>& f : frames) {
        if (!f)
            continue;
        if (auto* mdi = qobject_cast<CChartFrame*>(f.data()))
            mdi->SetClosingWithWorkspace(true);
        else if (auto* fl = qobject_cast<CChartFrameFloat*>(f.data()))
            fl->SetClosingWithWorkspace(true);
        f->close();
        delete f.data();
    }
    m_frames.clear();
}

std::vector<CChartView*> CChartWindows::Views() const
{
    std::vector<CChartView*> out;
    for (CChartFrame* f : DockedFrames())
        out.push_back(&f->View());
    for (CChartFrameFloat* f : FloatingFrames())
        out.push_back(&f->View());
    return out;
}

std::vector<CChartFrame*> CChartWindows::DockedFrames() const
{
    std::vector<CChartFrame*> out;
    for (const QPointer<QWidget>& f : m_frames)
        if (auto* mdi = qobject_cast<CChartFrame*>(f.data()))
            out.push_back(mdi);
    return out;
}

std::vector<CChartFrame*> CChartWindows::DockedFramesBackToFront() const
{
    std::vector<CChartFrame*> out = DockedFrames();
    const QMdiArea* mdi = m_frame.MdiClient();
    if (!mdi)
        return out;
    const QList<QMdiSubWindow*> stacking = mdi->subWindowList(QMdiArea::StackingOrder);
    std::stable_sort(out.begin(), out.end(), [&stacking](const CChartFrame* a, const CChartFrame* b) {
        return stacking.indexOf(a) < stacking.indexOf(b);
    });
    return out;
}

std::vector<CChartFrameFloat*> CChartWindows::FloatingFrames() const
{
    std::vector<CChartFrameFloat*> out;
    for (const QPointer<QWidget>& f : m_frames)
        if (auto* fl = qobject_cast<CChartFrameFloat*>(f.data()))
            out.push_back(fl);
    return out;
}

IChartHost& CChartWindows::ChartHost() { return m_frame.ChartHost(); }
IChartObjectFactory& CChartWindows::Factory() { return m_frame.Factory(); }
IChartRegistry& CChartWindows::Registry() { return m_frame.Registries(); }

kh::RecursiveMutex* CChartWindows::HistoryLock()
{
    CHistoryBank* bank = m_frame.Histories();
    return bank ? &bank->HistoryLock() : nullptr;
}

CHistory* CChartWindows::FindHistory(const QString& symbol, int period, int source)
{
    return m_frame.Registries().FindHistory(symbol, period, source);
}

uint32_t CChartWindows::OwnLockLevel() const { return m_frame.Core() ? m_frame.Levels().ownLevel : 0; }
uint32_t CChartWindows::UsableLockLevel() const { return m_frame.Core() ? m_frame.Levels().usableLevel : 0; }

bool CChartWindows::MagnetOn() const { return m_frame.Settings().Magnet != 0; }

void CChartWindows::SyncCursor(FILETIME barTime, const CChartView* sender)
{
    for (CChartView* v : Views())
        if (v != sender)
            v->ShowSyncedCursor(barTime);
}

QString CChartWindows::DataFolder() const { return m_frame.DataFolder(); }

CChartView* CChartWindows::OpenFloatingChart(const QString& symbol, int period, int)
{
    // The copy's own series is replaced by the template's, continuous mode and all.
    return OpenChart(symbol, period, true);
}

bool CChartWindows::CopyChartToNewFrame(CChartView& chart, bool floating)
{
    // The copy goes through the chart record, as a page file would carry it.
    QBuffer record;
    record.open(QIODevice::ReadWrite);
    if (!chart.Record().Save(record))
        return false;
    CChartView* copy = nullptr;
    QWidget* frame = nullptr;
    if (floating) {
        auto* f = new CChartFrameFloat(*this, *this, &m_frame.Window());
        f->setGeometry(NewFloatingRect(chart.size()));
        frame = f;
        copy = &f->View();
    } else if (QMdiArea* mdi = m_frame.MdiClient()) {
        auto* f = new CChartFrame(*this, *this);
        const QRect place = NewChartRect(chart.size());
        mdi->addSubWindow(f);
        f->setGeometry(place);
        frame = f;
        copy = &f->View();
    } else {
        return false;
    }
    copy->SetFloating(floating);
    record.seek(0);
    if (!copy->Record().Load(record, kChartRecordVersion)) {
        delete frame;
        return false;
    }
    m_frames.emplace_back(frame);
    frame->show();
    return true;
}

int CChartWindows::DefaultPeriod() const
{
    return int(m_frame.SettingsStore().ReadRegistryDword(QStringLiteral("DefPeriod")));
}

bool CChartWindows::LinkedQuotesColour(const CChartView* view, COLORREF& colour) const
{
    const CRatesWindows* rates = m_frame.RatesWindows();
    return rates && rates->LinkedColour(view, colour);
}

bool CChartWindows::HitTestQuotesWindow(const QPoint& global) const
{
    const CRatesWindows* rates = m_frame.RatesWindows();
    return rates && rates->HitTest(global);
}

void CChartWindows::LinkChartToQuotesWindowAt(CChartView* view, const QPoint& global)
{
    // The end of a drag from the link icon: the chart leaves the window it followed and follows
    // the rates window under the point, if there is one.
    if (CRatesWindows* rates = m_frame.RatesWindows()) {
        rates->Unlink(view);
        rates->LinkChartAt(view, global);
    }
    view->update();
}

bool CChartWindows::IsLinkedToQuotesWindow(const CChartView* view) const
{
    const CRatesWindows* rates = m_frame.RatesWindows();
    return rates && rates->IsLinked(view);
}

void CChartWindows::UnlinkFromQuotesWindow(CChartView* view)
{
    if (CRatesWindows* rates = m_frame.RatesWindows())
        rates->Unlink(view);
}

CChartView* CChartWindows::ChartAt(const QPoint& global) const
{
    const QWidget* under = QApplication::widgetAt(global);
    if (!under)
        return nullptr;
    for (CChartView* v : Views())
        if (v == under || v->isAncestorOf(under))
            return v;
    return nullptr;
}

bool CChartWindows::CanDropSymbolAt(const QPoint& global) const
{
    const CRatesWindows* rates = m_frame.RatesWindows();
    return ChartAt(global) || (rates && rates->FrameAt(global));
}

void CChartWindows::DropSymbolAt(const QPoint& global, const QString& symbol)
{
    if (CChartView* chart = ChartAt(global)) {
        chart->Commands().DropSymbol(symbol);
        return;
    }
    if (CRatesWindows* rates = m_frame.RatesWindows())
        rates->DropSymbol(global, symbol);
}

void CChartWindows::RemoveWindowFromPage(QWidget* frame)
{
    std::erase_if(m_frames, [frame](const QPointer<QWidget>& f) { return !f || f.data() == frame; });
}

void CChartWindows::DropObject(CChartObject* object)
{
    for (CChartView* v : Views())
        v->DropObject(object);
}

bool CChartWindows::ShowsObject(const CChartObject* object) const
{
    for (CChartView* v : Views())
        for (int i = 0; i < v->GetObjectViewCount(); ++i)
            if (v->GetObjectViewAt(i)->GetObject() == object)
                return true;
    return false;
}

void CChartWindows::RefreshCharts(const QString& symbol, int)
{
    for (CChartView* v : Views())
        if (v->ShowsSymbol(symbol))
            m_pacer.Due(v);
}

void CChartWindows::OnHistoryUpdated(const CHistory& history)
{
    for (CChartView* v : Views()) {
        v->RefreshObjectStates();
        if (v->ShowsSymbol(history.GetName()))
            v->update();
    }
}

void CChartWindows::OnHistorySnapshot(const CHistory& history)
{
    // The symbol's record may have come with it: tools and scales take the series' digits, the
    // title its description.
    for (CChartView* v : Views()) {
        if (!v->ShowsSymbol(history.GetName()))
            continue;
        v->RefreshObjectStates();
        v->UpdateTitle();
        v->update();
    }
}

void* CChartWindows::MessageBoxOwner() { return &m_frame; }

void CChartWindows::SetLayersView(CChartView* view)
{
    m_frame.SetLayersView(view);
}

bool CChartWindows::AreaShowingFirstTime() const
{
    const auto* mdi = qobject_cast<const CMdiClient*>(m_frame.MdiClient());
    return mdi && !mdi->ShownOnce();
}

void CChartWindows::ClearLayersView()
{
    m_frame.ClearLayersView();
}

} // namespace kh
