/*
 * Evaluates a condition over the lines of other chart objects and turns it into one value per bar,
 * which either marks a target object or is drawn as an indicator line. The condition block names
 * its objects by registry index; SetConditionBlock resolves these to pointers and takes use
 * counts, and ReleaseParts gives them back. Compute, the readiness checks and IsTrueAtTime give
 * zeros or false until that binding exists. Load and SetSourceIndices change only the block, so a
 * binding has to follow them before the fiber yields values.
 */
#include "indicators/kpaint/fiber.h"

#include <algorithm>
#include <cstring>

#include <QIODevice>

#include "chart/model/chartio.h"
#include "chart/model/kinds.h"
#include "chart/model/legacyalertsize.h"
#include "chart/model/objectview.h"
#include "indicators/kpaint/fibercalc.h"

namespace kh {

namespace {

constexpr sOutputLine kOutputs[] = {{u"Value", 4, eWidth::F32, CIndicator::kLine, u"KP: ", u"Value"}};

// The caller keeps offset plus value size within the block: the constructor's last write, 4 bytes
// at 4148, ends exactly at kParamSize, 4152.
template <class T>
void PutAt(uint8_t* block, size_t offset, T value)
{
    std::memcpy(block + offset, &value, sizeof value);
}

// Null and objects outside the indicator family give 0, so Compute takes two such operands as
// having the same period.
int PeriodOf(const CChartObject* o)
{
    const auto* i = dynamic_cast<const CIndicator*>(o);
    return i ? i->GetPeriod() : 0;
}

} // namespace

const sIndicatorDescriptor CFiber::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CFiber",
    .displayName = u"Fiber (Custom Indicator-I)",
    .key = u"KPaint",
    .stem = u"Fiber",
    .paramSize = kParamSize,
    .appearanceSize = sizeof(sFiberAppearance),
    .outputs = kOutputs,
    .scaleKey = u"KPaintFiber",
    .seriesField = 2052,
    .priceMarkers = 1,
    .ui = eUi::None,
};

CFiber::CFiber(IChartHost& host)
    : CKitIndicator(host, kDescriptor, m_param, &m_appearance), m_live(std::make_unique<sKPaintConditions>()),
      m_backup(std::make_unique<sKPaintConditions>())
{
    PutAt(m_param, 2056, int32_t(-1));
    PutAt(m_param, 2068, int32_t(9));
    PutAt(m_param, 4144, uint32_t(220));
    PutAt(m_param, 4148, uint32_t(0xDC0000));
    // The condition block must exist by now, because the label comes from MakeLabel, which reads
    // it through GetName.
    Construct();
    SetDigits(4);
}

// Without this, the operands would keep use counts nobody gives back, and the target's marker list
// would point at a destroyed fiber.
CFiber::~CFiber()
{
    ReleaseParts();
}

// ---------------------------------------------------------------- parts

std::vector<int> CFiber::SlotsInUse() const
{
    int slots[2 * sKPaintConditions::kRows];
    const int n = KPaintSlotsInUse(*m_live, slots);
    std::vector<int> out(slots, slots + n);
    out.push_back(kTargetSlot);
    return out;
}

bool CFiber::SetConditionBlock(IChartRegistry& registry)
{
    // A copy, so that the argument does not refer to the very block the other overload assigns to.
    const sKPaintConditions block = *m_live;
    return SetConditionBlock(block, registry);
}

// Drops the old binding, then resolves, counts and publishes the new one. On false the new block
// is kept but the fiber stays unbound.
bool CFiber::SetConditionBlock(const sKPaintConditions& block, IChartRegistry& registry)
{
    ReleaseParts();
    *m_live = block;
    m_registry = &registry;
    SetOwnPane(UsedAsIndicator());
    // Every part is found before any use is taken: a missing one leaves nothing counted.
    std::array<sPart, kSlots> parts{};
    for (int s : SlotsInUse()) {
        CChartObject* o = registry.GetChartObjectAt(Slot(s).object);
        // A fiber naming itself is refused, as it would wait for its own values.
        if (!o || o == this)
            return false;
        parts[size_t(s)].object = o;
    }
    CChartObject* first = parts[0].object;
    // The registry counts one use of the fiber's source while the fiber is registered: when the
    // source changes under a registered fiber, that use moves with it.
    if (registry.IndexOfChartObject(this) >= 0 && m_source != first) {
        first->AddUse();
        if (m_source)
            m_source->ReleaseUse();
    }
    for (int s : SlotsInUse()) {
        // Slot 0 is the source, whose use is counted separately above, so it stays uncounted here
        // and ReleaseParts leaves it alone. An object standing in two other slots gets two uses,
        // each given back by its own slot.
        if (s == 0)
            continue;
        parts[size_t(s)].object->AddUse();
        parts[size_t(s)].counted = true;
    }
    // The parts and the flag are set before the calls below, since TargetObject,
    // IsSourceCalculated and Compute all answer as unbound until then.
    m_parts = parts;
    m_bound = true;
    parts[kTargetSlot].object->AddMarker(this);
    SetSource(first, m_live->First(0).line);
    SyncWithSource();
    RebuildLabel();
    return true;
}

