// The main series over a real history: builds of every style and their bounds, the series' texts,
// ranges, hit test and snapping, the class record at its version gates, the MetaStock records,
// the defaults in the settings store and the kind's registration.

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "chart/model/objectrecord.h"
#include "chart/model/paramfix.h"
#include "chart/model/pricescale.h"
#include "seriesfixtures.h"

namespace kh::test {
namespace {

// A two-sided random walk around 1.1 (steps of 5 points), one bar a minute.
std::vector<sBar> Walk(int n, uint32_t seed = 7)
{
    std::vector<sBar> bars;
    float price = 1.1f;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float step = float(int((seed >> 16) % 11) - 5) * 0.0005f;
        const float open = price;
        price += step;
        const float high = std::max(open, price) + 0.0003f, low = std::min(open, price) - 0.0002f;
        bars.push_back(Quote(Minute(i), {open, high, low, price}, {open + 0.0002f, high + 0.0002f, low + 0.0002f, price + 0.0002f}));
        bars.back().volume = 10 + seed % 50;
        bars.back().ticks = 1 + seed % 9;
    }
    return bars;
}

struct SeriesFixture : ::testing::Test {
    SeriesHost host;
    std::unique_ptr<CHistory> history;
    std::unique_ptr<CBaseData> series = std::make_unique<CBaseData>(host);

    void Attach(const std::vector<sBar>& bars, const sSymbolRecord& record, int period = 1, bool active = true,
                uint32_t source = 0)
    {
        history = MakeHistory(bars, record, period, active, source);
        series->SetDataSource(history.get());
        series->SetSymbolAndPeriod(QStringLiteral("TEST"), period);
        series->Calculate();
    }

