/*
 * Carries a tool kind's parameter and appearance blocks as plain bytes whose sizes come from the
 * descriptor, so one set of routines can default, edit, copy, save and load them. Parameter blocks
 * from stored defaults, edits and files are made fit in a copy by FixBlock and only then copied
 * over the live block, after which ParamsChanged and UpdateCaption let the kind catch up. Views
 * draw with their own appearance copy when it is large enough and otherwise with the tool's
 * template. Save and Load walk the same field order, so a change to one needs the other.
 */
#include "tools/kit/kittool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QIODevice>

#include "chart/model/atoms.h"
#include "chart/model/charthost.h"
#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/objectview.h"
#include "indicators/kit/levellist.h"
#include "platform/msgbox.h"
#include "platform/record.h"

namespace kh {

namespace {

QString Text(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

constexpr size_t kNameChars = 256;  // the scale-key name: 512 bytes
constexpr int kDigitsAfterVersion = 40;

} // namespace

// Only the addresses are kept: the blocks are members of the derived kind and are not yet
// constructed here, so nothing may read them before Construct. The descriptor is held by reference
// and must outlive the tool.
CKitTool::CKitTool(IChartHost& host, const sToolDescriptor& descriptor, void* param, void* appearance)
    : CChartObject(host), m_desc(descriptor), m_param(static_cast<uint8_t*>(param)),
      m_appearance(static_cast<uint8_t*>(appearance))
{
}

// Belongs in the body of the kind's own constructor: the virtual calls below reach only overrides
// of the class whose constructor is running.
void CKitTool::Construct()
{
    SetKind(m_desc.kindId, Text(m_desc.headerName));
    SetShortName(Text(m_desc.nameString));
    if (m_desc.outputName)
        SetLineNames({Text(m_desc.outputName)});
    SetDigits(4);
    // The copy starts from the built-in values, and those stay in m_param as the reference
    // FixBlock works against.
    std::vector<uint8_t> param(m_param, m_param + m_desc.paramSize);
    if (ReadDefaultLeading(Host(), Text(m_desc.paramDefault), param.data(), param.size())) {
        FixBlock(param);
        std::memcpy(m_param, param.data(), param.size());
    }
    ReadDefaultLeading(Host(), Text(m_desc.appearanceDefault), m_appearance, m_desc.appearanceSize);
    ParamsChanged();
    // Set before UpdateCaption because a kind may override that with an empty body, and then this
    // text stands.
    SetTexts(Text(m_desc.nameString), QString());
    UpdateCaption();
}

QString CKitTool::GetDisplayName() const { return Text(m_desc.kindName); }

sLineAppearance CKitTool::AppearanceOf(const CChartObjectView* view) const
{
    sLineAppearance a;
    // A block smaller than one line record cannot fill it, so the template is used instead.
    if (view && view->Appearance().size() >= sizeof a)
        std::memcpy(&a, view->Appearance().data(), sizeof a);
    else  // a kind whose block is no line (a text's colour) gives what it holds
        std::memcpy(&a, m_appearance, std::min<size_t>(sizeof a, m_desc.appearanceSize));
    return a;
}

bool CKitTool::BarwiseFromBlocks(const CChartObjectView& view, sBarwisePaint& paint) const
{
    if (view.IsSelected() || GetLinkedObjectCount() > 0)
        return false;
    const std::span<const uint8_t> param = ParamBytes();
    const std::vector<uint8_t> look = AppearanceBlockOf(&view);
    // Parameters, the look in use and the creation stage are joined into one state, so a change in
    // one of them changes the bytes. The stage keeps only its low 8 bits.
    paint.state.assign(param.begin(), param.end());
    paint.state.insert(paint.state.end(), look.begin(), look.end());
    paint.state.push_back(uint8_t(m_stage));
    return true;
}

std::vector<uint8_t> CKitTool::AppearanceBlockOf(const CChartObjectView* view) const
{
    if (view && view->Appearance().size() >= m_desc.appearanceSize)
        return {view->Appearance().begin(), view->Appearance().begin() + m_desc.appearanceSize};
    return {m_appearance, m_appearance + m_desc.appearanceSize};
}

COLORREF CKitTool::GetColor() const
{
    const CChartObjectView* view = GetCurrentView();
    return view ? AppearanceOf(view).lineColor : kNoColor;
}

bool CKitTool::ApplyParams(std::span<const uint8_t> block)
{
    // The size must match exactly, since the copy below writes the whole block over m_param.
    if (block.size() != m_desc.paramSize)
        return false;
    std::vector<uint8_t> copy(block.begin(), block.end());
    FixBlock(copy);
    std::memcpy(m_param, copy.data(), copy.size());
    ParamsChanged();
    UpdateCaption();
    return true;
}

void CKitTool::WriteParamDefault(std::span<const uint8_t> block) const
{
    Host().WriteDefaultValue(Text(m_desc.paramDefault), block.data(), block.size());
}

void CKitTool::WriteAppearanceDefault(std::span<const uint8_t> block) const
{
    Host().WriteDefaultValue(Text(m_desc.appearanceDefault), block.data(), block.size());
}

std::unique_ptr<CChartObjectView> CKitTool::CreateView(IChartWindow* chart)
{
    // The caller owns the view; the tool keeps a plain pointer to it as its current view, and the
    // newest view takes that place.
    auto view = std::make_unique<CChartObjectView>(this, chart);
    SetCurrentView(view.get());
    AddUse();
    return view;
}

void CKitTool::CopyFrom(const CChartObject& other)
{
    // The same kind id on both sides is what lets this tool's block sizes serve for the other's
    // memory too.
    const auto* o = dynamic_cast<const CKitTool*>(&other);
    if (!o || o->m_desc.kindId != m_desc.kindId)
        return;
    std::memcpy(m_param, o->m_param, m_desc.paramSize);
    std::memcpy(m_appearance, o->m_appearance, m_desc.appearanceSize);
    SetScaleAtom(o->GetScaleAtom());
    SetDigits(o->GetDigits());
    // A view draws with its own appearance copy, so changing the template alone would leave this
    // tool's look as it was.
    if (CChartObjectView* mine = GetCurrentView(); mine && o->GetCurrentView())
        mine->SetAppearance(o->GetCurrentView()->Appearance().data(), o->GetCurrentView()->AppearanceSize());
    ParamsChanged();
    UpdateCaption();
}

// Kinds measure a drag from this point. With a base line at y 200, grabbed at 203 and the pointer
// now at 253, the preview is drawn at 200 + 253 - 203 = 250.
void CKitTool::BeginDrag(int x, int y)
{
    m_dragX = x;
    m_dragY = y;
}

void CKitTool::MoveTo(int x, int y, FILETIME time, float value, CChartObjectView* view, int snap)
{
    // The part comes from the last successful hit test, so that must precede the move. The price
    // is bounded here because a kind's Drop may store it as given.
    Drop(m_hitPart, x, y, time, SafePrice(value), view, snap);
    // The alerts window shows the moved line's price at once.
    UpdateAlertRows();
}

void CKitTool::CreateAlert()
{
    if (!HasLinePrice()) {
        MessageBox(nullptr,
                   QStringLiteral("An alert watches the price of a tool's line: %1 has no such line.")
                       .arg(GetDisplayName()),
                   QStringLiteral("Set Alert"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    CChartObject::CreateAlert();
}

std::vector<uint8_t> CKitTool::NewAppearance(int) const
{
    return {m_appearance, m_appearance + m_desc.appearanceSize};
}

void CKitTool::UpgradeAppearance(int version, std::vector<uint8_t>& block)
{
    // Older files kept the width as a whole number.
    if (version >= m_desc.intWidthBefore || block.size() < sizeof(sLineAppearance))
        return;
    sLineAppearance a;
    std::memcpy(&a, block.data(), sizeof a);
    // A whole 2 becomes 2.0. The version test above keeps blocks that already hold a fractional
    // width from being converted again.
    a.SetWidthF(float(a.WidthI()));
    std::memcpy(block.data(), &a, sizeof a);
}

QStringList CKitTool::FixAppearance(std::vector<uint8_t>& block) const
{
    // Kinds whose block is one line with an f32 width; the others say what they hold.
    if (m_desc.appearanceSize != sizeof(sLineAppearance) || block.size() < sizeof(sLineAppearance))
        return {};
    sLineAppearance a, own;
    std::memcpy(&a, block.data(), sizeof a);
    std::memcpy(&own, m_appearance, sizeof own);
    const float w = a.WidthF();
    // NaN fails the first test and infinity the second. Zero passes, as it asks PenWidth for a
    // width taken from the bars.
    if (w >= 0 && std::isfinite(w))
        return {};
    // The template's width is tested as well, with 1 as the last resort.
    const float now = own.WidthF() >= 0 && std::isfinite(own.WidthF()) ? own.WidthF() : 1.0f;
    a.SetWidthF(now);
    std::memcpy(block.data(), &a, sizeof a);
    return {QStringLiteral("Width %1 \u2192 %2").arg(NoteNumber(w), NoteNumber(now))};
}

QStringList CKitTool::FixRatios(std::vector<uint8_t>& block, size_t offset, int count) const
{
    QStringList notes;
    for (int i = 0; i < count; ++i) {
        // With offset 16, the third ratio (i = 2) lies at bytes 24 to 27 and is noted as Level 3.
        const size_t at = offset + size_t(i) * 4;
        if (at + 4 > block.size() || at + 4 > m_desc.appearanceSize)
            break;
        float v = 0, own = 0;
        std::memcpy(&v, block.data() + at, 4);
        std::memcpy(&own, m_appearance + at, 4);
        float now = v;
        if (v != v)
            now = std::isfinite(own) ? own : 0.0f;
        else if (!(std::abs(v) <= kMaxLevelRatio))
            now = v > 0 ? kMaxLevelRatio : -kMaxLevelRatio;
        if (std::memcmp(&now, &v, 4) == 0)
            continue;
        std::memcpy(block.data() + at, &now, 4);
        notes << QStringLiteral("Level %1 Ratio %2 \u2192 %3").arg(i + 1).arg(NoteNumber(v), NoteNumber(now));
    }
    return notes;
}

int CKitTool::PenWidth(float width, const CChartObjectView* view) const
{
    // A zero width with bars 18 pixels wide gives 2; without a view it stays 0 and ends as 1.
    float w = width == 0 && view ? view->GetBarWidth() / 9.0f : width;
    // The negated test sends NaN to 1 too, and the cap below comes before the conversion, so the
    // int cannot overflow. A width of 2.7 is cut to 2.
    if (!(w >= 1))
        return 1;
    return int(std::min(w, 100.0f));
}

FILETIME CKitTool::BarTimeAt(const CChartObjectView* view, int x)
{
    const IChartWindow* chart = view ? view->GetChart() : nullptr;
    return chart ? chart->GetVisibleBarTime(chart->XToBarIndex(x)) : 0;
}

float CKitTool::SafePrice(float p)
{
    // NaN is caught first because clamp would hand it back unchanged. Infinities go through the
    // clamp and end at plus or minus kMaxPrice.
    if (p != p)
        return 0;
    return std::clamp(p, -kMaxPrice, kMaxPrice);
}

float CKitTool::FixedPrice(CParamFix& fix, float p, const char* name)
{
    const float safe = SafePrice(p);
    // Comparing bits keeps an unchanged price out of the notes; 2e30 is stored as 1e30 and noted
    // with both values.
    if (std::memcmp(&safe, &p, sizeof p) != 0)
        fix.NoteChange(name, double(p), double(safe));
    return safe;
}

QStringList CKitTool::FixBlock(std::span<uint8_t> block) const
{
    // The present block is the reference, so callers must copy the result over m_param only after
    // this returns.
    CParamFix fix(block, {m_param, m_desc.paramSize});
    FixParams(fix);
    fix.CopyTo(block);
    return fix.Notes();
}

// --- Class record ---

bool CKitTool::Save(QIODevice& file) const
{
    char16_t name[kNameChars] = {};
    // Cut to 255 characters, so the zero-filled array keeps a terminator and the record is 512
    // bytes whatever the key's length.
    const QString key = GetScaleAtom() ? GetAtomName(GetScaleAtom()).left(int(kNameChars) - 1) : QString();
    std::copy_n(reinterpret_cast<const char16_t*>(key.utf16()), key.size(), name);
    // The && chain fixes the order of the fields in the file and stops at the first failed write.
    return WriteExact(file, m_param, m_desc.paramSize) && (!m_desc.hasScaleName || WriteExact(file, name, sizeof name)) &&
           SaveExtras(file) && chartio::Put(file, uint32_t(GetDigits())) && SaveAfterDigits(file);
}

bool CKitTool::ReadParamRecord(QIODevice& file, int, std::span<uint8_t> block)
{
    return ReadExact(file, block.data(), block.size());
}

bool CKitTool::Load(QIODevice& file, int version)
{
    // Starts from the present values, so a kind reading an older, shorter form keeps them for
    // fields it does not fill. A failed read leaves m_param untouched.
    std::vector<uint8_t> block(m_param, m_param + m_desc.paramSize);
    if (!ReadParamRecord(file, version, block))
        return false;
    CLoadNotesScope::Add(GetName(), FixBlock(block));
    std::memcpy(m_param, block.data(), block.size());
    ParamsChanged();
    if (m_desc.hasScaleName && version > m_desc.nameAfterVersion) {
        char16_t name[kNameChars];
        if (!ReadExact(file, name, sizeof name))
            return false;
        // fromUtf16 without a length reads up to a zero, so one is forced into the last place.
        name[kNameChars - 1] = 0;
        const QString key = QString::fromUtf16(name);
        // An empty name leaves the present scale key alone.
        if (!key.isEmpty())
            SetScaleKey(key);
    }
    if (!LoadExtras(file, version))
        return false;
    // Files up to version 40 have no digits here; the tool then keeps those it has.
    if (version > kDigitsAfterVersion) {
        uint32_t digits = 0;
        if (!chartio::Get(file, digits))
            return false;
        // Capped while still unsigned, so a huge stored number becomes 10 and not a negative int.
        SetDigits(int(std::min<uint32_t>(digits, 10)));
    }
    if (!LoadAfterDigits(file, version))
        return false;
    // Comes last because a caption may format its price with the digits just read.
    UpdateCaption();
    return true;
}

} // namespace kh
