#pragma once
// Vertical line (tool kind 7): one time across the whole height of the chart, through every
// pane, its local date and time in a box at the bottom.

#include <cstdint>

#include <QFont>

#include "chart/model/gdi.h"
#include "chart/model/kinds.h"
#include "tools/kit/labelledline.h"

namespace kh {

struct sVLParam {
    FILETIME time = 0;
    sLogFont font = sLogFont::ArialLabel();
    uint32_t commentOnLeft = 1;
    char16_t comment[256] = {};
};
static_assert(sizeof(sVLParam) == 616);

class CToolVL final : public CLabelledLineTool<sVLParam> {
public:
    static constexpr uint32_t kTypeId = 7;
    static constexpr uint32_t kKindFlags = kKindSpansPanes;
    static const sToolDescriptor kDescriptor;

    explicit CToolVL(IChartHost& host);
    // "MMM dd, yyyy" and the locale's short time of that moment in local time.
    static QString CaptionOf(FILETIME utc);

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    FILETIME GetLastTime() override;
    FILETIME GetEndTime() const override;
    void UpdateCaption() override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    bool AddPoint(FILETIME time, float value, int snap) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    void DrawDragPreview(Gdi& dc, int x, int y, float value) override;
    QRect AxisLabelBox(const Gdi& dc, CChartObjectView* view) const override;

protected:
    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;

private:
    // The date's box at the bottom of the chart for the line at x; empty when it is not shown or
    // the view cannot draw the line.
    GdiRect CaptionBox(const Gdi& dc, CChartObjectView* view, int x) const;

    int m_lineX = 0;
    bool m_shown = false;
};

} // namespace kh
