// The chart record of a page file: the view's appearance and axis settings, the panes, and one
// entry per object view (registry reference, pane, view part, scale state) followed by the scale
// links. Reading stages the whole record and checks every count and index against what the file
// and the registries hold; only a good record replaces the chart's contents.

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
#include "chart/view/chartview.h"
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
                e.view.reset();
                e.object->ReleaseUse();
            }
    }
};

struct sStagedLink {
    int32_t index = -1;
    std::array<uint8_t, kScaleRangeSize> range{};
};

} // namespace

void CChartView::SetScrollBarMode(int mode, uint32_t delaySeconds)
{
    m_scrollBarMode = mode;
    m_scrollBarDelay = delaySeconds;
    m_scrollShown = mode == kScrollBarAlways;
    m_scrollBar->setVisible(m_scrollShown);
    Layout();
}

bool CChartView::Save(QIODevice& f)
{
    const double barWidth = m_axis.BarWidth();
    const int32_t scroll = std::max(0, m_axis.ScrollOffset());
    bool ok = Put(f, barWidth) && Put(f, m_lockStamp) && Put(f, scroll) && Put(f, uint32_t(m_gradient)) &&
              Put(f, m_background) && Put(f, m_secondary) && Put(f, uint32_t(m_panes.GradientFlag())) &&
              Put(f, m_panes.GradientColour1()) && Put(f, m_panes.GradientColour2()) &&
              Put(f, uint32_t(m_indicatorsInfo)) && Put(f, uint8_t(m_paper)) && Put(f, uint32_t(m_crossMode)) &&
              Put(f, m_crossColour) && Put(f, m_crossTextColour) && Put(f, uint32_t(m_scrollBarMode)) &&
              Put(f, m_scrollBarDelay) && Put(f, uint32_t(m_digitalZoom)) && Put(f, uint32_t(m_vshiftOff)) &&
              PutRecordText(f, m_label);
    ok = ok && WritePanesSection(f, m_panes) && SaveObjects(f);
    return ok && Put(f, uint32_t(m_captionShown)) && Put(f, m_labelColour);
}

bool CChartView::SaveObjects(QIODevice& f)
{
    IChartRegistry& registry = m_host.Registry();
    if (!Put(f, uint32_t(m_views.size())))
        return false;
    std::vector<CChartObjectView*> views;
    for (const auto& v : m_views) {
        CChartObject* o = v->GetObject();
        if (!o)
            return false;
        int index = o->IsTool() ? registry.IndexOfTool(o) : registry.IndexOfChartObject(o);
        if (index < 0 || (o->IsTool() && uint32_t(index) >= 0xFFFFFFFFu - kToolBase))
            return false;
        const uint32_t ref = o->IsTool() ? kToolBase + uint32_t(index) : uint32_t(index);
        const int32_t pane = std::max(0, m_panes.IndexOf(PaneOf(v.get())));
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
        views.push_back(v.get());
    }
    return SaveScaleLinks(f, views);
}

