/*
 * Declares the parameter record and the tool class built on it. The record doubles as the stored
 * block, while the private fields are pixel results that Paint leaves for hit testing and
 * dragging. The questions with a fixed or one-line answer are settled inline.
 */
#pragma once
// Horizontal line (tool kind 4): one price across its pane's plot, with the price on the scale
// and a comment in a font of the user's choice.

#include <cstdint>

#include <QFont>

#include "chart/model/kinds.h"
#include "tools/kit/labelledline.h"

namespace kh {

// Copied as raw bytes to and from the block, so the order and size of the fields are the format
// itself.
struct sHLParam {
    float price = 0;
    sLogFont font = sLogFont::ArialLabel();
    uint32_t commentOnLeft = 1;
    // At most 255 units of text and a terminator.
    char16_t comment[256] = {};
};
static_assert(sizeof(sHLParam) == 612);

class CToolHL final : public CLabelledLineTool<sHLParam> {
public:
    static constexpr uint32_t kTypeId = 4;
    static constexpr uint32_t kKindFlags = kKindOffersAlert | kKindPlacedFromScale;
    static const sToolDescriptor kDescriptor;

    explicit CToolHL(IChartHost& host);

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    FILETIME GetLastTime() override;
    FILETIME GetEndTime() const override;
    // A level line has the same price at any time, so the argument is ignored.
    float GetPriceAtCurrentTime(int) const override { return m_param.price; }
    bool HasLinePrice() const override { return true; }
    void UpdateCaption() override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    // Any comment rules this way of painting out; without one, BarwiseFromBlocks decides.
    bool GetBarwisePaint(const CChartObjectView& view, sBarwisePaint& paint) const override
    {
        return Comment().isEmpty() && BarwiseFromBlocks(view, paint);
    }
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    bool AddPoint(FILETIME time, float value, int snap) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    void DrawDragPreview(Gdi& dc, int x, int y, float value) override;

protected:
    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;
    bool ReadParamRecord(QIODevice& file, int version, std::span<uint8_t> block) override;
    // Mends the record it is handed and leaves m_param alone.
    void FixOwn(CParamFix& fix, sHLParam& p) const override { p.price = FixedPrice(fix, p.price, "Price"); }

private:
    // Pixels of the last paint, valid only while m_shown is set.
    int m_plotEnd = 0, m_lineY = 0;
    bool m_shown = false;
};

} // namespace kh
