/*
 * Computes range per unit of volume into one output and draws it as coloured bars. SyncWithSource
 * sets m_factor from the source's digits, and Compute passes it on, so a change of digits takes
 * effect only once both have run in that order. Colour classes are not stored: Paint works them
 * out for each visible bar from the volume and the output.
 */
#include "indicators/volatility/mfi.h"

#include "chart/model/kernels.h"
#include "chart/model/kinds.h"
#include "chart/model/objectparts.h"

namespace kh {

namespace {
constexpr sOutputLine kMFIOutputs[] = {{u"Value", 0, eWidth::I32, CIndicator::kHistogram, u"MFI: ", u"Value"}};
} // namespace

const sIndicatorDescriptor CMFI::kDescriptor = {
    .kindId = kTypeId,
    .className = u"CMFI",
    .displayName = u"Bill Williams' MFI",
    .catalogue = {kCatalogueBillWilliams, 3, u"BW MFI"},
    .key = u"Bill Williams' MFI",
    .stem = u"BWMFI",
    .paramSize = sizeof(sMFIParam),
    .appearanceSize = sizeof(sMFIAppearance),
    .outputs = kMFIOutputs,
    .ownPane = true,
    .scaleKey = u"ScaleMFI",
    .ui = eUi::Editor,
    .helpContext = 115,
    .sheetCaption = u"Bill Williams' MFI Properties",
    .dialogsName = u"BWMFI",
};

int MFIColourClass(std::span<const float> volume, std::span<const float> index, size_t i)
{
    if (i == 0 || i >= volume.size() || i >= index.size())
        return 0;
    // Both tests are strict, so an unchanged value counts as not risen: volume 100 to 100 with the
    // index going from 2 to 3 gives class 2.
    const bool volumeRose = volume[i] > volume[i - 1], indexRose = index[i] > index[i - 1];
    if (volumeRose)
        return indexRose ? 0 : 3;
    return indexRose ? 2 : 1;
}

CMFI::CMFI(IChartHost& host) : CFamilyKind(host, kDescriptor, &m_param, &m_appearance, eCursor::Named)
{
    Construct();
    SetShortName(QStringLiteral("BWMFI"));
}

void CMFI::SetSource(CChartObject* source, int) { CFamilyKind::SetSource(source, 4); }

void CMFI::SyncWithSource()
{
    CFamilyKind::SyncWithSource();
    // Without a source the earlier factor stays.
    if (!m_source)
        return;
    // Past 10^38 a float is infinite whatever the digits: the loop stops there.
    float f = 1.0f;
    // Two digits give a factor of 100; zero or fewer skip the loop and leave 1.
    for (int d = std::min(m_source->GetDigits(), 39); d > 0; --d)
        f *= 10.0f;
    m_factor = f;
}

void CMFI::Compute()
{
    CalcMarketFacilitation(Input(m_param.volume), Input(m_param.high), Input(m_param.low), Output(0), m_factor);
}

void CMFI::GetMinMax(FILETIME first, FILETIME last, float& min, float& max, int& digits)
{
    min = 0;  // the scale always reaches down to 0
    CFamilyKind::GetMinMax(first, last, min, max, digits);
}

void CMFI::Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view)
{
    if (!PaintBegins(first, last, view))
        return;
    const int n = GetBarCount();
    const std::span<const FILETIME> times = GetTimes();
    if (m_firstVisible < 0 || m_lastVisible < 0 || times.empty())
        return;
    const sMFIAppearance a = LookOf<sMFIAppearance>(view);
    const std::span<const float> out = OutputValues(0), volume = Input(m_param.volume);
    // Half the body's width, at least 1: a bar width of 10 gives 4, so the body runs from x - 4 to
    // x + 4.
    const int h = std::max(int(view->GetBarWidth() * 0.5f) - 1, 1);
    const int zeroY = view->PriceToY(0.0f);
    view->ClipToPlotArea(dc);
    const GdiPen oldPen = dc.Pen();
    const GdiBrush oldBrush = dc.Brush();
    const int end = std::min({m_lastVisible, n - 1, int(times.size()) - 1});
    for (int i = std::max(m_firstVisible, 0); i <= end; ++i) {
        COLORREF c = a.colours[MFIColourClass(volume, out, size_t(i))];
        // Markers are tried in order and each match replaces the colour, so the last one true at
        // this bar's time wins over the class colour.
        for (int m = 0; m < GetMarkerCount(); ++m) {
            IBarMarker* f = GetMarker(m);
            if (f && (f->Flags() & IBarMarker::kPaint) && f->IsTrueAtTime(times[size_t(i)]))
                c = f->PaintColor();
        }
        dc.SelectPen(GdiPen::Solid(c));
        dc.SelectBrush(GdiBrush::Solid(c));
        const int x = BoundedInt(view->TimeToX(times[size_t(i)], GetPeriod()));
        const int y = view->PriceToY(out[size_t(i)]);
        // GDI leaves out a rectangle's right and bottom edges, hence the + 1 on both; a value
        // level with the zero line still shows as one row of pixels. Ordering by min and max suits
        // values on either side of zero.
        dc.Rectangle(x - h, std::min(y, zeroY), x + h + 1, std::max(y, zeroY) + 1);
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    view->ClipToPane(dc);
    // The label takes colours[0] whatever class the last bar has.
    view->DrawPriceLabel(dc, a.showMarker, a.colours[0], a.markerTextColour, out[size_t(n - 1)], GetDigits());
}

} // namespace kh

KH_CHART_OBJECT_KIND(kh::CMFI, kh::CMFI::kTypeId);