    int Count() const { return series->GetBarCount(); }
    float At(int line, int bar) const { return series->GetSeries(line)[bar]; }
    // A series read from a chart record of the current version; null when the read fails.
    std::unique_ptr<CBaseData> Loaded(const QByteArray& record)
    {
        QBuffer in;
        in.setData(record);
        in.open(QIODevice::ReadOnly);
        auto loaded = std::make_unique<CBaseData>(host);
        return loaded->Load(in, 93) ? std::move(loaded) : nullptr;
    }
};

TEST_F(SeriesFixture, ANewSeries)
{
    EXPECT_EQ(series->GetTypeId(), CBaseData::kTypeId);
    EXPECT_EQ(series->GetKindName(), QStringLiteral("Base Data"));
    EXPECT_EQ(series->GetLabel(), QStringLiteral("Candles"));
    EXPECT_TRUE(series->GetName().isEmpty());
    EXPECT_EQ(series->GetChartStyle(), kStyleCandles);
    EXPECT_EQ(series->GetDigits(), 4);
    EXPECT_EQ(series->GetMaxBars(), 50000);
    EXPECT_EQ(series->GetKagiAmount(), 0.005f);
    EXPECT_EQ(series->SessionDelimiterColour(), 0xAABBA2u);
    EXPECT_EQ(series->HiddenSessionStart().wHour, 16);
    EXPECT_EQ(series->HiddenSessionEnd().wMinute, 59);
    EXPECT_EQ(series->GetLineCount(), 16);
    EXPECT_EQ(series->GetLineName(9), QStringLiteral("Volume Up"));
    EXPECT_EQ(series->GetLineName(13), QStringLiteral("Open Interest"));
    EXPECT_EQ(GetAtomName(series->GetShortNameAtom()), QStringLiteral("BaseData"));
    // No history: no bars, nothing loaded, every line readable.
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(series->IsDataLoaded());
    EXPECT_TRUE(series->GetTimes().empty());
    for (int i = -1; i <= 16; ++i)
        EXPECT_NE(series->GetSeries(i), nullptr);
    EXPECT_EQ(series->GetSourceText(), QStringLiteral("0 bars"));
    EXPECT_EQ(series->GetLastTime(), 0u);
    series->Calculate();
    EXPECT_EQ(Count(), 0);
}

TEST_F(SeriesFixture, DefaultsComeFromTheSettingsStoreWhenTheirSizeIsRight)
{
    sBaseDataParam p;
    p.style = kStyleRenko;
    p.renkoBrick = 7;
    sBaseDataAppearance a;
    a.upColour = 0x123456;
    host.WriteDefaultValue(QStringLiteral("BaseDataParam"), &p, sizeof p);
    host.WriteDefaultValue(QStringLiteral("BaseDataAppearance"), &a, sizeof a);
    CBaseData stored(host);
    EXPECT_EQ(stored.Param().style, kStyleRenko);
    EXPECT_EQ(stored.Param().renkoBrick, 7);
    EXPECT_EQ(stored.ObjectAppearance().upColour, 0x123456u);
    EXPECT_EQ(stored.NewAppearance(0).size(), 52u);

    // A value of another size is not used.
    host.WriteDefaultValue(QStringLiteral("BaseDataParam"), &p, sizeof p - 1);
    EXPECT_EQ(CBaseData(host).Param().style, kStyleCandles);
}

TEST_F(SeriesFixture, TitleFromSymbolPeriodAndContinuousMode)
{
    struct Case {
        int period;
        uint32_t mode;
        const char* title;
    };
    const Case cases[] = {
        {5, 1, "EURUSD, 5 min [Cont]"},   {1439, 0, "EURUSD, 1439 min"},     {1440, 2, "EURUSD, Daily [AdjCont]"},
        {10080, 3, "EURUSD, Weekly [ActCont]"}, {40320, 4, "EURUSD, Monthly [AdjActCont]"},
        {120960, 0, "EURUSD, Quarterly"}, {241920, 0, "EURUSD, Semi-Annual"}, {483840, 5, "EURUSD, Annual"},
        {2000, 0, "EURUSD"},
    };
    for (const Case& c : cases) {
        CHistory h(QStringLiteral("EURUSD"), c.period, c.mode, QString());
        series->SetDataSource(&h);
        series->SetSymbolAndPeriod(QStringLiteral("EURUSD"), c.period);
        EXPECT_EQ(series->GetTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(series->GetName(), QString::fromLatin1(c.title));
        EXPECT_EQ(series->GetDisplayName(), QString::fromLatin1(c.title));
        EXPECT_EQ(series->GetContinuousMode(), int(c.mode));
        series->SetDataSource(nullptr);
    }
    EXPECT_EQ(series->GetSymbolName(), QStringLiteral("EURUSD"));
    EXPECT_TRUE(series->IsSymbol(QStringLiteral("EURUSD")));
    EXPECT_EQ(GetAtomName(series->GetScaleAtom()), QStringLiteral("EURUSD"));
    ASSERT_NE(series->GetSymbol(), nullptr);
    EXPECT_EQ(series->GetSymbol()->GetName(), QStringLiteral("EURUSD"));
}

TEST_F(SeriesFixture, TwoConsecutiveBuildsOfEveryStyleStayWithinTheChartLimit)
{
    // ChartMaxBars + 250 bars, as a history request brings them.
    Attach(Walk(2750), SymbolRecord(1, 4));
    ASSERT_TRUE(series->IsDataLoaded());
    for (int style : {kStyleBars, kStyleCandles, kStyleLinear, kStylePointFigure, kStyleKagi, kStyleRenko,
                      kStyleLineBreak, kStyleHeikinAshi, kStyleDots, kStyleRangeBars, kStylePitBars, kStyleBarsNoOpen}) {
        SCOPED_TRACE(style);
        series->SetChartStyle(style);
        for (int build = 0; build < 2; ++build) {
            // A quote changes the last bar between the builds.
            std::vector<sBar> bars = history->CopyBars();
            sBar last = bars.back();
            last.close1 += 0.0031f * float(build + 1);
            history->MergeBar(last);
            series->Calculate();
            const int n = Count();
            ASSERT_GT(n, 0);
            ASSERT_LE(n, 2500);
            const std::span<const FILETIME> times = series->GetTimes();
            ASSERT_EQ(times.size(), size_t(n));
            EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
            double sum = 0;
            for (int line = 0; line < kSeriesLines; ++line)
                for (int i = 0; i < n; ++i)
                    sum += series->GetSeries(line)[i];
            EXPECT_EQ(sum, sum);
            EXPECT_EQ(series->GetLastTime(), times.back());
        }
    }
}

TEST_F(SeriesFixture, HistoriesWithoutBarsToShow)
{
    // Records all empty: zero bars, and loaded.
    std::vector<sBar> empty;
    for (int i = 0; i < 3; ++i) {
        empty.push_back(Close(Minute(i), 1));
        empty.back().flags = 0;
    }
    Attach(empty, SymbolRecord(3, 2));
    EXPECT_TRUE(series->IsDataLoaded());
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(series->GetSourceText(), QStringLiteral("0 bars"));

    // A history that has not received data builds nothing.
    CHistory waiting(QStringLiteral("TEST"), 1, 0, QString());
    series->SetDataSource(&waiting);
    series->Calculate();
    EXPECT_FALSE(series->IsDataLoaded());
    series->SetDataSource(nullptr);
}

TEST_F(SeriesFixture, LoadBarsBuildsFromTheInfoRecord)
{
    history = MakeHistory({Close(Minute(0), 1.5f), Close(Minute(1), 1.6f)}, SymbolRecord(3, 1));
    series->SetDataSource(history.get());
    series->SetSymbolAndPeriod(QStringLiteral("TEST"), 1);
    sHistoryInfo info{};
    info.symbol = SymbolRecord(3, 1);
    std::memcpy(info.symbol.description, "\xcf\xf0\xe8\xec\xe5\xf0", 6);  // cp1251
    info.count = 0;
    series->LoadBars(info);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(series->GetDigits(), 1);
    EXPECT_EQ(series->GetDescription(), QString::fromUtf8("Пример"));
    info.count = 2;
    series->LoadBars(info);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(series->GetTitle(), QStringLiteral("TEST, 1 min"));
    EXPECT_EQ(series->GetSourceText(), QStringLiteral("2 bars"));
    // The history's texts tag the long description.
    sHistoryInfo snapshot{};
    history->GetInfoRecord(snapshot);
    history->ApplySnapshot(snapshot, QStringLiteral("one"), QStringLiteral("two"));
    EXPECT_EQ(series->GetLongDescription(), QString::fromUtf8("Пример [two]"));
}

// A new chart is calculated before its symbol's record comes, often before its bars: it keeps its
// digits and builds the prices as they are, then takes the record's decimals at the next
// calculation, whatever came in between.
TEST_F(SeriesFixture, TheDecimalsComeWithTheSymbolsRecordWhenEverItArrives)
{
    history = std::make_unique<CHistory>(QStringLiteral("TEST"), 1, 0, QString());
    series->SetDataSource(history.get());
    series->SetSymbolAndPeriod(QStringLiteral("TEST"), 1);
    series->LoadBars();
    series->Calculate();  // on attaching: no bars, no record
    EXPECT_EQ(series->GetDigits(), 4);

    history->BeginSync();
    history->AddPending();
    const std::vector<sBar> bars = {Close(Minute(0), 1.23456f), Close(Minute(1), 1.23467f)};
    history->AddHistoryPart(bars);
    history->CompareBlock(sHistoryBlockHead{}, 0);
    series->Calculate();
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(series->GetDigits(), 4) << "no decimals of a record that has not come";
    EXPECT_FLOAT_EQ(At(kLineClose, 1), 1.23467f) << "not rounded to a whole number";

    history->SetSymbolRecord(SymbolRecord(3, 3));
    series->Calculate();
    EXPECT_EQ(series->GetDigits(), 3);
    EXPECT_FLOAT_EQ(At(kLineClose, 0), 1.235f);
    EXPECT_FLOAT_EQ(At(kLineClose, 1), 1.235f);
}

TEST_F(SeriesFixture, QuoteKindsOfTheRecordChooseTheSides)
{
    const sBar q = Quote(Minute(0), {1, 1, 1, 1.2f}, {1, 1, 1, 1.4f});
    struct Case {
        uint32_t kind;
        bool twoSided;
    };
    for (Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}, Case{4, false}, Case{127, true}}) {
        SCOPED_TRACE(c.kind);
        series = std::make_unique<CBaseData>(host);
        sBaseDataParam p = series->Param();
        p.forexMode = kModeAsk;
        series->SetParam(p);
        Attach({q}, SymbolRecord(c.kind, 1));
        EXPECT_EQ(series->IsTwoSided(), c.twoSided);
        EXPECT_FLOAT_EQ(At(kLineClose, 0), c.twoSided ? 1.4f : 1.2f);
        EXPECT_FLOAT_EQ(series->GetLastPrice(), c.twoSided ? 1.4f : 1.2f);
    }
}

