#include "indicators/macd/macdcalc.h"

#include <algorithm>
#include <vector>

#include "indicators/kit/kitindicator.h"

namespace kh {

void CalcMACDLines(FloatIn x, FloatOut line, FloatOut signal, int fast, int slow, int signalLength, int type)
{
    const size_t n = std::min({x.size(), line.size(), signal.size()});
    if (n == 0 || fast < 1 || slow < 1 || signalLength < 1)
        return;
    if (type == 0) {
        std::vector<float> a(n), b(n);
        CalcSMA(x.first(n), a, fast, 0);
        CalcSMA(x.first(n), b, slow, 0);
        const size_t from = size_t(std::max(fast, slow));
        for (size_t i = 0; i < n; ++i)
            line[i] = i >= from ? a[i] - b[i] : 0.0f;
        CalcSMA(line.first(n), signal.first(n), signalLength, 0);
    } else if (type == 1) {
        const float f = float(fast) + 1.0f, s = float(slow) + 1.0f, g = float(signalLength) + 1.0f;
        const float keepF = 1.0f - 2.0f / f, keepS = 1.0f - 2.0f / s, keepG = 1.0f - 2.0f / g;
        float a = x[0], b = x[0];
        line[0] = 0.0f;
        signal[0] = 0.0f;
        for (size_t i = 1; i < n; ++i) {
            a = a * keepF + 2.0f * x[i] / f;
            b = b * keepS + 2.0f * x[i] / s;
            line[i] = a - b;
            signal[i] = keepG * signal[i - 1] + 2.0f * line[i] / g;
        }
    }
}

void CalcMACDLinesAndDifference(FloatIn x, FloatOut line, FloatOut signal, FloatOut difference, int fast, int slow,
                                int signalLength, int type)
{
    CalcMACDLines(x, line, signal, fast, slow, signalLength, type);
    const size_t n = std::min({line.size(), signal.size(), difference.size()});
    for (size_t i = 0; i < n; ++i)
        difference[i] = line[i] - signal[i];
}

void FixMACDPeriods(CParamFix& fix, int32_t& fast, int32_t& slow, int32_t& signalLength, int32_t& type)
{
    fix.Length(fast, "Fast EMA");
    fix.Length(slow, "Slow EMA");
    fix.Length(signalLength, "Signal");
    fix.Choice(type, "Type", 0, 1);
}

QString MACDLabel(int32_t type, int fast, int slow, int signalLength, const char* tail)
{
    return QLatin1String(type ? "E: " : "S: ") +
           QStringLiteral("%1, %2, %3").arg(fast).arg(slow).arg(signalLength) + QLatin1String(tail);
}

} // namespace kh
