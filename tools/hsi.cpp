/*
 * Draws a base line from one time onwards and a set of level lines at point distances from it. The
 * constructor fills the level list, and from then on painting, cloning and saving work on that
 * list and not on the distances in the parameter block. Level prices are not stored: HsiLevelPrice
 * derives them from the base price whenever they are needed, so moving the base moves every level.
 * The same-style flag travels with the list through cloning and files.
 */
#include "tools/hsi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QIODevice>

#include "chart/model/chartio.h"
#include "chart/model/chartwindow.h"
#include "chart/model/kinds.h"
#include "indicators/kit/levellist.h"
#include "tools/kit/leveltool.h"
#include "tools/kit/pricetrack.h"

namespace kh {

namespace {

// Files below this version hold neither the same-style flag nor a level list.
constexpr int kLevelsSinceVersion = 89;

sLineAppearance LineOf(const sLineF& f)
{
    sLineAppearance a;
    // This checks the size only. The two records must also keep the same fields in the same order,
    // because the bytes are copied unchanged.
    static_assert(sizeof a == sizeof f);
    std::memcpy(&a, &f, sizeof a);
    return a;
}

} // namespace

float HsiLevelPrice(float base, float distance, int digits, bool buy)
{
    // The distance counts points, not price units: base 1.1000, distance 55 and a point of 0.0001
    // give 1.1055 for a buy and 1.0945 for a sell. The sum is done in double and narrowed once, at
    // the end.
    const double step = double(distance) * PointSize(digits);
    return CKitTool::SafePrice(float(buy ? double(base) + step : double(base) - step));
}

QString HsiLevelLabel(int n, bool buy) { return (buy ? QLatin1Char('R') : QLatin1Char('S')) + QString::number(n); }

const sToolDescriptor CToolHSI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CToolHSI",
    .headerName = u"HSI",
    .nameString = u"HSI",
    .kindName = u"HSI",
    .outputName = u"HSI",
    .paramDefault = u"HSIParam",
    .appearanceDefault = u"HSIAppearance",
    .paramSize = sizeof(sHSIParam),
    .appearanceSize = sizeof(sLineF),
    .nameAfterVersion = 16,
    .sheetCaption = u"HSI Settings",
    // No menu item and no button: the HSI is not started by the user, on purpose; pages and
    // templates that hold one show and edit it.
    .command = 33048,
};

CToolHSI::CToolHSI(IChartHost& host) : CBasePriceTool(host, kDescriptor)
{
    m_appearance = kAppearanceDefaults;
    // The built-in distances with the base line's attributes, then a stored level set when
    // "Save as Default" of the levels page wrote one.
    for (int32_t d : sHSIParam{}.distances) {
        auto level = std::make_unique<sLevelLine>();
        level->value = float(d);
        level->line = LineOf(kAppearanceDefaults);
        AddLevel(std::move(level));
    }
    LoadDefaultLevels(QString::fromUtf16(kLevelsKey));
    // Runs after the load so that built-in and stored values alike pass through SafePrice.
    for (int i = 0; i < GetLevelCount(); ++i)
        GetLevel(i)->value = SafePrice(GetLevel(i)->value);
    Construct();
}

void CToolHSI::CopyFrom(const CChartObject& other)
{
    CBasePriceTool::CopyFrom(other);
    // A source of another kind gets only the base class's copy, and copying from itself leaves the
    // levels alone.
    const auto* o = dynamic_cast<const CToolHSI*>(&other);
    if (!o || o == this)
        return;
    // The levels are copied by value first, so the clone shares no level object with its source.
    std::vector<sLevelLine> levels;
    for (int i = 0; i < o->GetLevelCount(); ++i)
        levels.push_back(*o->GetLevel(i));
    ReplaceLevels(*this, levels);
    m_sameStyle = o->m_sameStyle;
}

void CToolHSI::SetSameStyle(bool on)
{
    // The flag is kept even without a view; the levels then keep their lines until a later call
    // finds one.
    m_sameStyle = on;
    const CChartObjectView* view = GetCurrentView();
    if (!on || !view)
        return;
    const sLineAppearance base = AppearanceOf(view);
    // Overwrites the level's whole line record, marker settings included. Clearing the flag later
    // does not bring the old attributes back.
    for (int i = 0; i < GetLevelCount(); ++i)
        GetLevel(i)->line = base;
}

