#pragma once
// A kind whose value text is the plain value (no change from the bar before) and whose cursor
// text is one of a few short forms: the volatility, range, structure and MACD families share it.

#include <cstdint>
#include <mutex>
#include <span>

#include <QString>

#include "chart/model/gdi.h"
#include "chart/model/objectview.h"
#include "core/kit/helpers.h"
#include "indicators/kit/kitindicator.h"

namespace kh {

// A kind whose value text is the value alone, after the line's prefix, and whose cursor text is
// one of the short forms below.
class CFamilyKind : public CKitIndicator {
public:
    enum class eCursor : uint8_t {
        Labelled,  // the kit's: heading, label ("Locked" on a locked chart), then "Name: value" lines
        Named,     // heading, blank line, "Name: value" lines
        Bare,      // heading, blank line, the value of line 0
        BareOneBreak,  // heading, line break, the value of line 0
    };

    QString GetValueText(int line, int bar, int withPrefix) const override
    {
        std::lock_guard g(BufferLock());
        const int l = ValueLine(line);
        const std::span<const float> out = OutputValues(l);
        if (bar < 0 || bar >= GetBarCount() || size_t(bar) >= out.size())
            return {};
        const char16_t* prefix = Descriptor().outputs[size_t(l)].valuePrefix;
        const QString value = FormatNumber(out[size_t(bar)], GetDigits());
        return withPrefix && prefix ? QString::fromUtf16(prefix) + value : value;
    }

    QString GetCursorValueAsText(const QString& heading, FILETIME barTime, CChartObjectView* view) override
    {
        if (m_cursor == eCursor::Labelled)
            return CKitIndicator::GetCursorValueAsText(heading, barTime, view);
        const int bar = FindBar(barTime);
        std::lock_guard g(BufferLock());
        if (m_cursor == eCursor::Bare || m_cursor == eCursor::BareOneBreak)
            return heading + QLatin1String(m_cursor == eCursor::Bare ? "\n\n" : "\n") + ValueAt(0, bar);
        QString text = heading + QLatin1Char('\n');
        for (int l = 0; l < OutputCount(); ++l)
            if (const char16_t* name = Descriptor().outputs[size_t(l)].cursorName)
                text += QLatin1Char('\n') + QString::fromUtf16(name) + QLatin1String(": ") + ValueAt(l, bar);
        return text;
    }

protected:
    CFamilyKind(IChartHost& host, const sIndicatorDescriptor& d, void* param, void* appearance, eCursor cursor)
        : CKitIndicator(host, d, param, appearance), m_cursor(cursor)
    {
    }

    // The output a value text of `line` reads: a line outside the table reads line 0.
    virtual int ValueLine(int line) const { return line >= 0 && line < OutputCount() ? line : 0; }

    // Output `line` at `bar` with the object's digits; 0 outside the bars.
    QString ValueAt(int line, int bar) const
    {
        const std::span<const float> out = OutputValues(line);
        const float v = bar >= 0 && bar < GetBarCount() && size_t(bar) < out.size() ? out[size_t(bar)] : 0.0f;
        return FormatNumber(v, GetDigits());
    }

    // The label as the kit shows it, with texts the kind makes elsewhere (a load, a dialog).
    void SetLabel(const QString& label) { SetTexts(GetName(), label); }

private:
    eCursor m_cursor;
};

} // namespace kh
