// The wave count's "Begin Superwave" dialog on the first click: the style and colour chosen are
// taken whether it ends with "Begin" or Cancel, and later clicks do not ask again.

#include <gtest/gtest.h>

#include <QTest>

#include "sheettestkit.h"
#include "tools/kit/logfont.h"
#include "tools/wave.h"
#include "toolfixture.h"
#include "ui/swatch.h"

namespace kh::test {
namespace {

TEST(WaveBegin, StyleAndColourAreTakenOnBeginAndOnCancel)
{
    struct Row {
        int radio, button;
        const char16_t* second;
    };
    const Row rows[] = {{1667, 2, u"b"}, {1664, 1, u"II"}, {1662, 2, u"2"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.radio);
        ToolFixture f;
        CToolSuperWave tool(f.host);
        const ColourPicker before = SetColourPicker([](COLORREF& c, QWidget*) {
            c = 0x00AA00;
            return true;
        });
        ModalDriver driver;
        int shown = 0;
        driver.Then(692, [&](QDialog* d) {
            ++shown;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Begin Superwave"));
            Press(d, r.radio);
            QTest::mouseClick(In<CColourSwatch>(d, 1549), Qt::LeftButton);
            Press(d, r.button);
        });
        tool.AddPoint(Minute(3), 40, -1);
        tool.AddPoint(Minute(5), 60, -1);
        SetColourPicker(before);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(FixedText(tool.Points()[1].label), QString::fromUtf16(r.second));
        EXPECT_EQ(tool.Colours().circleColor, 0x00AA00u);
    }
}

} // namespace
} // namespace kh::test