TEST_F(SeriesFixture, InvertedChartsShowOtherDigits)
{
    const int table[][2] = {{0, 7}, {1, 7}, {2, 6}, {3, 5}, {4, 4}, {5, 3}, {6, 2}, {7, 1}, {9, 1}, {10, 10}};
    sBaseDataParam p = series->Param();
    p.inverted = 1;
    series->SetParam(p);
    for (const auto& row : table) {
        series->SetDigits(row[0]);
        EXPECT_EQ(series->GetDigits(), row[1]) << row[0];
    }
    Attach({Bar(Minute(0), 2, 4, 1, 2.5f), Bar(Minute(1), 2, 4, 0, 4)}, SymbolRecord(3, 2));
    EXPECT_EQ(At(kLineHigh, 0), 1);
    EXPECT_EQ(At(kLineLow, 0), 0.25f);
    EXPECT_EQ(At(kLineOpen, 1), 1);  // a zero price: a flat bar at 1.0
    EXPECT_EQ(series->GetLastBuiltPrice(), 0.25f);
    EXPECT_EQ(series->GetDigits(), 6);
}

TEST_F(SeriesFixture, RangeBarsLimitTheDigitsAndKagiReplacesItsAmount)
{
    sBaseDataParam p = series->Param();
    p.style = kStyleRangeBars;
    series->SetParam(p);
    Attach({Close(Minute(0), 1), Close(Minute(1), 2)}, SymbolRecord(3, 10));
    EXPECT_EQ(series->GetDigits(), 9);

    p.style = kStyleKagi;
    p.kagiBreak = 30;
    series->SetParam(p);
    series->SetDigits(2);
    series->BuildStyleBars();
    EXPECT_FLOAT_EQ(series->GetKagiAmount(), 0.3f);
}

