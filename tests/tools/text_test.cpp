// The text tool: what it covers as a table, its 32 pictures, the class record at each version
// gate pinned byte for byte with unterminated strings held, and text and pictures drawn at
// their place in the view's colour.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>

#include "tools/text.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

// Tests the text tool from its layout arithmetic and picture table up to painting, dragging and
// loading. The layout and the pictures are checked as plain functions, without a tool. The
// painting tests share a fixture that places the tool with one point, paints it in pure blue and
// counts blue pixels, so ink can be compared with the rectangle the tool reports as its hit area.
// The record tests build bytes by hand, load them and compare what is saved.
TEST(TextTool, WhatItCoversTable)
{
    struct Row {
        uint32_t content;
        bool text, picture;
        int textX;
        GdiRect hit;
    };
    // At (100, 50) with a text 40 x 15.
    const Row rows[] = {
        {kTextOnly, true, false, 100, {100, 50, 140, 65}},
        {kPictureOnly, false, true, 100, {100, 50, 124, 74}},
        {kPictureAndText, true, true, 124, {100, 50, 164, 74}},  // the picture is taller
        {0, false, false, 100, {}},
        {7, false, false, 100, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.content);
        // The picture is 24 square and pushes the text right by its width: 100 + 24 + 40 = 164 on
        // the right, and the taller of 24 and 15 gives the bottom, 74. Contents 0 and 7 name
        // neither part and must cover nothing, so such a tool cannot be hit.
        const sTextCover c = TextCover(r.content, 100, 50, 40, 15);
        EXPECT_EQ(c.text, r.text);
        EXPECT_EQ(c.picture, r.picture);
        EXPECT_EQ(c.textX, r.textX);
        EXPECT_EQ(c.hit, r.hit);
    }
}

TEST(TextTool, ThirtyTwoDistinctPicturesWithInk)
{
    std::set<QByteArray> seen;
    for (int i = 0; i < kTextPictures; ++i) {
        SCOPED_TRACE(i);
        // The colour is a COLORREF with red in the low byte, while a QRgb keeps blue there, so
        // pixels are converted before they are compared.
        const QImage p = TintedPicture(i, 0x0000FF);
        ASSERT_EQ(p.size(), QSize(24, 24));
        int ink = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const QRgb c = p.pixel(x, y);
                if (qAlpha(c) == 0)
                    continue;
                ++ink;
                EXPECT_EQ(ColorRefOfPixel(c), 0x0000FFu);
            }
        // The bounds catch a blank picture and a solid or inverted one: more than 20 pixels inked,
        // fewer than 288 of the 576.
        EXPECT_GT(ink, 20);
        EXPECT_LT(ink, 24 * 24 / 2);
        // One tint is used throughout, so two pictures with the same bytes would have the same
        // shape and make the set too small.
        seen.insert(QByteArray(reinterpret_cast<const char*>(p.constBits()), qsizetype(p.sizeInBytes())));
    }
    EXPECT_EQ(seen.size(), size_t(kTextPictures));
    // The indexes just outside 0 to 31 give a null image.
    EXPECT_TRUE(TextPicture(-1).isNull());
    EXPECT_TRUE(TextPicture(32).isNull());
}

struct TextFixture : ToolFixture {
    CToolText tool{host};
    std::unique_ptr<CChartObjectView> view;
    // Placed at bar 5, price 50, with that content and picture, drawn in blue.
    void Make(uint32_t content, uint32_t picture = 0)
    {
        // A single point completes this tool, so the first call already returns true.
        EXPECT_TRUE(tool.AddPoint(Minute(5), 50, 1));
        // Taken after the point is added, so applying the block keeps the time and price just set.
        sTextParam p = tool.Param();
        p.content = content;
        p.picture = picture;
        tool.ApplyParams({reinterpret_cast<const uint8_t*>(&p), sizeof p});
        view = Show(tool, 0, 100);
        view->GetScale()->LockRange();
        const COLORREF blue = 0xFF0000;
        view->SetAppearance(&blue, sizeof blue);
        image = Painted(tool, *view);
    }
    // Right and bottom are exclusive, as in the hit rectangle. Only pure blue counts, so pixels
    // blended at the edges of letters are left out.
    int Ink(const GdiRect& r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += PixelAt(image, x, y) == 0xFF0000u;
        return n;
    }
};

TEST(TextTool, PictureIsPaintedInkForInkAtTheAnchor)
{
    TextFixture f;
    f.Make(kPictureOnly, 13);
    const int x = f.X(5), y = f.view->PriceToY(50);
    const QImage mono = TintedPicture(13, 0xFF0000);
    // Comparing pixel by pixel proves that the picture is drawn unscaled with its top left corner
    // on the anchor, and that its clear pixels leave the background white.
    for (int py = 0; py < 24; ++py)
        for (int px = 0; px < 24; ++px)
            ASSERT_EQ(PixelAt(f.image, x + px, y + py), qAlpha(mono.pixel(px, py)) ? 0xFF0000u : 0xFFFFFFu) << px << "," << py;
    EXPECT_EQ(f.tool.HitRect(), (GdiRect{x, y, x + 24, y + 24}));
    EXPECT_EQ(f.Ink({0, 0, 400, 200}), f.Ink({x, y, x + 24, y + 24})) << "no text is drawn";
}