// Repeated calls are harmless: the flag lets only the first one after a binding give back uses. It
// calls into the bound objects, so they must still be alive.
void CFiber::ReleaseParts()
{
    if (!m_bound)
        return;
    m_bound = false;
    for (sPart& p : m_parts) {
        if (p.counted && p.object)
            p.object->ReleaseUse();
        p.counted = false;
    }
    if (CChartObject* target = m_parts[kTargetSlot].object)
        target->RemoveMarker(this);
    // The objects may go now: a later object at one's address is none of the fiber's.
    m_parts = {};
}

void CFiber::ClearValues()
{
    // This runs outside a calculation pass, so the lock keeps painting and other readers away from
    // half-cleared values.
    std::lock_guard g(BufferLock());
    std::span<float> out = Output(0);
    std::fill(out.begin(), out.end(), 0.0f);
}

// Keeps the stored indices in step with the registry. When index 3 is removed, a slot holding 5
// becomes 4, one holding 2 stays, and one holding 3 loses its object.
void CFiber::OnObjectRemoved(int index)
{
    bool lost = false;
    for (int s : SlotsInUse()) {
        int32_t& i = Slot(s).object;
        if (i > index) {
            --i;
        } else if (i == index) {
            lost = true;
            // The registry gives back no use of a source it no longer holds.
            if (s == 0)
                m_source = nullptr;
        }
    }
    if (!lost)
        return;
    // One of its objects left: the fiber lets go of all of them and is 0 everywhere; the index
    // stays as it was, naming no object the fiber reads.
    ReleaseParts();
    ClearValues();
}

std::vector<int32_t> CFiber::SourceIndices() const
{
    std::vector<int32_t> out;
    for (int s : SlotsInUse())
        out.push_back(Slot(s).object);
    return out;
}

// Takes the indices in the order SourceIndices gives them, target last; surplus entries are
// ignored and missing ones leave their slots as they were. Bound pointers do not change here.
void CFiber::SetSourceIndices(const std::vector<int32_t>& indices)
{
    const std::vector<int> slots = SlotsInUse();
    for (size_t k = 0; k < slots.size() && k < indices.size(); ++k)
        Slot(slots[k]).object = indices[k];
}

// ---------------------------------------------------------------- calculation

void CFiber::Compute()
{
    std::span<float> out = Output(0);
    // Zeros go in first, so every early return below leaves the condition false on all bars.
    std::fill(out.begin(), out.end(), 0.0f);
    if (!m_bound)
        return;
    const CChartObject* first = m_parts[0].object;
    const QString symbol = first->GetSymbolName();
    const int period = PeriodOf(first);
    const float* lines[2 * sKPaintConditions::kRows] = {};
    size_t n = out.size();
    for (int s : SlotsInUse()) {
        if (s == kTargetSlot)
            continue;
        const CChartObject* o = m_parts[size_t(s)].object;
        // Every line must be of the same symbol and period, or nothing is true.
        if (PeriodOf(o) != period || o->GetSymbolName() != symbol)
            return;
        lines[s] = o->GetSeries(Slot(s).line);
        if (!lines[s] || o->GetBarCount() <= 0)
            return;
        // Only bars present in every operand are evaluated. With 500 outputs, operands of 480 and
        // 500 bars and 490 bars of its own, n is 480 and the last 20 values stay 0.
        n = std::min(n, size_t(o->GetBarCount()));
    }
    // A negative bar count is raised to 0 before the cast, which would otherwise turn it into a
    // huge size.
    n = std::min(n, size_t(std::max(GetBarCount(), 0)));
    EvaluateKPaint(*m_live, lines, out.first(n));
}

bool CFiber::IsSourceCalculated() const
{
    if (!m_bound)
        return false;
    // The target is left out because its values are not read; if it is also an operand, its
    // operand slot is checked.
    for (int s : SlotsInUse())
        if (s != kTargetSlot && !m_parts[size_t(s)].object->IsCalculated())
            return false;
    return true;
}

