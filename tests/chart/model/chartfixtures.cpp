#include "chartfixtures.h"

#include <algorithm>
#include <cstring>

#include "chart/model/chartio.h"
#include "chart/model/pricescale.h"
#include "testkind.h"

namespace kh::test {

bool FakeAlert::Write(QIODevice& file) const
{
    return chartio::Put(file, uint32_t(payload.size())) && WriteExact(file, payload.constData(), size_t(payload.size()));
}

bool FakeAlert::Read(QIODevice& file, int)
{
    // The length is checked before the resize, so a damaged record can't ask for a huge buffer;
    // payloads above 4096 bytes don't read back.
    uint32_t n = 0;
    if (!chartio::Get(file, n) || n > 4096)
        return false;
    payload.resize(qsizetype(n));
    return ReadExact(file, payload.data(), n);
}

bool FakeLevel::Write(QIODevice& file) const { return chartio::Put(file, value) && chartio::Put(file, colour); }
bool FakeLevel::Read(QIODevice& file, int) { return chartio::Get(file, value) && chartio::Get(file, colour); }

TestHost::TestHost() { strip.Create(); }

std::vector<uint8_t> TestHost::ReadDefaultBlock(const QString& name)
{
    auto it = defaults.find(name);
    if (it == defaults.end())
        return {};
    return std::vector<uint8_t>(it->second.begin(), it->second.end());
}

void TestHost::WriteDefaultValue(const QString& name, const void* data, size_t size)
{
    defaults[name] = QByteArray(static_cast<const char*>(data), qsizetype(size));
}

void TestHost::ForgetAlert(CBaseAlert* alert)
{
    // Only the pointer value is recorded and compared; the alert itself isn't touched here.
    forgotten.push_back(alert);
    alertsWindow.erase(std::remove(alertsWindow.begin(), alertsWindow.end(), alert), alertsWindow.end());
}

std::unique_ptr<CBaseAlert> TestHost::CreateObjectAlert(CChartObject*)
{
    auto a = std::make_unique<FakeAlert>();
    // EditSettings returns this flag, so a test clears confirmNewAlerts beforehand to have new
    // alerts declined.
    a->confirm = confirmNewAlerts;
    return a;
}

float FakeChart::TimeToBarCentreX(FILETIME time, int) const
{
    if (times.empty())
        return 0;
    // Subtracting as doubles lets a time before the first bar come out negative. With left 0 and
    // width 10, three minutes after the first bar gives 35.
    const double minutes = (double(time) - double(times.front())) / double(60 * kFileTimePerSecond);
    return float(left + (minutes + 0.5) * barWidth);
}

float FakeChart::BarToXForPeriod(int period, int n) const
{
    // Counts on from the centre of the last bar, n = 0 being the first slot after it. Ten bars of
    // width 10 from left 0 end at 95, so period 5 and n = 0 give 145.
    const float lastX = float(left) + (float(times.size()) - 0.5f) * barWidth;
    return lastX + float(n + 1) * float(std::max(period, 1)) * barWidth;
}

int FakeChart::XToBarIndex(int x) const { return int((x - left) / barWidth); }

FILETIME FakeChart::GetVisibleBarTime(int index) const
{
    return index >= 0 && size_t(index) < times.size() ? times[size_t(index)] : 0;
}

CPriceScale* FakeChart::FindPriceScaleInArea(const IChartPane* pane, ATOM key, const CChartObjectView* asking) const
{
    // The asking view is skipped so that it can't be handed its own scale.
    for (CChartObjectView* v : views)
        if (v != asking && v->GetPane() == pane && v->GetScaleAtom() == key && v->GetScale())
            return v->GetScale();
    return nullptr;
}

CTestSeries::CTestSeries(IChartHost& host) : CIndicator(host)
{
    SetKind(kTypeId, QStringLiteral("Test Series"));
    SetTexts(QStringLiteral("Test Series"), {});
    SetScaleKey(QStringLiteral("TEST"));
    SetSymbolAndTitle(QStringLiteral("TEST"), QStringLiteral("TEST, 1 min"));
    SetLineNames({QStringLiteral("Close")});
    SetDigits(4);
}

void CTestSeries::SetBars(std::vector<FILETIME> times, std::vector<float> close, int period)
{
    std::lock_guard g(BufferLock());
    m_times = std::move(times);
    m_close = std::move(close);
    // Keeps at least one element, so GetSeries(0) points at a real value even with no bars.
    m_close.resize(std::max<size_t>(m_close.size(), 1));
    m_period = period;
    SetBarCount(int(m_times.size()));
    SetPeriod(period);
    SetCalculated();
    SetValid(true);
}

void CTestSeries::GetVisibleRange(int& first, int& last, FILETIME firstTime, FILETIME lastTime)
{
    first = last = -1;
    for (size_t i = 0; i < m_times.size(); ++i) {
        if (m_times[i] >= firstTime && first < 0)
            first = int(i);
        if (m_times[i] <= lastTime)
            last = int(i);
    }
    // A window lying between two bars leaves first one above last, as 0:30 to 0:45 gives 1 and 0;
    // that counts as nothing visible.
    if (first < 0 || last < first)
        first = last = -1;
    m_firstVisible = first;
    m_lastVisible = last;
}

void RegisterTestKinds(CChartObjectKinds& kinds)
{
    kinds.Add<CTestSeries>(CTestSeries::kTypeId);
    kinds.Add<CTestKind>(CTestKind::kTypeId);
}

void RegisterTestToolCommands(CChartObjectKinds& tools)
{
    // Creates no object: a TestFactory reads just the identities here and makes its objects from
    // its other table.
    const auto none = [](IChartHost&) { return std::unique_ptr<CChartObject>(); };
    tools.Add(1, none, 0, [] { return sKindIdentity{.command = 32838, .cursor = 288}; });
    tools.Add(2, none, 0, [] { return sKindIdentity{.command = 32870, .cursor = 289}; });
    tools.Add(4, none, 0, [] { return sKindIdentity{.command = 32876, .cursor = 288}; });
}

FILETIME Minute(int m)
{
    constexpr FILETIME kDay = 13'350'000'000'000'000'000ull / 100;  // a fixed day in 2024
    // Rounds down to the start of the day, so Minute(0) is midnight.
    return kDay - kDay % kFileTimePerDay + FILETIME(m) * 60 * kFileTimePerSecond;
}

QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill is needed before any are compared.
    img.fill(Qt::white);
    return img;
}

COLORREF PixelAt(const QImage& img, int x, int y) { return ColorRefOfPixel(img.pixel(x, y)); }

} // namespace kh::test
