#pragma once
// Fibonacci retracement (tool kind 2): a swing between two anchors with its 0 and 100 % lines, the
// base line between the anchors and one line per level of its list, each at the ratio of the
// swing back from anchor 2, with prices and ratios written beside them.

#include <cstdint>

#include <QFont>

#include "tools/kit/anchorpair.h"

namespace kh {

#pragma pack(push, 4)
struct sFiboRParam {
    sAnchorPair anchors;
    uint32_t hitBeyond = 1;  // 0: nothing right of anchor 2 is hit
};

// A line record of the appearance block: the width in whole pixels.
struct sFiboRAppearance {
    uint32_t reserved = 0;
    sLineAppearance main;
    sLineAppearance base;
    sLineAppearance table[16];
    float values[16];

    sFiboRAppearance();
};

struct sFiboROptions {
    uint8_t showPrices = 1;
    uint8_t showValues = 1;
    uint8_t extendLines = 1;
};
#pragma pack(pop)
static_assert(sizeof(sFiboRParam) == 28);
static_assert(sizeof(sFiboRAppearance) == 428);
static_assert(sizeof(sFiboROptions) == 3);

// The geometry of a retracement, on numbers.
namespace fibor {
// Where the 0/100 % lines and the levels end: the plot's right end, or one more swing width
// right of anchor 2 when the lines are not extended and that is nearer.
inline int EndX(int x1, int x2, int plotRight, bool extend)
{
    const int64_t mirror = 2 * int64_t(x2) - x1;
    return !extend && mirror < plotRight ? int(mirror) : plotRight;
}
// The levels run from max(1, x2); they are drawn only when min(x2 + 1.5 (x2 - x1), plot right)
// lies right of that start.
inline bool LevelsShown(int x1, int x2, int plotRight)
{
    const int start = std::max(1, x2);
    const double limit = std::min(std::trunc(x2 + 1.5 * (double(x2) - x1)), double(plotRight));
    return limit > start;
}
} // namespace fibor

class CToolFiboR final : public CAnchorPairTool {
public:
    static constexpr uint32_t kTypeId = 2;
    static const sToolDescriptor kDescriptor;
    static constexpr const char16_t* kLevelsKey = u"FiboR";

    explicit CToolFiboR(IChartHost& host);

    const sFiboRParam& Param() const { return m_param; }
    const sFiboROptions& Options() const { return m_options; }
    void SetOptions(const sFiboROptions& o) { m_options = o; }
    bool SameStyle() const { return m_sameStyle != 0; }
    // Stores the flag; when set, every level takes the first level's pen style and colour.
    void SetSameStyle(bool on);
    // Takes a whole appearance block as the template of new views (any other size: nothing).
    void SetPropertiesBlock(const void* block, size_t size) override;

    QString GetCursorValueAsText(const QString& text, FILETIME time, CChartObjectView* view) override;
    COLORREF GetColor() const override;
    void Paint(Gdi& dc, FILETIME first, FILETIME last, CChartObjectView* view) override;
    void WriteAppearanceDefault(std::span<const uint8_t> block) const override;
    // The template as "FiboRAppearance" and the display options as "FiboRAppearance2".
    void SaveAsDefault() override { WriteAppearanceDefault(AppearanceTemplate()); }

protected:
    bool MissesRightOf(int x) const override { return !m_param.hitBeyond && x > RightAnchorX(); }
    bool SaveExtras(QIODevice& file) const override;
    bool LoadExtras(QIODevice& file, int version) override;
    bool SaveAfterDigits(QIODevice& file) const override;
    bool LoadAfterDigits(QIODevice& file, int version) override;
    void FixParams(CParamFix& fix) const override;
    QStringList FixAppearance(std::vector<uint8_t>& block) const override
    {
        return FixRatios(block, offsetof(sFiboRAppearance, values), 16);
    }

private:
    sFiboRParam m_param;
    sFiboRAppearance m_appearance;
    sFiboROptions m_options;
    uint32_t m_sameStyle = 0;
    QFont m_font;
};

} // namespace kh
