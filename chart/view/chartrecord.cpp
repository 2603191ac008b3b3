// The chart record of a page file: the view's appearance and axis settings, the panes, and one
// entry per object view (registry reference, pane, view part, scale state) followed by the scale
// links. Reading stages the whole record and checks every count and index against what the file
// and the registries hold; only a good record replaces the chart's contents.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QBuffer>
#include <QScrollBar>

#include "chart/model/chartio.h"
#include "chart/model/chartobject.h"
#include "chart/model/chartservices.h"
#include "chart/model/drawingtool.h"
#include "chart/model/indicator.h"
#include "chart/model/objectview.h"
#include "chart/model/pricescale.h"
#include "chart/view/chartcommands.h"
#include "chart/view/chartlook.h"
#include "chart/view/chartrecord.h"
#include "chart/view/chartviewstate.h"
#include "chart/view/panes.h"
#include "chart/view/recordview.h"
#include "chart/view/timeaxis.h"
#include "chart/view/chartviewhost.h"
#include "chart/view/panesrecord.h"

namespace kh {
namespace {

using chartio::Get;
using chartio::Put;

// Drawing tools are referred to past this base, by their tool-registry index.
constexpr uint32_t kToolBase = 1000000000u;
constexpr int kLabelChars = kRecordTextChars;
constexpr uint32_t kScaleStateSize = 28;
constexpr uint32_t kScaleRangeSize = 24;
constexpr int kFootprintStyle = 13;

// Version gates of the fields.
enum : int {
    // A field is in the file when the file's version is at or above its gate: a version 40 record
    // holds the pane colours (36) but not the indicator info (49). The gates do not follow the
    // field order; the lock (84) is read right after the bar width.
    kCrossHairGate = 4,
    kScrollBarGate = 5,
    kDigitalZoomGate = 9,
    kVShiftGate = 13,
    kLabelGate = 16,
    kCaptionGate = 31,
    kPaneColourGate = 36,
    kInfoGate = 49,
    kLabelColourGate = 77,
    kScrollOffsetGate = 81,
    kLockGate = 84,
    kPaperGate = 92,
};

template <size_t N>
bool GetBlock(QIODevice& f, std::array<uint8_t, N>& b)
{
    return ReadExact(f, b.data(), N);
}

struct sStagedEntry {
    CChartObject* object = nullptr;
    int pane = 0;
    std::unique_ptr<CChartObjectView> view;
    bool hasScale = false;
    std::array<uint8_t, kScaleStateSize> scale{};
};

// Each staged view took a use of its registered object; a record refused part-way gives back
// exactly those, so the registries are as they were. Views moved into the chart keep theirs.
struct sStagedUses {
    std::vector<sStagedEntry>& entries;
    ~sStagedUses()
    {
        for (sStagedEntry& e : entries)
            if (e.view) {
                // The view goes first, so that its object still counts the use while the view is
                // being destroyed. An entry the reader never reached, or one already moved out,
                // has a null view and is skipped.
                e.view.reset();
                e.object->ReleaseUse();
            }
    }
};

// An index of -1 means the entry's scale is not linked, and then no range bytes follow it in the
// file.
struct sStagedLink {
    int32_t index = -1;
    std::array<uint8_t, kScaleRangeSize> range{};
};

} // namespace

bool CChartRecord::Fail(const QString& why)
{
    m_loadError = why;
    return false;
}

// Writes the head and tail fields whatever their gates, in the order ReadRecordHead and
// ReadRecordObjects take them back, so a change here needs the same change there. The && chain
// stops at the first failed write.
bool CChartRecord::Save(QIODevice& f)
{
    const IRecordView& v = m_view;
    const double barWidth = v.Axis().BarWidth();
    const int32_t scroll = std::max(0, v.Axis().ScrollOffset());
    bool ok = Put(f, barWidth) && Put(f, v.GetLockStamp()) && Put(f, scroll) && Put(f, uint32_t(v.Look().gradient)) &&
              Put(f, v.Look().background) && Put(f, v.Look().secondary) && Put(f, uint32_t(v.Panes().GradientFlag())) &&
              Put(f, v.Panes().GradientColour1()) && Put(f, v.Panes().GradientColour2()) &&
              Put(f, uint32_t(v.Look().indicatorsInfo)) && Put(f, uint8_t(v.Look().paper)) && Put(f, uint32_t(v.Look().crossMode)) &&
              Put(f, v.Look().crossColour) && Put(f, v.Look().crossTextColour) && Put(f, uint32_t(v.Look().scrollBarMode)) &&
              Put(f, v.Look().scrollBarDelay) && Put(f, uint32_t(v.Look().digitalZoom ? 2 : 0)) && Put(f, uint32_t(v.Look().vshiftOff)) &&
              PutRecordText(f, v.Look().label);
    ok = ok && WritePanesSection(f, v.Panes()) && SaveObjects(f);
    return ok && Put(f, uint32_t(v.Look().captionShown)) && Put(f, v.Look().labelColour);
}

bool CChartRecord::SaveObjects(QIODevice& f)
{
    const IRecordView& cv = m_view;
    IChartRegistry& registry = cv.Host().Registry();
    if (!Put(f, uint32_t(m_s.views.size())))
        return false;
    std::vector<CChartObjectView*> views;
    for (const auto& v : m_s.views) {
        CChartObject* o = v->GetObject();
        if (!o)
            return false;
        int index = o->IsTool() ? registry.IndexOfTool(o) : registry.IndexOfChartObject(o);
        if (index < 0 || (o->IsTool() && uint32_t(index) >= 0xFFFFFFFFu - kToolBase))
            return false;
        // One number covers both registries: tool 5 is written as 1000000005, chart object 5 as
        // plain 5. ReadRecordObjects takes the base off again.
        const uint32_t ref = o->IsTool() ? kToolBase + uint32_t(index) : uint32_t(index);
        // A view whose pane is not found (a negative index) is filed under pane 0.
        const int32_t pane = std::max(0, cv.Panes().IndexOf(PaneOf(v.get())));
        if (!Put(f, ref) || !Put(f, pane) || !v->Save(f))
            return false;
        // The state is always 28 bytes, so the reader stays in step with a view without a scale.
        if (v->GetScale()) {
            if (!v->SaveScale(f))
                return false;
        } else {
            const std::array<uint8_t, kScaleStateSize> zero{};
            if (!WriteExact(f, zero.data(), zero.size()))
                return false;
        }
        // Keeps the order in which the entries were written, since a scale link names its partner
        // by position in that order.
        views.push_back(v.get());
    }
    return SaveScaleLinks(f, views);
}

// A chart record read whole and checked, before the chart takes it. Its fields start at the
// view's present values, which stand for what an older version does not hold.
struct CChartRecord::sStagedRecord {
    // Bar width, gradient and the two colours after it are read at every version, so they need no
    // starting value from the view. The scroll offset starts at 0, which is what a record below
    // version 81 gives.
    double barWidth = 0;
    uint32_t lock = 0;
    int32_t scroll = 0;
    uint32_t gradient = 0;
    COLORREF background = 0, secondary = 0;
    uint32_t paneGradient = 0;
    COLORREF pane1 = 0, pane2 = 0;
    uint32_t info = 0;
    uint8_t paper = 0;
    uint32_t cross = 0;
    COLORREF crossColour = 0, crossText = 0;
    uint32_t sbMode = 0, sbDelay = 0;
    uint32_t zoom = 0, vshift = 0;
    QString label;
    sPanesSection panes;
    // The guard below holds a reference to this vector, so a staged record has to stay where it
    // was built; Load keeps it as a local and passes it by reference.
    std::vector<sStagedEntry> entries;
    // Declared after the entries: it gives their uses back first.
    sStagedUses uses{entries};
    std::vector<sStagedLink> links;
    uint32_t caption = 0;
    COLORREF labelColour = 0;