TEST_F(SeriesFixture, TradingDaysAndHiddenSession)
{
    // Session 18:00 to 17:00 runs over midnight: the day starts at 18:00.
    Attach({Close(Utc(0, 12, 0), 1)}, SymbolRecord(3, 2, 18, 17));
    const int d = int(Utc(0, 0, 0) / kFileTimePerDay);
    EXPECT_EQ(series->TradingDayOfTime(Utc(0, 17, 59)), d - 1);
    EXPECT_EQ(series->TradingDayOfTime(Utc(0, 18, 0)), d);
    EXPECT_EQ(series->TradingDayOfTime(Utc(1, 3, 0)), d);
    Attach({Close(Utc(0, 12, 0), 1)}, SymbolRecord(3, 2, 9, 17));
    EXPECT_EQ(series->TradingDayOfTime(Utc(0, 8, 0)), d);

    SYSTEMTIME s{}, e{};
    s.wHour = 16;
    e.wHour = 23;
    e.wMinute = 59;
    series->SetHiddenSession(true, s, e);
    EXPECT_TRUE(series->IsInHiddenSession(Utc(0, 23, 59, 59)));
    EXPECT_FALSE(series->IsInHiddenSession(Utc(0, 15, 59)));
    s.wHour = 22;
    e.wHour = 2;
    series->SetHiddenSession(true, s, e);
    EXPECT_FALSE(series->IsInHiddenSession(Utc(0, 23, 0)));
    // Hidden bars take no part in the build.
    s.wHour = 10;
    e.wHour = 10;
    series->SetHiddenSession(true, s, e);
    Attach({Close(Utc(0, 9, 0), 1), Close(Utc(0, 10, 30), 2), Close(Utc(0, 11, 0), 3)}, SymbolRecord(3, 2));
    EXPECT_EQ(Count(), 2);
}

TEST_F(SeriesFixture, CursorAndValueTexts)
{
    Attach({Bar(Minute(0), 1.25f, 1.5f, 1.125f, 1.375f, 1234567, 3)}, SymbolRecord(3, 3));
    EXPECT_EQ(series->GetCursorValueAsText(QStringLiteral("T"), Minute(0), nullptr),
              QStringLiteral("T\n\nO: 1.250\nH: 1.500\nL: 1.125\nC: 1.375\nVol: 1234K"));
    // No bar at the time: the heading only.
    EXPECT_EQ(series->GetCursorValueAsText(QStringLiteral("T"), Minute(5), nullptr), QStringLiteral("T\n\n"));
    SYSTEMTIME s{}, e{};
    series->SetHiddenSession(true, s, e);
    EXPECT_TRUE(series->GetCursorValueAsText(QStringLiteral("T"), Minute(5), nullptr).startsWith(QStringLiteral("T\nHidden session\n\n")));

    struct Case {
        int line, bar, label;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 1, "Open: 1.250"}, {1, 0, 1, "High: 1.500"}, {2, 0, 0, "1.125"},  {3, 0, 1, "Close: 1.375"},
        {4, 0, 1, "Vol: 1234K"},  {4, 0, 0, "1234K"},       {5, 0, 1, ""},       {13, 0, 1, ""},
        {0, 1, 1, ""},            {0, -1, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(series->GetValueText(c.line, c.bar, c.label), QString::fromLatin1(c.text)) << c.line << "," << c.bar;
    EXPECT_EQ(series->GetLastValueText(3, 1), QStringLiteral("Close: 1.375"));

    // Two-sided symbols name the display mode; inverted charts say so.
    series = std::make_unique<CBaseData>(host);
    sBaseDataParam p = series->Param();
    p.inverted = 1;
    p.forexMode = kModeBidAsk;
    series->SetParam(p);
    Attach({Quote(Minute(0), {2, 2, 2, 2}, {2, 2, 2, 2})}, SymbolRecord(1, 1));
    EXPECT_TRUE(series->GetCursorValueAsText(QStringLiteral("T"), Minute(0), nullptr)
                    .startsWith(QStringLiteral("T\nReversed\nBid/Ask mode\n\nO: 0.5000000")));
}

TEST_F(SeriesFixture, VisibleRangeAndExtremes)
{
    Attach({Bar(Minute(0), 5, 6, 4, 5), Bar(Minute(2), 5, 9, 3, 5), Bar(Minute(4), 5, 7, 2, 5)}, SymbolRecord(3, 2));
    struct Case {
        int from, to, first, last;
    };
    // The last visible bar is the first at or after the end time.
    for (Case c : {Case{0, 4, 0, 2}, Case{1, 3, 1, 2}, Case{2, 2, 1, 1}, Case{0, 9, 0, 2}, Case{5, 9, -1, -1},
                   Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        int first = 99, last = 99;
        series->ResetVisibleRange();
        series->GetVisibleRange(first, last, Minute(c.from), Minute(c.to));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        // A range found stays until it is reset.
        if (c.first >= 0) {
            series->GetVisibleRange(first, last, Minute(5), Minute(9));
            EXPECT_EQ(first, c.first);
        }
    }
    int first = 7, last = 8;
    series->FindIndexRange(first, last, Minute(5), Minute(9));
    EXPECT_EQ(first, 7);  // not found: the caller's values stay
    EXPECT_EQ(last, 8);

    float lo = 1e6f, hi = -1e6f;
    int digits = 0;
    series->GetMinMax(Minute(1), Minute(2), lo, hi, digits);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 9);
    EXPECT_EQ(digits, 2);
    lo = 1;
    hi = 2;
    series->GetMinMax(Minute(7), Minute(9), lo, hi, digits);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 2);
}