void CToolHSI::Paint(Gdi& dc, FILETIME, FILETIME, CChartObjectView* view)
{
    m_shown = false;
    if (!CanPaint(view))
        return;
    const sLineAppearance a = AppearanceOf(view);
    const bool buy = m_param.buy != 0;
    const int digits = GetDigits();
    m_baseY = view->PriceToY(m_param.basePrice);
    m_plotEnd = view->GetPlotRight();
    // The lines begin at the centre of the bar for the base time, not at the plot's left edge.
    const int x0 = BoundedInt(view->GetChart()->TimeToBarCentreX(m_param.time, 0));
    {
        // The inner block ends the life of this object before the marker and the price labels are
        // drawn.
        const sLabelText text(dc, m_font);
        text.Line(*this, a, view, x0, m_plotEnd, m_baseY, QStringLiteral("Base"));
        for (int i = 0; i < GetLevelCount(); ++i) {
            const sLevelLine& l = *GetLevel(i);
            const float price = HsiLevelPrice(m_param.basePrice, l.value, digits, buy);
            const int y = view->PriceToY(price);
            const QString label = HsiLevelLabel(i + 1, buy);
            text.Line(*this, l.line, view, x0, m_plotEnd, y, label);
            // Both texts end at the plot's right edge. With a level at y 200 the label hangs down
            // from 200, and the price starts 13 pixels higher, at 187.
            dc.SetTextAlign(TaRight | TaTop);
            dc.TextOut(m_plotEnd, y, label);
            dc.TextOut(m_plotEnd, y - 13, QString::number(double(price), 'f', std::clamp(digits, 0, 10)));
        }
    }
    if (view->IsSelected())
        view->DrawSquareMarker(dc, x0, m_baseY, a.lineColor);
    view->ClipToPane(dc);
    // A second pass, so that the clip is set once, after all the lines. The base label comes last
    // and lies on top where labels overlap.
    for (int i = 0; i < GetLevelCount(); ++i) {
        const sLevelLine& l = *GetLevel(i);
        view->DrawPriceLabel(dc, l.line.showMarker, l.line.lineColor, l.line.markerTextColor,
                             HsiLevelPrice(m_param.basePrice, l.value, digits, buy), digits);
    }
    view->DrawPriceLabel(dc, a.showMarker, a.lineColor, a.markerTextColor, m_param.basePrice, digits);
    m_shown = true;
}

// --- Class record: the same-style flag and the level list after the digits ---

bool CToolHSI::SaveAfterDigits(QIODevice& file) const
{
    // The flag goes first and the list second, the order in which LoadAfterDigits reads them. A
    // failed flag write skips the list.
    return chartio::Put(file, uint32_t(m_sameStyle ? 1 : 0)) && WriteLevelList(file, *this);
}

bool CToolHSI::LoadAfterDigits(QIODevice& file, int version)
{
    // Older files keep the levels the tool was built with.
    if (version < kLevelsSinceVersion)
        return true;
    uint32_t same = 0;
    // The levels are price distances, not ratios: each is mended as a price.
    const auto mend = [](std::vector<sLevelLine>& levels) {
        QStringList notes;
        for (size_t i = 0; i < levels.size(); ++i) {
            // A fresh fix for each level keeps its notes apart, so they can be prefixed with the
            // level's number, counted from 1.
            CParamFix fix({}, {});
            levels[i].value = FixedPrice(fix, levels[i].value, "Price");
            for (const QString& n : fix.Notes())
                notes << QStringLiteral("Level %1 ").arg(i + 1) + n;
        }
        return notes;
    };
    // The list is read only if the flag was. The member changes after both succeed, so a failed
    // load leaves the old flag in place.
    if (!chartio::Get(file, same) || !LoadToolLevels(file, *this, mend))
        return false;
    m_sameStyle = same != 0;
    return true;
}

} // namespace kh

KH_TOOL_KIND(kh::CToolHSI, kh::CToolHSI::kTypeId);
