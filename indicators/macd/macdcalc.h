#pragma once
// The MACD line and its signal as a pure function, for MACD, OsMA and the kinds built on them.

#include <cstdint>

#include <QString>

#include "chart/model/kernels.h"
#include "chart/model/paramfix.h"
#include "core/kit/vectorwidth.h"

namespace kh {

// Type 0 (simple): growing-window simple averages (CalcSMA) fast F and slow S; the line is their
// difference from bar max(F, S) on and 0 before; the signal is the simple average G of the line,
// its leading zeros included. Type 1 (exponential): both averages start at x[0], line[0] =
// signal[0] = 0; then A = A·(1 − 2/(F + 1)) + 2·x[i]/(F + 1), B likewise with S, line = A − B,
// signal = (1 − 2/(G + 1))·signal[i − 1] + 2·line[i]/(G + 1). All in f32. Another type, or a
// period below 1, writes nothing.
void CalcMACDLines(FloatIn x, FloatOut line, FloatOut signal, int fast, int slow, int signalLength, int type);
// The same on the vector path of `width` at most; every width gives the same bits.
void CalcMACDLines(FloatIn x, FloatOut line, FloatOut signal, int fast, int slow, int signalLength, int type,
                   eVectorCap width);

// The same, and difference = line − signal on every bar the three outputs hold.
void CalcMACDLinesAndDifference(FloatIn x, FloatOut line, FloatOut signal, FloatOut difference, int fast, int slow,
                                int signalLength, int type);

// The three periods brought within 1..100000 and the type to one of the two (another computes
// nothing).
void FixMACDPeriods(CParamFix& fix, int32_t& fast, int32_t& slow, int32_t& signalLength, int32_t& type);
// "E: " or "S: " by the type, then "fast, slow, signal" and `tail`.
QString MACDLabel(int32_t type, int fast, int slow, int signalLength, const char* tail = "");

} // namespace kh
