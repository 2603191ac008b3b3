#pragma once
// Text tool (tool kind 14): a line of text, one of 32 small pictures, or the picture followed by
// the text, its top-left corner at one time and price. Its price is what its alerts watch.

#include <cstdint>

#include <QImage>

#include "chart/model/gdi.h"
#include "tools/kit/kittool.h"
#include "tools/kit/logfont.h"

namespace kh {

enum eTextContent : uint32_t { kTextOnly = 1, kPictureOnly = 2, kPictureAndText = 3 };

#pragma pack(push, 4)
struct sTextParam {
    FILETIME time = 0;
    float price = 0;
    uint32_t content = kTextOnly;
    uint32_t picture = 0;  // 0..31
    float carried = 0;     // no reader
    sLogFont font = TextFont();
    char16_t text[4096] = {u'T', u'e', u'x', u't'};

    // "Arial", cell height 13, bold.
    static sLogFont TextFont()
    {
        sLogFont lf = sLogFont::ArialLabel();
        lf.height = 13;
        return lf;
    }
};
#pragma pack(pop)
static_assert(sizeof(sTextParam) == 8308);

// The tool's pictures: 24 x 24, ink where set.
constexpr int kTextPictures = 32;
constexpr int kPictureSize = 24;
// Picture `index` as a 24 x 24 monochrome image (ink = colour 1); a null image outside 0..31.
QImage TextPicture(int index);
// The picture in `colour` where it has ink, clear elsewhere.
QImage TintedPicture(int index, COLORREF colour);

// Where the tool covers at (x, y): text of that extent after the picture when there is one.
struct sTextCover {
    int textX = 0;      // where the text starts
    GdiRect hit;        // the area a click takes as the tool
    bool text = false, picture = false;
};
sTextCover TextCover(uint32_t content, int x, int y, int textWidth, int textHeight);

class CToolText final : public CKitTool {
public:
    static constexpr uint32_t kTypeId = 14;
    static const sToolDescriptor kDescriptor;
    static constexpr COLORREF kDefaultColour = 0x007800;

    explicit CToolText(IChartHost& host);

    const sTextParam& Param() const { return m_param; }
    QString Text() const { return FixedText(m_param.text); }
    // The colour a view draws with: its own 4-byte block, else the tool's.
    COLORREF ColourOf(const CChartObjectView* view) const;
    GdiRect HitRect() const { return m_hit; }

    COLORREF GetColor() const override { return ColourOf(GetCurrentView()); }
    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    FILETIME GetLastTime() override { return FileTimeNow(); }
    FILETIME GetEndTime() const override { return FileTimeNow(); }
    float GetPriceAtCurrentTime(int) const override { return m_param.price; }
    bool HasLinePrice() const override { return true; }
    void UpdateCaption() override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    int CheckPoint(int bar, int x, int y, CChartObjectView* view) override;
    bool AddPoint(FILETIME time, float value, int snap) override;
    void DrawRubberBand(Gdi& dc, int x, int y, float value, IChartWindow* chart) override;
    void DrawDragPreview(Gdi& dc, int x, int y, float value) override;

protected:
    void Drop(int part, int x, int y, FILETIME time, float value, CChartObjectView* view, int snap) override;
    void FixParams(CParamFix& fix) const override;

private:
    sTextParam m_param;
    COLORREF m_colour = kDefaultColour;
    GdiRect m_hit;
    int m_plotEnd = 0;
    bool m_shown = false;
};

} // namespace kh
