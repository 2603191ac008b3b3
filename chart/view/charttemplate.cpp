// Chart templates (".kct"): a little-endian header (version, lock stamp from version 83, bar
// width, background, the "Disable VShift" flag, the pane colours from version 82), the panes
// section, the chart's objects as object records, and one entry per object view that is not a
// drawing tool (object position, pane index, view part). The same file carries a chart into a
// new floating chart ("Replicate.view").
//
// Applying parses and checks the whole file, stages the objects and their views without
// touching the chart or the registry, and only then replaces the chart's contents.

#include <algorithm>
#include <cmath>
#include <set>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "chart/model/chartio.h"
#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/model/paramfix.h"
#include "chart/model/templateobjects.h"
#include "chart/view/chartlock.h"
#include "chart/view/chartlook.h"
#include "chart/view/chartrecord.h"
#include "chart/view/chartviewstate.h"
#include "chart/view/panes.h"
#include "chart/view/recordview.h"
#include "chart/view/timeaxis.h"
#include "chart/view/chartviewhost.h"
#include "chart/view/panesrecord.h"
#include "platform/atomicfile.h"
#include "platform/datafolder.h"
#include "platform/msgbox.h"
#include "platform/storefile.h"

namespace kh {
namespace {

using chartio::Get;
using chartio::Put;

constexpr uint32_t kTemplateVersion = 93;
constexpr uint32_t kOldestVersion = 19;
constexpr int kLockGate = 83;
constexpr int kPaneColourGate = 82;
constexpr uint32_t kMaxEntries = 0x4000;
// Object position, pane index, view words, appearance size and the view record.
constexpr qint64 kMinEntrySize = 4 + 4 + 12 + 4 + qint64(sizeof(sViewRecord));
// Far above any chart a user builds; keeps a wrong file from being read into memory whole.
constexpr qint64 kMaxTemplateBytes = 64 * 1024 * 1024;

const QString kWarningCaption = QStringLiteral("Kavel Halvora Warning");

TemplateFileChooser& Chooser()
{
    static TemplateFileChooser chooser = [](QWidget* parent, bool save, const QString& folder) {
        QFileDialog dlg(parent);
        dlg.setDirectory(folder);
        dlg.setNameFilter(QStringLiteral("Chart Templates (*.kct)"));
        dlg.setOption(QFileDialog::ReadOnly, false);
        if (save) {
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setFileMode(QFileDialog::AnyFile);
            dlg.setDefaultSuffix(QStringLiteral("kct"));
        } else {
            dlg.setAcceptMode(QFileDialog::AcceptOpen);
            dlg.setFileMode(QFileDialog::ExistingFile);
        }
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    };
    return chooser;
}

int PeriodOf(const CChartObject* o) { return o && o->IsIndicator() ? static_cast<const CIndicator*>(o)->GetPeriod() : 0; }

} // namespace

TemplateFileChooser SetTemplateFileChooser(TemplateFileChooser chooser)
{
    TemplateFileChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

// A template read whole and checked, before the chart takes it.
struct CChartRecord::sStagedTemplate {
    uint32_t version = 0;
    bool hasLock = false;
    uint32_t lock = 0;
    double barWidth = 0;
    uint32_t gradient = 0;
    COLORREF background = 0, secondary = 0;
    uint32_t vshiftOff = 0;
    bool hasPaneColours = false;
    uint32_t paneGradient = 0;
    COLORREF pane1 = 0, pane2 = 0;
    sPanesSection panes;
    sStagedObjects objects;
    struct Entry {
        CChartObject* object = nullptr;
        int pane = 0;
        std::unique_ptr<CChartObjectView> view;
    };
    // Declared after the objects: the views go first.
    std::vector<Entry> entries;
    bool badPane = false;  // an entry named a pane the template does not hold
};

// ---------------------------------------------------------------- writing

bool CChartRecord::WriteTemplate(QIODevice& f, uint32_t lockStamp)
{
    const IRecordView& cv = m_view;
    const double barWidth = cv.Axis().BarWidth();
    if (!Put(f, kTemplateVersion) || !Put(f, lockStamp) || !Put(f, barWidth) || !Put(f, uint32_t(cv.Look().gradient)) ||
        !Put(f, cv.Look().background) || !Put(f, cv.Look().secondary) || !Put(f, uint32_t(cv.Look().vshiftOff)) ||
        !Put(f, uint32_t(cv.Panes().GradientFlag())) || !Put(f, cv.Panes().GradientColour1()) ||
        !Put(f, cv.Panes().GradientColour2()) || !WritePanesSection(f, cv.Panes()))
        return false;

    // The objects of the views that are not drawing tools, and what they are computed from.
    std::vector<CChartObjectView*> entries;
    std::vector<CChartObject*> shown;
    for (const auto& v : m_s.views) {
        CChartObject* o = v->GetObject();
        if (!o || o->IsTool())
            continue;
        entries.push_back(v.get());
        shown.push_back(o);
    }
    IChartRegistry& registry = cv.Host().Registry();
    QString error;
    const std::vector<CChartObject*> objects = TemplateObjectsOf(registry, shown, &error);
    if (!error.isEmpty() || !WriteChartObjects(f, registry, objects))
        return false;

    if (!Put(f, uint32_t(entries.size())) || entries.size() > kMaxEntries)
        return false;
    for (CChartObjectView* v : entries) {
        const auto at = std::find(objects.begin(), objects.end(), v->GetObject());
        const uint32_t position = uint32_t(at - objects.begin());
        const uint32_t pane = uint32_t(std::max(0, cv.Panes().IndexOf(PaneOf(v))));
        if (at == objects.end() || !Put(f, position) || !Put(f, pane) || !v->Save(f))
            return false;
    }
    return true;
}

bool CChartRecord::SaveTemplate(const QString& fileName, uint32_t lockStamp)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    // Built in memory first: a chart that cannot be written leaves no cut file behind.
    if (!WriteTemplate(bytes, lockStamp)) {
        MessageBox(&m_view.Widget(), QStringLiteral("Cannot save the Template"), QString(), MB_OK);
        return false;
    }
    QString why;
    CCallerTellsSaveFailure tells;
    if (!WriteFileAtomically(fileName, bytes.data(), &why)) {
        MessageBox(&m_view.Widget(), QStringLiteral("Cannot save the Template\n") + why, QString(), MB_OK);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- reading

namespace {
const QString kShortTemplate = QStringLiteral("The template is cut short.");
} // namespace

bool CChartRecord::ReadTemplate(QIODevice& f)
{
    m_loadError.clear();
    // Values its objects cannot use are mended as they are read and said once, at the end.
    CLoadNotesScope notes;
    sStagedTemplate t;
    const std::function<bool(const QString&)> bad = [&](const QString& why) {
        if (t.badPane)
            MessageBox(&m_view.Widget(), QStringLiteral("Error on loading indicators"), QString(), MB_OK);
        MessageBox(&m_view.Widget(), QStringLiteral("Error on Load Template"), kWarningCaption, MB_OK | MB_ICONERROR);
        return Fail(why);
    };
    if (!Get(f, t.version))
        return bad(kShortTemplate);
    if (t.version < kOldestVersion) {
        MessageBox(&m_view.Widget(), QStringLiteral("Old Templates does not supports anymore"), kWarningCaption,
                   MB_OK | MB_ICONERROR);
        return Fail(QStringLiteral("The template's version %1 is too old.").arg(t.version));
    }
    const int version = int(std::min<uint32_t>(t.version, INT32_MAX));

    // --- Header and panes.
    t.hasLock = version >= kLockGate;
    t.hasPaneColours = version >= kPaneColourGate;
    if ((t.hasLock && !Get(f, t.lock)) || !Get(f, t.barWidth) || !Get(f, t.gradient) || !Get(f, t.background) ||
        !Get(f, t.secondary) || !Get(f, t.vshiftOff))
        return bad(kShortTemplate);
    if (t.hasPaneColours && (!Get(f, t.paneGradient) || !Get(f, t.pane1) || !Get(f, t.pane2)))
        return bad(kShortTemplate);
    if (!std::isfinite(t.barWidth))
        return bad(QStringLiteral("The template has a bad bar width."));
    QString error;
    if (!ReadPanesSection(f, version, t.panes, error))
        return bad(error);

    // --- The objects, staged: nothing is registered yet.
    if (!ReadChartObjects(f, version, m_view.Host().Factory(), t.objects, error))
        return bad(error);
    if (!ReadTemplateViews(f, version, t, bad))
        return false;
    ApplyTemplateRecord(t);
    if (const QString text = notes.Message(QStringLiteral("template")); !text.isEmpty())
        MessageBox(&m_view.Widget(), text, kWarningCaption, MB_OK | MB_ICONWARNING);
    return true;
}

bool CChartRecord::ReadTemplateViews(QIODevice& f, int version, sStagedTemplate& t,
                                     const std::function<bool(const QString&)>& bad)
{
    uint32_t count = 0;
    if (!Get(f, count))
        return bad(kShortTemplate);
    if (count > kMaxEntries || qint64(count) * kMinEntrySize > chartio::Remaining(f))
        return bad(QStringLiteral("The template holds %1 views, more than the file holds.").arg(count));
    t.entries.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        sStagedTemplate::Entry& e = t.entries[i];
        uint32_t position = 0, pane = 0;
        if (!Get(f, position) || !Get(f, pane))
            return bad(kShortTemplate);
        if (position >= t.objects.objects.size())
            return bad(QStringLiteral("View %1 of the template shows object %2, which the template does not hold.")
                           .arg(i + 1)
                           .arg(position));
        if (pane >= t.panes.panes.size()) {
            t.badPane = true;
            return bad(QStringLiteral("View %1 of the template is in pane %2, which the template does not hold.")
                           .arg(i + 1)
                           .arg(pane));
        }
        e.object = t.objects.objects[position].get();
        e.pane = int(pane);
        e.view = e.object->CreateView(&m_view.ChartWindow());
        if (!e.view || !e.view->Load(f, version))
            return bad(QStringLiteral("View %1 of the template is damaged.").arg(i + 1));
    }
    return true;
}

// The template is good: it replaces the chart's contents.
void CChartRecord::ApplyTemplateRecord(sStagedTemplate& t)
{
    IRecordView& v = m_view;
    QString symbol;
    int period = 0;
    for (const auto& view : m_s.views)
        if (view->IsBaseData()) {
            symbol = view->GetObject()->GetSymbolName();
            period = PeriodOf(view->GetObject());
            break;
        }
    if (!m_s.views.empty())
        v.RemoveAllObjects();
    // The panes are built anew below: nothing may keep the old ones.
    v.Panes().RemoveAll();
    v.ForgetGone();

    if (t.hasLock)
        v.SetLockStamp(t.lock);
    v.Axis().SetBarWidths(t.barWidth);
    v.Look().gradient = t.gradient != 0;
    v.Look().background = t.background;
    v.Look().secondary = t.secondary;
    v.Look().vshiftOff = t.vshiftOff != 0;
    BuildPanes(v.Panes(), t.panes);
    if (t.hasPaneColours) {
        v.Panes().SetGradientFlag(t.paneGradient != 0);
        v.Panes().SetGradientColours(t.pane1, t.pane2);
    }
    v.Layout();
    v.Axis().SetColour(t.panes.textColour);

    // The template's main series takes the chart's symbol and period, before it is registered:
    // the history it asks for is the chart's.
    std::vector<CChartObject*> series;
    for (const sStagedTemplate::Entry& e : t.entries)
        if (e.object->IsBaseData())
            series.push_back(e.object);
    if (series.size() == 1 && !symbol.isEmpty())
        if (auto* main = dynamic_cast<IMainSeries*>(series.front()))
            main->SetSymbolAndPeriod(symbol, period);

    IChartRegistry& registry = v.Host().Registry();
    RegisterChartObjects(registry, t.objects);
    for (sStagedTemplate::Entry& e : t.entries) {
        if (e.object->IsBaseData() && !v.Axis().ReferenceSeries())
            v.Axis().SetReferenceSeries(static_cast<CIndicator*>(e.object));
        e.view->SetPane(v.Panes().GetAt(e.pane), e.object->GetDigits());
        m_s.views.push_back(std::move(e.view));
    }
    // Objects neither shown nor read by another object have no use: they go.
    for (auto it = t.objects.objects.rbegin(); it != t.objects.objects.rend(); ++it)
        if ((*it)->GetUseCount() <= 0)
            registry.ReleaseChartObject(it->get());
    std::set<CChartObject*> attached;
    for (const auto& view : m_s.views)
        if (CChartObject* o = view->GetObject(); o && o->IsBaseData() && attached.insert(o).second)
            registry.AttachHistory(o, view.get(), o->GetChartStyle());
    v.RelinkScales();
    v.Layout();
    v.UpdateTitle();
    v.RequestPaint();
}

bool CChartRecord::ApplyTemplate(const QString& fileName, bool fromOutside)
{
    m_loadError.clear();
    if (IsChartLocked(m_view.Chart())) {
        MessageBox(&m_view.Widget(), QStringLiteral("You cannot apply template to locked chart"), QString(), MB_OK);
        return Fail(QStringLiteral("The chart is locked."));
    }
    // Read whole first: the parser checks every count against the bytes there are.
    QByteArray whole;
    QString why;
    if (ReadStoreFile(fileName, kMaxTemplateBytes, whole, &why) != StoreFileOpen::Opened) {
        MessageBox(&m_view.Widget(), QStringLiteral("Cannot open the Template"), QString(), MB_OK);
        return Fail(why.isEmpty() ? QStringLiteral("The template cannot be opened.") : why);
    }
    QBuffer bytes(&whole);
    bytes.open(QIODevice::ReadOnly);
    if (!fromOutside)
        return ReadTemplate(bytes);
    COutsideAlertsScope outside;
    if (!ReadTemplate(bytes))
        return false;
    if (const QString told = outside.Message(); !told.isEmpty())
        MessageBox(&m_view.Widget(), told, kWarningCaption, MB_OK | MB_ICONWARNING);
    return true;
}

// ---------------------------------------------------------------- commands

QString CChartRecord::ChooseTemplateFile(bool save)
{
    if (!Chooser())
        return QString();
    const QString folder = DialogFolder(eDialogFiles::Templates, m_view.Host().DataFolder());
    const QString chosen = Chooser()(&m_view.Widget(), save, folder);
    RememberDialogFolder(eDialogFiles::Templates, chosen);
    return chosen;
}

void CChartRecord::OnSaveTemplate()
{
    if (IsChartLocked(m_view.Chart())) {
        MessageBox(&m_view.Widget(), QStringLiteral("You cannot save locked chart as template"), QString(), MB_OK);
        return;
    }
    const QString fileName = ChooseTemplateFile(true);
    if (fileName.isEmpty())
        return;
    uint32_t stamp = 0;
    if (const uint32_t own = m_view.Host().OwnLockLevel(); own >= 1 &&
        MessageBox(m_view.Widget().window(), QStringLiteral("Lock this Template?"), QStringLiteral("Save Template"),
                   MB_YESNO | MB_ICONQUESTION) == IDYES)
        stamp = own;
    SaveTemplate(fileName, stamp);
}

void CChartRecord::OnApplyTemplate()
{
    const QString fileName = ChooseTemplateFile(false);
    if (fileName.isEmpty())
        return;
    m_view.SetPaintingEnabled(false);
    const bool applied = ApplyTemplate(fileName);
    m_view.SetPaintingEnabled(true);
    // The layers window lists the objects the template brought, not those it replaced.
    if (applied)
        m_view.Host().SetLayersView(&m_view.Chart());
    m_view.RequestPaint();
}

CChartView* CChartRecord::OnReplicate()
{
    IRecordView& v = m_view;
    CChartObject* series = v.GetOnlyMainSeries();
    for (size_t i = 0; !series && i < m_s.views.size(); ++i)
        if (m_s.views[i]->IsBaseData())
            series = m_s.views[i]->GetObject();
    const QString folder = v.Host().DataFolder();
    if (!series || folder.isEmpty())
        return nullptr;
    const QString path = QDir(folder).filePath(QStringLiteral("Replicate.view"));
    if (!SaveTemplate(path, v.GetLockStamp()))
        return nullptr;
    CChartView* copy = v.Host().OpenFloatingChart(series->GetSymbolName(), PeriodOf(series), series->GetContinuousMode());
    if (copy) {
        IRecordView& c = RecordViewOf(*copy);
        c.Record().ApplyTemplate(path, false);
        // The copy's chart gets the size of this one's.
        QWidget& shown = c.Widget();
        if (QWidget* frame = shown.window(); frame && frame != &shown)
            frame->resize(frame->size() + (v.Widget().size() - shown.size()));
        else
            shown.resize(v.Widget().size());
    }
    QFile::remove(path);
    return copy;
}

} // namespace kh
