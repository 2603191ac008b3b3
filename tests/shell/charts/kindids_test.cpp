// The kind ids of the program, with the class and display names each states: the kinds that
// registered themselves in a program holding every kind are exactly these, and no other.

#include <gtest/gtest.h>

#include <vector>

#include <QString>

#include "chart/model/kinds.h"

namespace kh::test {
namespace {

// One expected row. Both names are compared exactly, case, blanks and punctuation included, so
// renaming a kind means changing its row too.
struct sObjectId {
    uint32_t id;
    const char* className;
    const char* displayName;
};
// Tools are checked by id and class name alone.
struct sToolId {
    uint32_t id;
    const char* className;
};

// Rows stand in ascending id, and a new one must keep that order, because the test compares Ids()
// with the table position by position. The gaps (22, 28, 43, 73, 74, 97 and those after 101) are
// checked as well: a kind registered under one of them gives Ids() an element the table lacks.
// CLinkedGap in linkedkind.cpp takes 22 as such a free id, so a program that holds it cannot match
// this table.
constexpr sObjectId kObjectIds[] = {
    {1, "CBaseData", "Base Data"},
    {2, "CMoving", "Moving Average"},
    {3, "CRSI", "RSI"},
    {4, "CStochastic", "Stochastic"},
    {5, "CDEMA", "DEMA"},
    {6, "CPercentR", "Williams %R"},
    {7, "CCCI", "CCI"},
    {8, "CParabolicSAR", "Parabolic SAR"},
    {9, "COscillator", "Oscillator"},
    {10, "CVolume", "Volume"},
    {11, "CMACD", "MACD"},
    {12, "CMomentum", "Momentum"},
    {13, "CATR", "ATR (Average True Range"},
    {14, "CEnvelope", "Envelope"},
    {15, "CADMI", "ADMI / ADX"},
    {16, "CBollinger", "Bollinger Bands"},
    {17, "CTRIX", "TRIX"},
    {18, "CBBWidth", "Bollinger Bands Width"},
    {19, "CT3", "T3 Indicator"},
    {20, "CTSF", "TSF (Time Series Forecast)"},
    {21, "CROC", "ROC (Rate of Change)"},
    {23, "CVK2", "VK_ALL_2"},
    {24, "CVKdiff", "VK Difference"},
    {25, "CBWAO", "BWAO (Bill Williams' Oscillator)"},
    {26, "CBWAC", "BWAC (Bill Williams' Accelerator)"},
    {27, "CBWAlligator", "BW Alligator"},
    {29, "CBWFractal", "Bill Williams Fractals"},
    {30, "CHighest", "Highest"},
    {31, "CLowest", "Lowest"},
    {32, "CASI", "ASI (Accumulation Swing Index)"},
    {33, "CAroon", "Aroon"},
    {34, "CTrendSignals", "Trend Signals"},
    {35, "COsMA", "OsMA"},
    {36, "CHullMA", "Hull Moving Average"},
    {37, "CTrendSignalsM", "Trend Signals Modified"},
    {38, "CKeltner", "Keltner Channel"},
    {39, "CSHIChannel", "SHI Channel"},
    {40, "CIchimoku", "Ichimoku Kinkou Hyou"},
    {41, "CSTC", "STC (Schaff Trend Cycle)"},
    {42, "CTDI", "TDI (Trend Detection Index)"},
    {44, "CGannHiLo", "Gann HiLo Activator"},
    {45, "CHLFibo", "High/Low Fibonacci"},
    {46, "CSwing", "Swing Index"},
    {47, "CDRange", "Dynamic Range"},
    {48, "CMFI", "Bill Williams' MFI"},
    {49, "CAroonOsc", "Aroon Oscillator"},
    {50, "CZigZag", "ZigZag"},
    {51, "CPivot", "Pivot"},
    {52, "CVolumeTick", "Tick volume"},
    {53, "CClarity", "Clarity"},
    {54, "CAutoTrend", "Automatic Trendlines"},
    {55, "CSMI", "SMI (Stochastic Momentum Index)"},
    {56, "CVolumeProfile", "Volume Profile"},
    {57, "CDeMarker", "DeMarker Indicator"},
    {58, "CSDLowPeak", "LoPeak Tracks"},
    {59, "CSDHiPeak", "HiPeak Tracks"},
    {60, "CSDLowCount", "LoCount"},
    {61, "CSDHiCount", "HiCount"},
    {62, "CHeikenAshiMA", "Heiken Ashi MA"},
    {63, "CRVI", "RVI (Relative Vigor Index)"},
    {64, "CMKS6", "MKS6"},
    {65, "CRelIndex", "Relative Index"},
    {66, "CQStick", "QStick"},
    {67, "CSuperWoodiesCCI", "Woodie's CCI"},
    {68, "CCandles", "Candlesticks Patterns"},
    {69, "CPitVolume", "Pit Volume"},
    {70, "CPitTickVolume", "Pit Tick Volume"},
    {71, "CPitVolumeDiv", "Pit Volume Divergence (Market Delta)"},
    {72, "CEWO", "Elliott Wave Oscillator"},
    {75, "CPitVolShare", "Pit Volume Share"},
    {76, "CFRAMA", "Fractal Adaptive Moving Average"},
    {77, "CKAMA", "KAMA (Kaufman Adaptive Moving Average)"},
    {78, "CMurrey", "Murrey Math"},
    {79, "CTMA", "TMA (Triangular Moving Average)"},
    {80, "CVolatility", "Volatility"},
    {81, "CATRX", "ATRX (ATR Trailing Stop)"},
    {82, "CT3X", "T3X Indicator"},
    {83, "COpenInt", "Open Interest"},
    {84, "CTotalBid", "Total Bid Volume"},
    {85, "CTotalOffer", "Total Offer Volume"},
    {86, "CGrid", "Grid"},
    {87, "CCoG", "FQMT Indicator"},
    {88, "CHMI", "HMI"},
    {89, "CCamarilla", "Camarilla Equation"},
    {90, "CVortex", "Vortex"},
    {91, "CADXosc", "ADX Oscillator"},
    {92, "CConnorsRSI", "Connors RSI"},
    {93, "CKAMABinary", "KAMA Binary Wave"},
    {94, "CPriceChannel", "Price Channel"},
    {95, "CCurrentDay", "Current Day High/Low"},
    {96, "CVWAP", "VWAP"},
    {98, "CMACDDiamond", "MACD Diamond"},
    {99, "CVisualMACD", "Visual MACD"},
    {100, "CChaikin", "Chaikin Oscillator"},
    {101, "CSuperOsc", "Super Oscillator"},
    {10000, "CMTS1Stochastic", "MTS: 1: Stochastic"},
    {10001, "CMTS2MA", "MTS: 2: Moving Averages"},
    {1000000, "CFiber", "Fiber (Custom Indicator-I)"},
};

// Tool ids are numbered apart from object ids: 1 is CToolTrend here and CBaseData above, so an id
// has a meaning only together with the registry it is looked up in. These run from 1 to 16 without
// a gap.
constexpr sToolId kToolIds[] = {
    {1, "CToolTrend"},      {2, "CToolFiboR"},      {3, "CToolDiNapoliR"}, {4, "CToolHL"},
    {5, "CToolSpiral"},     {6, "CToolChannel"},    {7, "CToolVL"},        {8, "CToolFiboFan"},
    {9, "CToolFiboE"},      {10, "CToolPitchfork"}, {11, "CToolFigure"},   {12, "CToolHSI"},
    {13, "CToolPAT"},       {14, "CToolText"},      {15, "CToolSuperWave"}, {16, "CToolRegression"},
};

// A null name becomes "(none)", which no row of either table holds, so a missing name fails the
// comparison and can be told from an empty one in the failure message.
QString Text(const char16_t* s) { return s ? QString::fromUtf16(s) : QStringLiteral("(none)"); }

// Two checks work together: the loop finds rows whose kind is missing or named otherwise, and the
// comparison after it finds registered kinds that have no row.
TEST(KindIds, EveryIndicatorIdIsRegisteredWithItsNamesAndNoOther)
{
    std::vector<uint32_t> expected;
    for (const sObjectId& k : kObjectIds) {
        expected.push_back(k.id);
        const sKindIdentity identity = BuiltInObjectKinds().IdentityOf(k.id);
        // A failed EXPECT lets the loop go on, so one run reports each differing row, with its id.
        EXPECT_EQ(Text(identity.className), QLatin1String(k.className)) << k.id;
        EXPECT_EQ(Text(identity.displayName), QLatin1String(k.displayName)) << k.id;
    }
    // Order and length count here as well as membership: a kind dropped from the program leaves
    // Ids() one element short, even though the rows around it still match.
    EXPECT_EQ(BuiltInObjectKinds().Ids(), expected);
}

// The chart makes its main series and KPaint's fiber by their role, which one kind each states.
TEST(KindIds, OneKindEachIsTheMainSeriesAndTheFiber)
{
    // Both pairs need the same type for the braced list to be deduced, hence the cast flags and
    // the unsigned ids.
    for (const auto& [flag, id] : {std::pair{uint32_t(kKindMainSeries), 1u}, std::pair{uint32_t(kKindFiber), 1000000u}}) {
        EXPECT_EQ(BuiltInObjectKinds().KindWithFlag(flag), id);
        // KindWithFlag gives back a single id, so it cannot show that a second kind states the
        // same flag. Counting over all ids does: each kind adds 0 or 1, and the sum must be 1.
        int stating = 0;
        for (uint32_t kind : BuiltInObjectKinds().Ids())
            stating += (BuiltInObjectKinds().Flags(kind) & flag) != 0;
        EXPECT_EQ(stating, 1) << "flag " << flag;
        // 0 stands for no kind found; it cannot be mistaken for a tool, since the tool ids start
        // at 1.
        EXPECT_EQ(BuiltInToolKinds().KindWithFlag(flag), 0u) << "no tool takes it";
    }
}

TEST(KindIds, EveryToolIdIsRegisteredWithItsClassAndNoOther)
{
    std::vector<uint32_t> expected;
    for (const sToolId& k : kToolIds) {
        expected.push_back(k.id);
        EXPECT_EQ(Text(BuiltInToolKinds().IdentityOf(k.id).className), QLatin1String(k.className)) << k.id;
    }
    // The tool ids must match in order too, so a new tool needs its row at the place where Ids()
    // lists it.
    EXPECT_EQ(BuiltInToolKinds().Ids(), expected);
}

} // namespace
} // namespace kh::test