struct ViewFixture : SeriesFixture {
    FakeChart chart;
    FakePane pane;
    std::unique_ptr<CChartObjectView> view;

    void Show(const std::vector<sBar>& bars)
    {
        Attach(bars, SymbolRecord(3, 2));
        for (FILETIME t : series->GetTimes())
            chart.times.push_back(t);
        chart.barWidth = 20;
        view = series->CreateView(&chart);
        FixInPane(*view, pane, 0, 20);
    }
    int Y(float v) const { return view->PriceToY(v); }
    int X(int bar) const { return int(view->TimeToX(Minute(bar), 1)); }
};

TEST_F(ViewFixture, HitTestSnapsAndMarkers)
{
    Show({Bar(Minute(0), 5, 8, 4, 6), Bar(Minute(1), 6, 12, 5, 11), Bar(Minute(2), 11, 14, 10, 13),
          Bar(Minute(3), 13, 13.5f, 9, 10)});
    // Between the high and the low, 4 px beyond them.
    EXPECT_EQ(series->CheckPoint(1, 0, Y(12) - 4, view.get()), 1);
    EXPECT_EQ(series->CheckPoint(1, 0, Y(5) + 4, view.get()), 1);
    EXPECT_EQ(series->CheckPoint(1, 0, Y(12) - 5, view.get()), 0);
    EXPECT_EQ(series->CheckPoint(4, 0, Y(12), view.get()), 0);
    EXPECT_EQ(series->CheckPoint(1, 0, Y(8), nullptr), 0);

    // Snap to the high, low, close or open within 6 px, in that order.
    QPoint p(0, Y(12) + 3);
    EXPECT_EQ(view->SnapToPrice(p, Minute(1)), 1);
    EXPECT_EQ(p.y(), Y(12));
    p = QPoint(0, Y(8.5f));
    EXPECT_EQ(view->SnapToPrice(p, Minute(1)), 0);
    EXPECT_EQ(p.y(), Y(8.5f));

    // Among the bars near x, the highest high within 6 px of y.
    FILETIME time = Minute(1);
    float price = 0;
    // Bars 0 to 2 lie near x (bar 3 does not); bar 1's high is too far from y.
    EXPECT_EQ(series->SnapToHighLow(time, price, X(1), Y(14) + 2), 1);
    EXPECT_EQ(time, Minute(2));
    EXPECT_EQ(price, 14);
    time = Minute(1);
    EXPECT_EQ(series->SnapToHighLow(time, price, X(1), Y(5)), 2);
    EXPECT_EQ(time, Minute(1));
    EXPECT_EQ(price, 5);
    time = Minute(1);
    EXPECT_EQ(series->SnapToHighLow(time, price, X(1), Y(2)), -1);
    time = Minute(9);
    EXPECT_EQ(series->SnapToHighLow(time, price, X(1), Y(5)), -1);

    std::vector<sPriceMarker> markers;
    series->AddPriceMarkers(Minute(2), markers);
    series->AddPriceMarkers(Minute(7), markers);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].kind, 1);
    EXPECT_EQ(markers[0].yHigh, Y(14));
    EXPECT_EQ(markers[0].yLow, Y(10));
    EXPECT_EQ(markers[0].colour, series->ObjectAppearance().upColour);
    EXPECT_EQ(series->GetColor(), series->ObjectAppearance().shadowColour);
}

// --- Class record ---

// Little-endian bytes of plain values.
struct Bytes {
    QByteArray b;
    template <class T>
    Bytes& operator<<(const T& v)
    {
        b.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
};

struct RecordFields {
    sBaseDataParam param;
    SYSTEMTIME start{2023, 11, 3, 17, 15, 30, 0, 0}, end{2023, 11, 3, 17, 21, 45, 0, 0};
    sFootprintSettings footprint;
    float kagi = 2.5f;