    explicit sStagedRecord(const IRecordView& v)
        : lock(v.GetLockStamp()), paneGradient(v.Panes().GradientFlag()), pane1(v.Panes().GradientColour1()),
          pane2(v.Panes().GradientColour2()), info(v.Look().indicatorsInfo), paper(v.Look().paper), cross(uint32_t(v.Look().crossMode)),
          crossColour(v.Look().crossColour), crossText(v.Look().crossTextColour), sbMode(uint32_t(v.Look().scrollBarMode)),
          sbDelay(v.Look().scrollBarDelay), zoom(v.Look().digitalZoom ? 2 : 0), vshift(v.Look().vshiftOff), label(v.Look().label),
          caption(v.Look().captionShown), labelColour(v.Look().labelColour)
    {
    }
};

namespace {
const QString kShortRecord = QStringLiteral("The chart record is cut short.");
} // namespace

// Reads up to and including the panes section. A gated field the version does not hold keeps its
// starting value in r, and that value goes through the checks below like one from the file.
bool CChartRecord::ReadRecordHead(QIODevice& f, int version, sStagedRecord& r)
{
    if (!Get(f, r.barWidth) || (version >= kLockGate && !Get(f, r.lock)) ||
        (version >= kScrollOffsetGate && !Get(f, r.scroll)) || !Get(f, r.gradient) || !Get(f, r.background) ||
        !Get(f, r.secondary))
        return Fail(kShortRecord);
    if (version >= kPaneColourGate && (!Get(f, r.paneGradient) || !Get(f, r.pane1) || !Get(f, r.pane2)))
        return Fail(kShortRecord);
    if ((version >= kInfoGate && !Get(f, r.info)) || (version >= kPaperGate && !Get(f, r.paper)))
        return Fail(kShortRecord);
    if (version >= kCrossHairGate && (!Get(f, r.cross) || !Get(f, r.crossColour) || !Get(f, r.crossText)))
        return Fail(kShortRecord);
    if (version >= kScrollBarGate && (!Get(f, r.sbMode) || !Get(f, r.sbDelay)))
        return Fail(kShortRecord);
    if ((version >= kDigitalZoomGate && !Get(f, r.zoom)) || (version >= kVShiftGate && !Get(f, r.vshift)) ||
        (version >= kLabelGate && !GetRecordText(f, r.label)))
        return Fail(kShortRecord);
    if (!std::isfinite(r.barWidth))
        return Fail(QStringLiteral("The chart record has a bad bar width."));
    // The modes are those the cross-hair commands set.
    if (chartcmd::CommandOfCrossMode(int(std::min<uint32_t>(r.cross, INT32_MAX))) == 0)
        return Fail(QStringLiteral("The chart record has an unknown cross-hair mode %1.").arg(r.cross));
    if (r.sbMode > 2)
        return Fail(QStringLiteral("The chart record has an unknown scroll-bar mode %1.").arg(r.sbMode));
    QString panesError;
    if (!ReadPanesSection(f, version, r.panes, panesError))
        return Fail(panesError);
    return true;
}

// The object section (the objects come from the page's registries), the scale links and the
// tail fields.
bool CChartRecord::ReadRecordObjects(QIODevice& f, int version, sStagedRecord& r)
{
    IChartRegistry& registry = m_view.Host().Registry();
    uint32_t count = 0;
    if (!Get(f, count))
        return Fail(kShortRecord);
    // Eight bytes, the reference and the pane index, are the least an entry can take, so this
    // stops a damaged count before it sizes the vector. A count of 1000 needs at least 8000 bytes
    // left. The 64-bit product cannot wrap.
    if (qint64(count) * 8 > chartio::Remaining(f))
        return Fail(QStringLiteral("The chart record holds %1 objects, more than the file holds.").arg(count));
    // All entries exist from the start with null views, so a refusal at any point leaves the guard
    // only the views made so far to give back.
    r.entries.resize(count);
    for (sStagedEntry& e : r.entries) {
        uint32_t ref = 0;
        int32_t pane = 0;
        if (!Get(f, ref) || !Get(f, pane))
            return Fail(kShortRecord);
        e.object = ref >= kToolBase ? registry.GetToolAt(int(ref - kToolBase))
                                    : (ref <= uint32_t(INT32_MAX) ? registry.GetChartObjectAt(int(ref)) : nullptr);
        if (!e.object)
            return Fail(QStringLiteral("The chart record refers to object %1, which the page does not hold.").arg(ref));
        // A negative pane becomes pane 0, but one past the end is refused: with three panes, -1
        // gives 0 and 3 fails. A record with no panes cannot hold any entry.
        e.pane = std::max(0, int(pane));
        if (e.pane >= int(r.panes.panes.size()))
            return Fail(QStringLiteral("Error on loading indicators"));
        // Creating the view takes the use that sStagedUses gives back. If Load then fails, the
        // view is already in the entry, so its use is returned too.
        e.view = e.object->CreateView(&m_view.ChartWindow());
        if (!e.view || !e.view->Load(f, version))
            return Fail(QStringLiteral("The chart record has a damaged view of object %1.").arg(ref));
        // The block is present even for a view without a scale, so it is only stored here;
        // ApplyRecord tests whether there is a scale to load it into.
        if (version >= CChartObjectView::kScaleStateVersion) {
            if (!GetBlock(f, e.scale))
                return Fail(kShortRecord);
            e.hasScale = true;
        }
    }
    if (version >= CChartObjectView::kScaleLinkVersion) {
        r.links.resize(count);
        for (size_t i = 0; i < r.links.size(); ++i) {
            sStagedLink& l = r.links[i];
            if (!Get(f, l.index))
                return Fail(kShortRecord);
            if (l.index == -1)
                continue;
            // A partner may be any other entry. With four entries, entry 2 may name 0, 1 or 3; 2
            // itself, 4 and -2 are refused. ApplyRecord relies on this to index the views.
            if (l.index < 0 || uint32_t(l.index) >= count || size_t(l.index) == i)
                return Fail(QStringLiteral("The chart record links a price scale to entry %1, which it does not hold.")
                                .arg(l.index));
            if (!GetBlock(f, l.range))
                return Fail(kShortRecord);
        }
    }
    if ((version >= kCaptionGate && !Get(f, r.caption)) || (version >= kLabelColourGate && !Get(f, r.labelColour)))
        return Fail(kShortRecord);
    return true;
}

bool CChartRecord::Load(QIODevice& f, int version)
{
    m_loadError.clear();
    // On refusal, leaving this scope destroys r, and its guard returns the uses the staged views
    // took.
    sStagedRecord r(m_view);
    if (!ReadRecordHead(f, version, r) || !ReadRecordObjects(f, version, r))
        return false;
    ApplyRecord(r, version);
    return true;
}

// The record is good: it replaces the chart's contents.
void CChartRecord::ApplyRecord(sStagedRecord& r, int version)
{
    // No step below can refuse the record; the readers have done the checking. The staged views
    // already hold their uses, so an object shared with the old contents is still in use while
    // those are removed.
    IRecordView& v = m_view;
    if (!m_s.views.empty())
        v.RemoveAllObjects();
    v.Panes().RemoveAll();
    v.ForgetGone();

    v.SetLockStamp(r.lock);
    v.Look().gradient = r.gradient != 0;
    v.Look().background = r.background;
    v.Look().secondary = r.secondary;
    v.Look().indicatorsInfo = r.info != 0;
    v.Look().paper = r.paper != 0;
    v.Look().crossMode = int(r.cross);
    v.Look().crossColour = r.crossColour;
    v.Look().crossTextColour = r.crossText;
    v.Look().digitalZoom = r.zoom != 0;
    v.Look().vshiftOff = r.vshift != 0;
    v.Look().label = r.label.left(kLabelChars - 1);
    v.Look().scrollBarMode = int(r.sbMode);
    v.Look().scrollBarDelay = r.sbDelay;
    v.LookChanged();
    v.Axis().SetBarWidths(r.barWidth);

    // The panes are built before the entries are placed, since e.pane is an index into them.
    BuildPanes(v.Panes(), r.panes);
    v.Layout();
    v.Axis().SetColour(r.panes.textColour);
    v.Axis().SetScrollOffset(r.scroll);
    // Reads the offset back from the axis instead of using r.scroll, so the panes copy whatever
    // value the axis holds.
    v.Panes().SetScrollCopy(v.Axis().ScrollOffset(), true);

    for (sStagedEntry& e : r.entries) {
        // The cast is unchecked: it relies on IsBaseData() being true only of CIndicator objects.
        if (e.object->IsBaseData())
            v.Axis().SetReferenceSeries(static_cast<CIndicator*>(e.object));
        e.object->ApplyAppearance(e.view->Appearance());
        IChartPane* pane = v.Panes().GetAt(e.pane);
        // A tool whose record keeps no scale key (the spiral) takes its pane's scale, as when drawn.
        if (auto* tool = dynamic_cast<IDrawingTool*>(e.object); tool && !e.object->GetScaleAtom())
            if (const CChartObjectView* first = pane ? v.FindFirstViewInPane(pane) : nullptr)
                tool->BindScaleAtom(first->GetScaleAtom());
        e.view->SetPane(pane, e.object->GetDigits());
        if (e.hasScale && e.view->GetScale()) {
            QBuffer b;
            b.setData(reinterpret_cast<const char*>(e.scale.data()), int(e.scale.size()));
            b.open(QIODevice::ReadOnly);
            e.view->LoadScale(b, version);
        }
        // The move leaves e.view null, so the guard no longer gives its use back. Views are added
        // in entry order, and the link loop below counts on view i being entry i, hence on the
        // list being empty before the first one.
        m_s.views.push_back(std::move(e.view));
    }
    // A second pass, because a link may point forward: entry 0 can name entry 3, whose view must
    // be in the list by then. Below the scale-link version there are no links and the loop does
    // nothing.
    for (size_t i = 0; i < r.links.size(); ++i) {
        const sStagedLink& l = r.links[i];
        CPriceScale* own = m_s.views[i]->GetScale();
        CPriceScale* partner = l.index >= 0 ? m_s.views[size_t(l.index)]->GetScale() : nullptr;
        if (!own || !partner)
            continue;
        QBuffer b;
        b.setData(reinterpret_cast<const char*>(l.range.data()), int(l.range.size()));
        b.open(QIODevice::ReadOnly);
        m_s.views[i]->LoadScaleRange(b);
        own->SetPartner(partner);
    }
    v.Panes().SetGradientFlag(r.paneGradient != 0);
    v.Panes().SetGradientColours(r.pane1, r.pane2);
    v.Look().captionShown = r.caption != 0;
    v.Look().labelColour = r.labelColour;

    if (CChartObject* only = v.GetOnlyMainSeries(); only && only->GetChartStyle() == kFootprintStyle)
        for (const auto& view : m_s.views)
            if (view->GetObject() == only)
                v.Host().Registry().AttachHistory(only, view.get(), kFootprintStyle);
    // Runs once the partners are set. The layout above saw the new panes without their views; the
    // one below sees both.
    v.RelinkScales();
    v.UpdateTitle();
    v.Layout();
    v.RequestPaint();
}

} // namespace kh