bool CChartView::Load(QIODevice& f, int version)
{
    m_loadError.clear();
    auto fail = [this](const QString& why) {
        m_loadError = why;
        return false;
    };
    const QString shortRead = QStringLiteral("The chart record is cut short.");

    // --- Head fields: defaults are the view's present values.
    double barWidth = 0;
    uint32_t lock = m_lockStamp;
    int32_t scroll = 0;
    uint32_t gradient = 0;
    COLORREF background = 0, secondary = 0;
    uint32_t paneGradient = m_panes.GradientFlag();
    COLORREF pane1 = m_panes.GradientColour1(), pane2 = m_panes.GradientColour2();
    uint32_t info = m_indicatorsInfo;
    uint8_t paper = m_paper;
    uint32_t cross = uint32_t(m_crossMode);
    COLORREF crossColour = m_crossColour, crossText = m_crossTextColour;
    uint32_t sbMode = uint32_t(m_scrollBarMode), sbDelay = m_scrollBarDelay;
    uint32_t zoom = uint32_t(m_digitalZoom), vshift = m_vshiftOff;
    QString label = m_label;

    if (!Get(f, barWidth) || (version >= kLockGate && !Get(f, lock)) ||
        (version >= kScrollOffsetGate && !Get(f, scroll)) || !Get(f, gradient) || !Get(f, background) ||
        !Get(f, secondary))
        return fail(shortRead);
    if (version >= kPaneColourGate && (!Get(f, paneGradient) || !Get(f, pane1) || !Get(f, pane2)))
        return fail(shortRead);
    if ((version >= kInfoGate && !Get(f, info)) || (version >= kPaperGate && !Get(f, paper)))
        return fail(shortRead);
    if (version >= kCrossHairGate && (!Get(f, cross) || !Get(f, crossColour) || !Get(f, crossText)))
        return fail(shortRead);
    if (version >= kScrollBarGate && (!Get(f, sbMode) || !Get(f, sbDelay)))
        return fail(shortRead);
    if ((version >= kDigitalZoomGate && !Get(f, zoom)) || (version >= kVShiftGate && !Get(f, vshift)) ||
        (version >= kLabelGate && !GetRecordText(f, label)))
        return fail(shortRead);
    if (!std::isfinite(barWidth))
        return fail(QStringLiteral("The chart record has a bad bar width."));
    if (cross > uint32_t(kCrossVertical))
        return fail(QStringLiteral("The chart record has an unknown cross-hair mode %1.").arg(cross));
    if (sbMode > 2)
        return fail(QStringLiteral("The chart record has an unknown scroll-bar mode %1.").arg(sbMode));

    // --- Panes section.
    sPanesSection panes;
    QString panesError;
    if (!ReadPanesSection(f, version, panes, panesError))
        return fail(panesError);

    // --- Object section: the objects come from the page's registries.
    IChartRegistry& registry = m_host.Registry();
    uint32_t count = 0;
    if (!Get(f, count))
        return fail(shortRead);
    if (qint64(count) * 8 > chartio::Remaining(f))
        return fail(QStringLiteral("The chart record holds %1 objects, more than the file holds.").arg(count));
    std::vector<sStagedEntry> entries(count);
    const sStagedUses stagedUses{entries};
    for (sStagedEntry& e : entries) {
        uint32_t ref = 0;
        int32_t pane = 0;
        if (!Get(f, ref) || !Get(f, pane))
            return fail(shortRead);
        e.object = ref >= kToolBase ? registry.GetToolAt(int(ref - kToolBase))
                                    : (ref <= uint32_t(INT32_MAX) ? registry.GetChartObjectAt(int(ref)) : nullptr);
        if (!e.object)
            return fail(QStringLiteral("The chart record refers to object %1, which the page does not hold.").arg(ref));
        e.pane = std::max(0, int(pane));
        if (e.pane >= int(panes.panes.size()))
            return fail(QStringLiteral("Error on loading indicators"));
        e.view = e.object->CreateView(this);
        if (!e.view || !e.view->Load(f, version))
            return fail(QStringLiteral("The chart record has a damaged view of object %1.").arg(ref));
        if (version >= CChartObjectView::kScaleStateVersion) {
            if (!GetBlock(f, e.scale))
                return fail(shortRead);
            e.hasScale = true;
        }
    }
    std::vector<sStagedLink> links;
    if (version >= CChartObjectView::kScaleLinkVersion) {
        links.resize(count);
        for (size_t i = 0; i < links.size(); ++i) {
            sStagedLink& l = links[i];
            if (!Get(f, l.index))
                return fail(shortRead);
            if (l.index == -1)
                continue;
            if (l.index < 0 || uint32_t(l.index) >= count || size_t(l.index) == i)
                return fail(QStringLiteral("The chart record links a price scale to entry %1, which it does not hold.")
                                .arg(l.index));
            if (!GetBlock(f, l.range))
                return fail(shortRead);
        }
    }
    uint32_t caption = m_captionShown;
    COLORREF labelColour = m_labelColour;
    if ((version >= kCaptionGate && !Get(f, caption)) || (version >= kLabelColourGate && !Get(f, labelColour)))
        return fail(shortRead);

    // --- The record is good: it replaces the chart's contents.
    if (!m_views.empty())
        RemoveAllObjects();
    m_panes.RemoveAll();
    m_selected = nullptr;
    m_dragPane = nullptr;
    m_pipsPane = nullptr;

    m_lockStamp = lock;
    m_gradient = gradient != 0;
    m_background = background;
    m_secondary = secondary;
    m_indicatorsInfo = info != 0;
    m_paper = paper != 0;
    m_crossMode = int(cross);
    m_crossColour = crossColour;
    m_crossTextColour = crossText;
    m_digitalZoom = zoom ? 2 : 0;
    m_vshiftOff = vshift != 0;
    m_label = label.left(kLabelChars - 1);
    SetScrollBarMode(int(sbMode), sbDelay);
    m_axis.SetBarWidths(barWidth);

    BuildPanes(m_panes, panes);
    Layout();
    m_axis.SetColour(panes.textColour);
    m_axis.SetScrollOffset(scroll);
    m_panes.SetScrollCopy(m_axis.ScrollOffset(), true);

    for (sStagedEntry& e : entries) {
        if (e.object->IsBaseData())
            m_axis.SetReferenceSeries(static_cast<CIndicator*>(e.object));
        e.object->ApplyAppearance(e.view->Appearance());
        IChartPane* pane = m_panes.GetAt(e.pane);
        // A tool whose record keeps no scale key (the spiral) takes its pane's scale, as when drawn.
        if (auto* tool = dynamic_cast<IDrawingTool*>(e.object); tool && !e.object->GetScaleAtom())
            if (const CChartObjectView* first = pane ? FindFirstViewInPane(pane) : nullptr)
                tool->BindScaleAtom(first->GetScaleAtom());
        e.view->SetPane(pane, e.object->GetDigits());
        if (e.hasScale && e.view->GetScale()) {
            QBuffer b;
            b.setData(reinterpret_cast<const char*>(e.scale.data()), int(e.scale.size()));
            b.open(QIODevice::ReadOnly);
            e.view->LoadScale(b, version);
        }
        m_views.push_back(std::move(e.view));
    }
    for (size_t i = 0; i < links.size(); ++i) {
        const sStagedLink& l = links[i];
        CPriceScale* own = m_views[i]->GetScale();
        CPriceScale* partner = l.index >= 0 ? m_views[size_t(l.index)]->GetScale() : nullptr;
        if (!own || !partner)
            continue;
        QBuffer b;
        b.setData(reinterpret_cast<const char*>(l.range.data()), int(l.range.size()));
        b.open(QIODevice::ReadOnly);
        m_views[i]->LoadScaleRange(b);
        own->SetPartner(partner);
    }
    m_panes.SetGradientFlag(paneGradient != 0);
    m_panes.SetGradientColours(pane1, pane2);
    m_captionShown = caption != 0;
    m_labelColour = labelColour;

    if (CChartObject* only = GetOnlyMainSeries(); only && only->GetChartStyle() == kFootprintStyle)
        for (const auto& v : m_views)
            if (v->GetObject() == only)
                registry.AttachHistory(only, v.get(), kFootprintStyle);
    RelinkScales();
    UpdateTitle();
    Layout();
    update();
    return true;
}

} // namespace kh