    RecordFields()
    {
        param.style = kStyleRenko;
        param.renkoBrick = 25;
        param.inverted = 1;
        footprint.tickSize = 2.5;
        footprint.type = 3;
    }
    // The record as a file of `version` holds it.
    QByteArray Record(int version) const
    {
        Bytes r;
        char16_t name[32] = {u'E', u'U', u'R', u'U', u'S', u'D'};
        r << name << int32_t(5) << param;
        if (version >= 8)
            r << int32_t(0);  // display percent change
        if (version >= 24)
            r << int32_t(1) << start << end;
        if (version >= 33)
            r << int32_t(1);  // gradient
        if (version >= 43)
            r << int32_t(1);  // bicolor
        if (version >= 46)
            r << int32_t(777);
        if (version >= 54)
            r << int32_t(2);
        if (version >= 60)
            r << kagi;
        if (version >= 72)
            r << uint32_t(0x010203);
        if (version >= 73)
            r << int32_t(0);
        if (version >= 78)
            r << footprint;
        if (version >= 92)
            r << uint8_t(0);
        if (version >= 93)
            r << uint8_t(1);
        return r.b;
    }
};

TEST_F(SeriesFixture, ClassRecordIsWrittenWhole)
{
    const RecordFields f;
    QBuffer in;
    in.setData(f.Record(93));
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(series->Load(in, 93));
    EXPECT_EQ(in.pos(), 218);
    EXPECT_EQ(series->GetTitle(), QStringLiteral("EURUSD, 5 min [AdjCont]"));
    // Written back byte for byte, at full length whatever version it came from.
    const QByteArray out = Written([&](QBuffer& b) { ASSERT_TRUE(series->Save(b)); });
    EXPECT_EQ(out.size(), int(CBaseData::kClassRecordSize));
    EXPECT_EQ(out, f.Record(93));
}

TEST_F(SeriesFixture, ClassRecordAtItsVersionGates)
{
    const RecordFields f;
    struct Case {
        int version;
        qint64 size;
    };
    for (Case c : {Case{7, 116}, Case{40, 160}, Case{60, 176}, Case{93, 218}}) {
        SCOPED_TRACE(c.version);
        series = std::make_unique<CBaseData>(host);
        const QByteArray record = f.Record(c.version);
        ASSERT_EQ(record.size(), c.size);
        QBuffer in;
        in.setData(record + QByteArray("tail"));
        in.open(QIODevice::ReadOnly);
        ASSERT_TRUE(series->Load(in, c.version));
        EXPECT_EQ(in.pos(), c.size);
        EXPECT_EQ(series->GetSymbolName(), QStringLiteral("EURUSD"));
        EXPECT_EQ(series->GetPeriod(), 5);
        EXPECT_EQ(series->Param().renkoBrick, 25);
        EXPECT_EQ(series->GetHideSession(), c.version >= 24);
        EXPECT_EQ(series->Bicolor(), c.version >= 43);
        // A record without the field keeps the series' own value.
        EXPECT_EQ(series->GetMaxBars(), c.version >= 46 ? 777 : 50000);
        EXPECT_EQ(series->GetContinuousMode(), c.version >= 54 ? 2 : 0);
        EXPECT_EQ(series->GetKagiAmount(), c.version >= 60 ? 2.5f : 0.005f);
        EXPECT_EQ(series->SessionDelimiterColour(), c.version >= 72 ? 0x010203u : 0xAABBA2u);
        EXPECT_EQ(series->FootprintSettings().type, c.version >= 78 ? 3 : 0);
        EXPECT_EQ(series->AutoShadowColour(), c.version >= 93);

        // One byte short fails the read.
        series = std::make_unique<CBaseData>(host);
        QBuffer shortIn;
        shortIn.setData(record.left(record.size() - 1));
        shortIn.open(QIODevice::ReadOnly);
        EXPECT_FALSE(series->Load(shortIn, c.version));
    }
    // A Kagi amount read is kept as it stands, so that a page saves back what it held (0.005 is
    // the amount of a 50-point break at 4 digits, 0 that of a break of 0); one that is no
    // amount takes the series' own.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (auto [stored, held] : {std::pair{0.005f, 0.005f}, std::pair{0.0005f, 0.0005f}, std::pair{20000.0f, 20000.0f},
                                std::pair{0.0f, 0.0f}, std::pair{nan, 0.005f}, std::pair{inf, 0.005f},
                                std::pair{-1.0f, 0.005f}}) {
        SCOPED_TRACE(stored);
        RecordFields odd;
        odd.kagi = stored;
        const QByteArray record = odd.Record(93);
        const std::unique_ptr<CBaseData> loaded = Loaded(record);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetKagiAmount(), held);
        if (held == stored)
            EXPECT_EQ(Written([&](QBuffer& b) { ASSERT_TRUE(loaded->Save(b)); }), record) << "it saves back what it read";
    }
}

