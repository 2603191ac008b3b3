#pragma once
// The numeric kernels every indicator shares: moving averages, bands, ranges and oscillators over
// single-precision series, one value per bar, oldest bar first.
//
// The bar count n is the length of the input (the shortest one where there are several). A kernel
// reads only inside its inputs and writes only inside its outputs: an output shorter than its
// result gets the part that fits, and a forward shift needs an output of n + shift values to hold
// all of it. Inputs and outputs are single precision; what a kernel carries from bar to bar (a
// window's sums, an average, an accumulation) is double, so its rounding stays that of the
// outputs however long the history. A sum over a window is moved one bar at a time, so a kernel
// costs the same at any length. A value that is not finite spoils only the windows that hold it
// (their result is NaN) and whatever a recurrence carries on from it.
//
// Lengths are checked first. A kernel whose length, step or factor cannot give a defined result
// (zero, negative, a fraction that truncates to 0 where a whole number of bars is meant, NaN, or
// too large for an int) writes nothing at all, so the output keeps what it held. No kernel loops
// over more bars than it has, however long its length.

#include <cstdint>
#include <span>

namespace kh {

using FloatIn = std::span<const float>;
using FloatOut = std::span<float>;

// Moving average of `method`: 0 simple, 1 exponential, 2 smoothed, 3 weighted, 4 least squares
// (end point of the regression line over trunc(length) bars); other methods give only the
// shifted-in x[0]. A method of 100000 or more adds `vshift` to every value (the method is the
// rest); below, `vshift` is a percentage. The result is moved `shift` bars forward (back when
// negative); the `shift` values in front take x[0].
void CalcMovingAverage(FloatIn x, FloatOut y, float length, int method, float vshift, int shift);
// Simple average of the last `length` bars, fewer at the start.
void CalcSMA(FloatIn x, FloatOut y, int length, int shift);
// CalcMovingAverage (no shift) of up to eight series of one length, in one pass where the method
// allows it (smoothed).
void CalcMovingAverages(std::span<const FloatIn> x, std::span<const FloatOut> y, float length, int method);
// CalcMovingAverage of method 0 twice, in one pass: `first` the simple average of x over
// length1 bars, then y that of `first` over length2 bars.
void CalcSMAOfSMA(FloatIn x, FloatOut first, FloatOut y, int length1, int length2);
// Bands `deviations` standard deviations around the middle line of `method` 0..3 (simple,
// exponential, smoothed, weighted).
void CalcBollinger(FloatIn x, FloatOut upper, FloatOut lower, float length, float deviations, int method);
// Channel of `percent` % of the average true range around a moving average of the close.
void CalcKeltner(FloatIn close, FloatIn high, FloatIn low, FloatOut middle, FloatOut upper, FloatOut lower, float length,
                 int method, float percent);
// Average true range, exponentially smoothed; 0 at bars 0 and 1.
void CalcATR(FloatIn close, FloatIn high, FloatIn low, FloatOut out, float length);
// Wilder-smoothed RSI from bar 1 without a warm-up: rise starts at 0, fall at 0.00001; a rising
// bar gives rise = (rise (L - 1) + c - p) / L and fall = fall (L - 1) / L, any other bar the
// other way round; out = 100 - 100 / (rise / fall + 1), out[0] = 0. Unlike the other kernels it
// carries single precision, in exactly this order: charts have always shown these values. A
// fall of exactly 0 (length 1, or a long rise) reads 100 when something rose and 0 when nothing
// moved. A length of 0 gives zeros.
void CalcRSI(FloatIn x, FloatOut out, float length);
// %K and %D; smoothK: %K is the average of the last kSmooth raw values. dMethod 1: %D follows %K
// exponentially, otherwise it is the average of the last dLength smoothed %K values.
void CalcStochastic(FloatIn high, FloatIn low, FloatIn close, FloatOut k, FloatOut d, int length, int dLength,
                    int kSmooth, int dMethod, bool smoothK);
// Stochastic momentum index and its signal line.
void CalcSMI(FloatIn high, FloatIn low, FloatIn close, FloatOut smi, FloatOut signal, int length, int firstSmoothing,
             int secondSmoothing, int signalLength);
void CalcHighest(FloatIn x, FloatOut out, int length);
void CalcLowest(FloatIn x, FloatOut out, int length);
void CalcAroon(FloatIn high, FloatIn low, FloatOut up, FloatOut down, int length);
void CalcAwesome(FloatIn x, FloatOut out, int fastLength, int slowLength);
void CalcAccelerator(FloatIn x, FloatOut out, int fastLength, int slowLength, int length);
void CalcMarketFacilitation(FloatIn volume, FloatIn high, FloatIn low, FloatOut out, float factor);
void CalcDynamicRange(FloatIn high, FloatIn low, FloatIn close, FloatOut upper, FloatOut middle, FloatOut lower,
                      int rangeLength, int averageLength, int levelLength);
void CalcGannHiLo(FloatIn close, FloatIn high, FloatIn low, FloatOut out, int length);
void CalcHullMA(FloatIn x, FloatOut out, int length);
// Two series' Hull averages of one length at once; the values CalcHullMA gives each.
void CalcHullMAPair(FloatIn x1, FloatOut out1, FloatIn x2, FloatOut out2, int length);
// Accumulated swing index: every bar adds Wilder's 50 N / R K / T, T being `limitMove`; a bar
// whose R is 0 adds nothing.
void CalcSwingIndex(FloatIn open, FloatIn high, FloatIn low, FloatIn close, FloatOut out, float limitMove);
// Generalised double EMA: e1 (1 + v) - e2 v, and its mirror e1 (1 - v) + e2 v.
void CalcGDStep(FloatIn x, FloatOut out, float length, float volumeFactor);
void CalcGDStepX(FloatIn x, FloatOut out, float length, float volumeFactor);
// Tillson T3: the step above applied `passes` (1..6) times.
void CalcT3(FloatIn x, FloatOut out, float length, float volumeFactor, int passes);
void CalcT3X(FloatIn x, FloatOut out, float length, float volumeFactor, int passes);

} // namespace kh