bool CFiber::CanCalculate() const
{
    if (!IsSourceCalculated())
        return false;
    for (int s : SlotsInUse())
        if (s != kTargetSlot && !m_parts[size_t(s)].object->IsValid())
            return false;
    return true;
}

bool CFiber::DependsOn(const CChartObject* other) const
{
    // Unused slots hold null, so a null argument would otherwise match one of them.
    if (!other)
        return false;
    return std::any_of(m_parts.begin(), m_parts.end(), [other](const sPart& p) { return p.object == other; })
           || GetSource() == other;
}

bool CFiber::IsTrueAtTime(FILETIME barTime)
{
    std::lock_guard g(BufferLock());
    if (!m_bound)
        return false;
    // The index is checked against both the bar count and the output size, which may differ until
    // the outputs are resized.
    const int i = FindBar(barTime);
    const std::span<const float> v = OutputValues(0);
    return i >= 0 && i < GetBarCount() && size_t(i) < v.size() && v[size_t(i)] > 0.0f;
}

// ---------------------------------------------------------------- texts and drawing

QString CFiber::GetName() const
{
    const QString name = m_live->Name();
    return name.isEmpty() ? QStringLiteral("KPaint") : name;
}

QString CFiber::GetDisplayName() const
{
    return GetName() + QStringLiteral(" / ") + GetTitle();
}

int CFiber::PlotStyle(int) const
{
    return int(BlockOf<sFiberAppearance>(AppearanceOf(GetCurrentView())).plotStyle);
}

void CFiber::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
{
    // When the fiber only marks its target, min, max and digits keep what the caller passed in.
    if (UsedAsIndicator())
        CKitIndicator::GetMinMax(first, last, min, max, digits);
}

void CFiber::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    // Styles past dots draw nothing.
    if (UsedAsIndicator() && PlotStyle(0) <= kDots)
        CKitIndicator::Paint(dc, first, last, view);
}

int CFiber::CheckPoint(int bar, int x, int y, CChartObjectView* view)
{
    return UsedAsIndicator() && bar >= 0 ? CKitIndicator::CheckPoint(bar, x, y, view) : 0;
}

void CFiber::AddPriceMarkers(FILETIME time, std::vector<sPriceMarker>& markers)
{
    if (UsedAsIndicator())
        CKitIndicator::AddPriceMarkers(time, markers);
}

COLORREF CFiber::GetColor() const
{
    if (!GetCurrentView())
        return kNoColor;
    // Several flags may be set at once; the indicator's line colour goes before the paint colour,
    // and that before the mark colour.
    const uint32_t f = m_live->flags;
    if (f & kKPaintIndicator)
        return CKitIndicator::GetColor();
    if (f & kKPaintPaint)
        return m_live->paintColour;
    if (f & kKPaintMark)
        return m_live->markColour;
    return kNoColor;
}

// ---------------------------------------------------------------- record

void CFiber::SetPropertiesBlock(const void* block, size_t size)
{
    if (!block || size != sizeof(sKPaintConditions))
        return;
    auto copy = std::make_unique<sKPaintConditions>();
    std::memcpy(copy.get(), block, sizeof *copy);
    // Once a registry is known the new block is bound at once; before that it is only stored.
    if (m_registry)
        SetConditionBlock(*copy, *m_registry);
    else
        *m_live = *copy;
}

bool CFiber::Save(QIODevice& file) const
{
    // The trailing zero word tells Load that no legacy alert record follows.
    return file.write(reinterpret_cast<const char*>(m_live.get()), sizeof *m_live) == qint64(sizeof *m_live)
           && chartio::Put(file, uint32_t(0));
}

bool CFiber::Load(QIODevice& file, int version)
{
    auto block = std::make_unique<sKPaintConditions>();
    if (file.read(reinterpret_cast<char*>(block.get()), sizeof *block) != qint64(sizeof *block))
        return false;
    // The block is read and tidied in a separate copy, so a short read leaves the present
    // condition and binding untouched.
    ClearUnusedKPaintParts(*block);
    ReleaseParts();
    *m_live = *block;
    SetOwnPane(UsedAsIndicator());
    RebuildLabel();
    // Version 27 ends after the block, while version 28 goes on with the word read below.
    if (version < kLegacyAlertVersion)
        return true;
    uint32_t legacy = 0;
    if (!chartio::Get(file, legacy))
        return false;
    if (!legacy)
        return true;
    // The legacy alert is never acted on and is not written again: its record is passed over
    // whole, or the record fails.
    const qint64 size = alerts::LegacyRecordSize(version);
    if (chartio::Remaining(file) < size)
        return false;
    return file.skip(size) == size;
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CFiber, kh::CFiber::kTypeId);
