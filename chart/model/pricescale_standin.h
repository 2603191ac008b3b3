/*
 * Declares a linear value scale that can hang below a master, whose root then does the mapping.
 * Its range is fed from outside through references to the accumulators and takes effect with
 * UpdateRange. Master and partner are plain pointers that the scale does not own.
 */
#pragma once
// Stand-in for the price scale until it is merged: linear mapping only.

#include <cstdint>

#include "chart/model/atoms.h"
#include "chart/model/gdi.h"

class QIODevice;

namespace kh {


class CPriceScale {
public:
    CPriceScale(int digits, CPriceScale* master) : m_digits(digits), m_master(master) {}

    // Climbs until a scale has no master. A loop of masters would never end this recursion.
    CPriceScale* GetRoot() { return m_master ? m_master->GetRoot() : this; }
    const CPriceScale* GetRoot() const { return m_master ? m_master->GetRoot() : this; }
    CPriceScale* Master() const { return m_master; }
    CPriceScale* Partner() const { return m_partner; }
    void SetPartner(CPriceScale* p) { m_partner = p; }

    int ValueToY(double v) const;
    float ValueToYF(double v) const;
    float YToValue(int y) const;

    bool IsLogarithmic() const { return GetRoot()->m_log != 0; }
    bool HasDependentScale() const;
    void ResetRange();
    void LockRange();
    void UpdateRange();
    // Handed out by reference so that objects widen the range in place, after ResetRange and
    // before UpdateRange copies it.
    float& MinAccumulator() { return m_minAcc; }
    float& MaxAccumulator() { return m_maxAcc; }
    float DataMinimum() const { return m_dataMin; }
    float DataMaximum() const { return m_dataMax; }
    double PixelsPerUnit() const { return m_ppu; }
    bool Fed() const { return m_fed != 0; }
    int& Digits() { return m_digits; }
    void SetScaleAtom(ATOM a) { m_atom = a; }
    ATOM GetScaleAtom() const { return m_atom; }
    // ValueToY uses the new bottom at once, but the pixels per unit still fit the old height until
    // UpdateRange runs.
    void SetRect(const GdiRect& r) { m_top = r.top; m_bottom = r.bottom; }
    void SetVerticalShift(int px) { m_shift = px; }
    int VerticalShift() const { return m_shift; }

    void DrawValueLabel(Gdi&, COLORREF, COLORREF, double, int, int, bool, double, double) const {}
    void DrawValueLabelPair(Gdi&, COLORREF, COLORREF, COLORREF, COLORREF, double, double, int) const {}
    void ComputeZoom() {}
    void MatchDependentZoom() {}
    void BalanceDependentOffset() {}
    void FitDependent() {}
    void SyncDependent() {}
    void ResetZoom() {}

    bool WriteRange(QIODevice& file) const;
    bool ReadRange(QIODevice& file);
    bool WriteReference(QIODevice& file) const;
    bool ReadReference(QIODevice& file);

private:
    int m_digits;
    CPriceScale* m_master;
    CPriceScale* m_partner = nullptr;
    ATOM m_atom = 0;
    // m_log, m_fed and m_shift go into the range record as they are, so their types are part of
    // its layout.
    int m_log = 0, m_fed = 0, m_shift = 8;
    float m_minAcc = 1e6f, m_maxAcc = -1e6f, m_dataMin = 0, m_dataMax = 0;
    int m_top = 0, m_bottom = 0;
    // While m_ppu is 0, every finite value maps to the same y.
    double m_min = 0, m_ppu = 0, m_offset = 0, m_zoom = 1.0;
    double m_refMax = 0, m_refMin = 0, m_refPpu = 0;
};

} // namespace kh