// A footprint tick size the Data Settings sheet never stores (it refuses what is past 1e30 and
// turns 0 into 0.01) is read as the default, with a note, and fitted to the first prices; one it
// stores is kept as it stands.
TEST_F(SeriesFixture, FootprintTickSizesTheSheetNeverStoresReadAsTheDefault)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double stored : {0.01, 2.5, 1e30, nan, inf, -1.0, 0.0, 1e39}) {
        SCOPED_TRACE(stored);
        const bool kept = stored == 0.01 || stored == 2.5 || stored == 1e30;
        RecordFields odd;
        odd.footprint.tickSize = stored;
        const QByteArray record = odd.Record(93);
        CLoadNotesScope notes;
        const std::unique_ptr<CBaseData> loaded = Loaded(record);
        ASSERT_TRUE(loaded);
        if (kept) {
            EXPECT_EQ(loaded->FootprintSettings().tickSize, stored);
            EXPECT_EQ(notes.Lines(), QStringList());
            EXPECT_EQ(Written([&](QBuffer& b) { ASSERT_TRUE(loaded->Save(b)); }), record) << "it saves back what it read";
        } else {
            EXPECT_EQ(loaded->FootprintSettings().tickSize, sFootprintSettings{}.tickSize);
            ASSERT_EQ(notes.Lines().size(), 1);
            EXPECT_TRUE(notes.Lines()[0].contains(QStringLiteral("Tick Size"))) << notes.Lines()[0].toStdString();
            EXPECT_EQ(loaded->FootprintSettings().type, 3) << "the other footprint settings stay";
        }
    }
}