TEST(TextTool, TextStartsAtTheAnchorOrAfterThePicture)
{
    for (uint32_t content : {kTextOnly, kPictureAndText}) {
        SCOPED_TRACE(content);
        TextFixture f;
        // Picture 12 is set in both rounds; with kTextOnly it must stay undrawn.
        f.Make(content, 12);
        const int x = f.X(5), y = f.view->PriceToY(50);
        const GdiRect hit = f.tool.HitRect();
        EXPECT_EQ(hit.left, x);
        EXPECT_EQ(hit.top, y);
        const int textX = content == kPictureAndText ? x + 24 : x;
        // The text's width depends on the font, so only a lower bound is asked for.
        EXPECT_GT(hit.right, textX + 10);
        EXPECT_GT(f.Ink({textX, y, hit.right, hit.bottom}), 10) << "the text";
        EXPECT_EQ(f.Ink({0, 0, 400, 200}), f.Ink(hit)) << "nothing outside what it covers";
        // Tells the two contents apart by ink in the first 24 x 24 pixels: the dot brings more
        // than 30 there, the start of the text alone does not.
        EXPECT_EQ(f.Ink({x, y, x + 24, y + 24}) > 30, content == kPictureAndText) << "the dot";
        EXPECT_TRUE(f.tool.CheckPoint(0, hit.left, hit.top, f.view.get()));
        // The right edge is already outside, while the top left corner is inside.
        EXPECT_FALSE(f.tool.CheckPoint(0, hit.right, hit.top, f.view.get()));
    }
}

TEST(TextTool, DropPutsTheCornerAtTheMouseAndTextsFollowThePrice)
{
    TextFixture f;
    f.Make(kTextOnly);
    EXPECT_EQ(f.tool.Caption(), QStringLiteral("Text Tool"));
    EXPECT_EQ(f.tool.GetDisplayName(), QStringLiteral("Text Tool"));
    EXPECT_EQ(f.tool.GetColor(), 0xFF0000u);
    const GdiRect hit = f.tool.HitRect();
    // Grabbed near the far corner on purpose: the drop must set the time and price it is given,
    // not shift them by where the text was held.
    ASSERT_TRUE(f.tool.CheckPoint(0, hit.right - 2, hit.bottom - 2, f.view.get()));
    f.tool.BeginDrag(hit.right - 2, hit.bottom - 2);
    f.tool.MoveTo(300, 20, Minute(15), 88, f.view.get(), -1);
    EXPECT_EQ(f.tool.Param().time, Minute(15));
    EXPECT_EQ(f.tool.Param().price, 88);
    EXPECT_EQ(f.tool.GetPriceAtCurrentTime(0), 88);
    // The heading passed in does not appear in the answer, only the price with the default 4
    // digits.
    EXPECT_EQ(f.tool.GetCursorValueAsText(QStringLiteral("x"), 0, f.view.get()), QStringLiteral("\nPrice: 88.0000"));
}

QByteArray TextRecord(int version, const QString& text = QStringLiteral("Hello"))
{
    sTextParam p;
    p.time = Minute(5);
    p.price = 50;
    p.content = kPictureAndText;
    p.picture = 30;
    SetFixedText(p.text, text);
    QByteArray b = Bytes(p);
    // The sizes follow from the gates: 8308 for the block, 512 more for the name after version 16,
    // and 4 more for the digits after version 40. Unlike the regression record, no periods or snap
    // codes are added.
    if (version > 16) {
        QByteArray name(512, '\0');
        name[0] = 'K';
        b += name;
    }
    if (version > 40)
        b += Le<uint32_t>(2);
    return b;
}

TEST(TextTool, ClassRecordAtEachVersionGate)
{
    struct Row {
        int version;
        qint64 size;
        int digits;
    };
    const Row rows[] = {{16, 8308, 4}, {17, 8820, 4}, {41, 8824, 2}, {93, 8824, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolText t(f.host);
        const QByteArray bytes = TextRecord(r.version);
        ASSERT_EQ(bytes.size(), r.size);
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Text(), QStringLiteral("Hello"));
        EXPECT_EQ(t.Param().picture, 30u);
        EXPECT_EQ(t.GetDigits(), r.digits);
        // Holds from version 17 on too, where the record carries a name starting with K: the
        // stored name does not change the caption.
        EXPECT_EQ(t.Caption(), QStringLiteral("Text Tool"));
        CToolText cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, bytes.left(bytes.size() - 1), r.version));
    }
    ToolFixture f;
    CToolText t(f.host);
    ASSERT_TRUE(LoadRecord(t, TextRecord(93), 93));
    EXPECT_EQ(Written([&](QIODevice& d) { t.Save(d); }), TextRecord(93));
    EXPECT_EQ(t.NewAppearance(93).size(), 4u);
}

TEST(TextTool, UnterminatedStringsAndFarValuesFromAFileAreHeld)
{
    ToolFixture f;
    QByteArray bytes = TextRecord(93);
    sTextParam p;
    // The block is lifted out, spoiled and put back at the same size, so the record still loads
    // and only its values are bad.
    std::memcpy(&p, bytes.data(), sizeof p);
    std::fill(std::begin(p.text), std::end(p.text), u'W');
    std::fill(std::begin(p.font.faceName), std::end(p.font.faceName), u'x');
    p.font.height = std::numeric_limits<int32_t>::max();
    p.price = std::numeric_limits<float>::quiet_NaN();
    p.picture = 0xFFFFFFFF;
    std::memcpy(bytes.data(), &p, sizeof p);
    CToolText t(f.host);
    ASSERT_TRUE(LoadRecord(t, bytes, 93));
    // Text and face name are cut to 4095 and 31 characters, which keeps a read from running on
    // into the fields behind them.
    EXPECT_EQ(t.Text().size(), 4095);
    EXPECT_EQ(t.Param().font.Face().size(), 31);
    EXPECT_EQ(t.Param().price, 0.0f);
    // Nothing is compared afterwards: the test is that the tool can be placed and shown with the
    // largest font height and a picture index of 0xFFFFFFFF.
    auto view = f.Placed(t, true);  // a picture index past the table draws no picture
}

} // namespace
} // namespace kh::test