// A chart a page or template brings back holds the tick size it started with: one that was never
// a footprint fits the default to its prices the first time it is one, as a new chart does (a
// currency pair near 1.05 with 10 showed one cell per bar); a footprint's own size or another
// size stays.
TEST_F(SeriesFixture, AReadSeriesFitsTheDefaultTickSizeWhenItFirstTurnsFootprint)
{
    const struct {
        const char* what;
        int32_t style;
        double stored;
        double tick;
    } cases[] = {
        {"candles with the default", kStyleCandles, 10.0, 0.00001},
        {"Renko with the default", kStyleRenko, 10.0, 0.00001},
        {"candles with a size of their own", kStyleCandles, 2.5, 2.5},
        {"a footprint with the default", kStyleFootprint, 10.0, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordFields fields;
        fields.param.style = c.style;
        fields.footprint.tickSize = c.stored;
        const std::unique_ptr<CBaseData> loaded = Loaded(fields.Record(93));
        ASSERT_TRUE(loaded);
        const auto bars = MakeHistory({Bar(Minute(0), 1.05f, 1.06f, 1.04f, 1.05f)}, SymbolRecord(1, 5), 60);
        // As the registries attach a footprint.
        loaded->SetChartStyle(kStyleFootprint);
        loaded->SetDataSource(bars.get());
        loaded->ReattachTickProfile();
        EXPECT_DOUBLE_EQ(loaded->FootprintSettings().tickSize, c.tick);
        loaded->SetDataSource(nullptr);
    }
}

// What the Data Settings sheet takes, the page loader takes: a Kagi break of 0 builds an amount
// of 0, which a page saves and reads back as it was, with no repair note.
TEST_F(SeriesFixture, KagiBreakOfZeroReadsBackWithoutANote)
{
    sBaseDataParam p = series->Param();
    p.style = kStyleKagi;
    p.kagiBreak = 0;
    series->SetParam(p);
    Attach({Close(Minute(0), 1), Close(Minute(1), 2), Close(Minute(2), 1.5f)}, SymbolRecord(3, 5));
    ASSERT_EQ(series->GetKagiAmount(), 0.0f);
    const QByteArray record = Written([&](QBuffer& b) { ASSERT_TRUE(series->Save(b)); });
    CLoadNotesScope notes;
    const std::unique_ptr<CBaseData> loaded = Loaded(record);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(notes.Lines(), QStringList());
    EXPECT_EQ(loaded->GetKagiAmount(), 0.0f);
}

TEST_F(SeriesFixture, ClassRecordNameFillsItsField)
{
    // A name of 32 units or more fills the field without a terminator and reads back cut there.
    series->SetSymbolAndPeriod(QString(40, QLatin1Char('A')), 1);
    const QByteArray out = Written([&](QBuffer& b) { ASSERT_TRUE(series->Save(b)); });
    QBuffer in;
    in.setData(out);
    in.open(QIODevice::ReadOnly);
    CBaseData back(host);
    ASSERT_TRUE(back.Load(in, 93));
    EXPECT_EQ(back.GetSymbolName(), QString(32, QLatin1Char('A')));
}

// --- MetaStock ---

TEST(MetaStockTest, MbfSingles)
{
    struct Case {
        float value;
        uint32_t mbf;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, 0x00000000}, {1.0f, 0x81000000}, {-1.0f, 0x81800000}, {10.0f, 0x84200000},
        {0.5f, 0x80000000}, {1234.5f, 0x8B1A5000}, {1240305.0f, 0x95176788}, {-1.35120f, 0x81ACF41F},
        // MBF has no signed zero and no NaN: both are 0.
        {-0.0f, 0x00000000}, {std::numeric_limits<float>::quiet_NaN(), 0x00000000},
        // The least normal float and subnormals down to MBF's least exponent keep their value;
        // smaller ones are 0.
        {std::numeric_limits<float>::min(), 0x03000000}, {std::ldexp(1.0f, -127), 0x02000000},
        {std::ldexp(1.5f, -128), 0x01400000}, {std::ldexp(1.0f, -129), 0x00000000},
        {std::numeric_limits<float>::denorm_min(), 0x00000000},
        // Beyond MBF's range: the largest magnitude with the sign.
        {std::ldexp(1.0f, 126), 0xFF000000}, {std::ldexp(1.0f, 127), 0xFF7FFFFF}, {inf, 0xFF7FFFFF},
        {-inf, 0xFFFFFFFF}, {-std::numeric_limits<float>::max(), 0xFFFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToMbfSingle(c.value), c.mbf) << c.value;
}

TEST_F(SeriesFixture, MetaStockRecordsInTheChartsTimeZone)
{
    host.offsetHours = 3;
    // 2024-02-29 21:00 UTC is 2024-03-01 00:00 in the chart's zone.
    const FILETIME t = *SystemTimeToFileTime(SYSTEMTIME{2024, 2, 4, 29, 21, 0, 0, 0});
    Attach({Bar(t, 1.5f, 2, 1, 1.75f, 300)}, SymbolRecord(3, 2));
    std::array<uint32_t, 6> daily{};
    ASSERT_TRUE(series->GetDailyRecord(0, daily));
    EXPECT_EQ(daily, (std::array<uint32_t, 6>{ToMbfSingle(1240301.f), ToMbfSingle(1.5f), ToMbfSingle(2), ToMbfSingle(1),
                                              ToMbfSingle(1.75f), ToMbfSingle(300)}));
    std::array<uint32_t, 7> intraday{};
    ASSERT_TRUE(series->GetIntradayRecord(0, intraday, false));
    EXPECT_EQ(intraday[1], ToMbfSingle(100));  // midnight reads as 00:01
    ASSERT_TRUE(series->GetIntradayRecord(0, intraday, true));
    EXPECT_EQ(intraday[1], 0u);
    EXPECT_EQ(intraday[6], ToMbfSingle(300));
    host.offsetHours = 0;
    ASSERT_TRUE(series->GetIntradayRecord(0, intraday, false));
    EXPECT_EQ(intraday[0], ToMbfSingle(1240229.f));
    EXPECT_EQ(intraday[1], ToMbfSingle(210000));
    EXPECT_FALSE(series->GetDailyRecord(1, daily));
    EXPECT_FALSE(series->GetIntradayRecord(-1, intraday, false));
}

// --- Kind ---

TEST_F(SeriesFixture, KindOneInTheKindsTableAndThroughAnObjectRecord)
{
    CChartObjectKinds kinds;
    kinds.Add<CBaseData>(CBaseData::kTypeId);
    std::unique_ptr<CChartObject> made = kinds.Create(CBaseData::kTypeId | 0x100000, host);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsBaseData());

    series->SetSymbolAndPeriod(QStringLiteral("GBPUSD"), 60);
    series->SetMaxBars(1234);
    const QByteArray record =
        Written([&](QBuffer& b) { ASSERT_TRUE(WriteObjectRecord(b, *series, -1, eObjectSection::Chart)); });
    QBuffer in;
    in.setData(record);
    in.open(QIODevice::ReadOnly);
    TestFactory factory{kinds, host};
    sObjectRecordRead read = ReadObjectRecord(in, 93, eObjectSection::Chart, factory, {});
    ASSERT_NE(read.object, nullptr) << read.error.toStdString();
    auto* back = static_cast<CBaseData*>(read.object.get());
    EXPECT_EQ(back->GetTitle(), QStringLiteral("GBPUSD, 60 min"));
    EXPECT_EQ(back->GetMaxBars(), 1234);
    EXPECT_EQ(in.pos(), record.size());
}

} // namespace
} // namespace kh::test
