// The horizontal and vertical lines: hit tests as tables, drops, class records at their version
// gates, the font record round trip, captions in local time, and painting across panes.

#include <algorithm>

#include <gtest/gtest.h>

#include <QFont>

#include "tests/support/temp_env.h"
#include "tools/hline.h"
#include "tools/kit/logfont.h"
#include "tools/vline.h"
#include "toolfixture.h"

namespace kh::test {
namespace {

// The line is hit up to 6 pixels above or below it and missed at 7, and x must lie within the
// 400-pixel plot: 399 hits, 401 does not.
TEST(HorizontalLine, HitTestTable)
{
    struct Row {
        int x, dy;
        bool hit;
    };
    const Row rows[] = {{10, 0, true}, {200, 6, true}, {200, -6, true}, {200, 7, false},
                        {200, -7, false}, {399, 0, true}, {401, 0, false}};
    ToolFixture f;
    CToolHL t(f.host);
    // AddPoint returns true once the tool has all its points; a horizontal line is complete after
    // one.
    ASSERT_TRUE(t.AddPoint(0, 55, -1));
    auto view = f.Placed(t);
    // The rows give offsets from the line's own pixel, so the table does not depend on how the
    // scale maps 55.
    const int y = view->PriceToY(55);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.dy);
        EXPECT_EQ(t.CheckPoint(0, r.x, y + r.dy, view.get()) != 0, r.hit);
    }
}

TEST(HorizontalLine, DropTakesThePriceOnlyAndTheCaptionFollows)
{
    ToolFixture f;
    CToolHL t(f.host);
    t.AddPoint(Minute(3), 55, 1);
    EXPECT_EQ(t.Caption(), QStringLiteral("Price: 55.0000"));
    auto view = f.Placed(t);
    t.BeginDrag(100, view->PriceToY(55));
    // The pixel is that of 60 but the price passed is 60.5. The result must be 60.5, so the drop
    // takes the price it is handed and does not work it out from y. The time, Minute(9), is
    // ignored.
    t.MoveTo(300, view->PriceToY(60), Minute(9), 60.5f, view.get(), 1);
    EXPECT_EQ(t.Param().price, 60.5f);
    EXPECT_EQ(t.Caption(), QStringLiteral("Price: 60.5000"));
    EXPECT_EQ(t.GetPriceAtCurrentTime(0), 60.5f);
}

TEST(HorizontalLine, ClassRecordAtEachVersionGate)
{
    sHLParam p;
    p.price = 12.5f;
    p.commentOnLeft = 0;
    const QString comment = QStringLiteral("support");
    // This copies the seven characters without a terminator and relies on the rest of the array
    // being zero.
    std::copy_n(reinterpret_cast<const char16_t*>(comment.utf16()), comment.size(), p.comment);
    const QByteArray block(reinterpret_cast<const char*>(&p), sizeof p);
    const QByteArray name(512, '\0');
    struct Row {
        int version;
        QByteArray bytes;
        int digits;
        QString comment;
    };
    // The record grows with the version: the price alone (4 bytes) at 6, the whole block (612)
    // from 7, a 512-byte name by 17 and 4 bytes of digits by 41. Where the digits are absent, the
    // tool keeps 4.
    const Row rows[] = {
        {6, Le<float>(12.5f), 4, QString()},
        {7, block, 4, comment},
        {17, block + name, 4, comment},
        {41, block + name + Le<uint32_t>(2), 2, comment},
        {93, block + name + Le<uint32_t>(2), 2, comment},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        ToolFixture f;
        CToolHL t(f.host);
        // Starting from -1 tells a count of 0 that LoadRecord wrote from one it never set.
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, r.bytes, r.version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Param().price, 12.5f);
        EXPECT_EQ(t.Comment(), r.comment);
        EXPECT_EQ(t.GetDigits(), r.digits);
        // A file of version 6 keeps the label font in the block, so a later save writes it whole.
        EXPECT_EQ(std::memcmp(&t.Param().font, &p.font, sizeof p.font), 0);
        // One byte short must fail at each version, which shows that the loader needs the record
        // to its last byte and does not accept a partial read.
        CToolHL cut(f.host);
        EXPECT_FALSE(LoadRecord(cut, r.bytes.left(r.bytes.size() - 1), r.version));
    }
    ToolFixture f;
    CToolHL t(f.host);
    ASSERT_TRUE(LoadRecord(t, block + name + Le<uint32_t>(2), 93));
    const QByteArray saved = Written([&](QIODevice& d) { t.Save(d); });
    // 612 for the block, 512 for the name and 4 for the digits.
    EXPECT_EQ(saved.size(), 1128);
    EXPECT_EQ(saved, block + name + Le<uint32_t>(2));
}

TEST(HorizontalLine, UnterminatedStringsFromAFileAreCut)
{
    ToolFixture f;
    sHLParam p;
    // The arrays are filled to the last character, so no terminator is left. Loading has to give
    // up one place in each for it, which leaves 255 and 31 characters.
    std::fill(std::begin(p.comment), std::end(p.comment), u'x');
    std::fill(std::begin(p.font.faceName), std::end(p.font.faceName), u'y');
    QByteArray name(512, 'z');

    CToolHL t(f.host);
    ASSERT_TRUE(LoadRecord(t, QByteArray(reinterpret_cast<const char*>(&p), sizeof p) + name + Le<uint32_t>(2), 93));
    EXPECT_EQ(t.Comment().size(), 255);
    EXPECT_EQ(t.Param().font.Face().size(), 31);
}

TEST(HorizontalLine, PaintsItsLineAndCommentAndNothingBeforeTheScaleHasARange)
{
    ToolFixture f;
    CToolHL t(f.host);
    t.AddPoint(0, 55, -1);
    auto view = f.Placed(t);
    const int y = view->PriceToY(55);
    EXPECT_EQ(PixelAt(f.image, 100, y), 0xDC0000u);
    // A view whose scale never got a range draws nothing and is not hit.
    CToolHL fresh(f.host);
    // This view gets a pane but no price range, unlike the one from Placed, so there is no mapping
    // from 55 to a pixel.
    fresh.AddPoint(0, 55, -1);
    auto bare = fresh.CreateView(&f.chart);
    bare->SetPane(&f.pane, 2);
    const QImage img = f.Painted(fresh, *bare);
    EXPECT_EQ(PixelAt(img, 100, y), 0xFFFFFFu);
    EXPECT_FALSE(fresh.CheckPoint(0, 100, y, bare.get()));
}

// A comment on the right ends where the line's own price label begins (it reaches a few pixels
// into the plot), whole and clear of it; with the label hidden it ends at the plot's end.
TEST(HorizontalLine, CommentOnTheRightEndsBeforeItsPriceLabel)
{
    for (const int marker : {1, 0}) {
        SCOPED_TRACE(marker);
        ToolFixture f;
        sHLParam p;
        p.price = 55;
        p.commentOnLeft = 0;
        const QString comment = QStringLiteral("resistance");
        std::copy_n(reinterpret_cast<const char16_t*>(comment.utf16()), comment.size(), p.comment);
        CToolHL t(f.host);
        // Version 17 is enough here: the record holds the block with the comment and the name, and
        // the digits stay at their default.
        ASSERT_TRUE(LoadRecord(t, QByteArray(reinterpret_cast<const char*>(&p), sizeof p) + QByteArray(512, '\0'), 17));
        auto view = f.Placed(t);
        sLineF a = CToolHL::kAppearanceDefaults;
        a.showMarker = marker;
        view->SetAppearance(&a, sizeof a);
        CTextRoom room;
        PaintedInRoom(*view, room);
        const auto text = std::find_if(room.Texts().begin(), room.Texts().end(),
                                       [&](const CTextRoom::sText& x) { return x.text == comment; });
        // The search result is dereferenced below, so a comment that was not drawn must end the
        // test here.
        ASSERT_NE(text, room.Texts().end());
        EXPECT_FALSE(text->cut);
        if (marker == 0) {
            EXPECT_TRUE(room.Labels().empty());
            EXPECT_EQ(text->rect.right, view->GetPlotRight());
            continue;
        }
        ASSERT_EQ(room.Labels().size(), 1u) << "the price label is left out beside the comment";
        const GdiRect& label = room.Labels()[0].box;
        // If the label began at or beyond the plot's end, a comment that ignored it would pass as
        // well. This and the next check make sure that the two really compete for the same pixels.
        ASSERT_LT(label.left, view->GetPlotRight()) << "the case needs the label reaching into the plot";
        ASSERT_TRUE(text->rect.top < label.bottom && label.top < text->rect.bottom) << "the comment beside its label";
        EXPECT_EQ(text->rect.right, label.left);
    }
}

TEST(VerticalLine, HitAtAnyHeightWithinSixPixels)
{
    ToolFixture f;
    CToolVL t(f.host);
    ASSERT_TRUE(t.AddPoint(Minute(5), 0, -1));
    auto view = f.Placed(t);
    const int x = f.X(5);
    struct Row {
        int dx, y;
        bool hit;
    };
    // The height is not checked at all: y = 5000 hits, far below the pane. Only the distance in x
    // counts, 6 pixels at most.
    const Row rows[] = {{0, 0, true}, {6, 199, true}, {-6, 100, true}, {7, 100, false}, {-7, 100, false}, {0, 5000, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.dx << "," << r.y);
        EXPECT_EQ(t.CheckPoint(0, x + r.dx, r.y, view.get()) != 0, r.hit);
    }
    // The line crosses the whole client height, below the pane too.
    f.chart.clientHeight = 200;
    EXPECT_EQ(PixelAt(f.image, x, 150), 0xDC0000u);
}

TEST(VerticalLine, DropTakesTheTimeOnlyAndOffTheBarsKeepsIt)
{
    ToolFixture f;
    CToolVL t(f.host);
    t.AddPoint(Minute(5), 0, -1);
    auto view = f.Placed(t);
    t.BeginDrag(f.X(5), 10);
    t.MoveTo(f.X(8), 150, Minute(8), 77, view.get(), 1);
    EXPECT_EQ(t.Param().time, Minute(8));
    EXPECT_EQ(t.Caption(), CToolVL::CaptionOf(Minute(8)));
    // Time 0 stands for a place with no bar. The line keeps Minute(8) from the move before instead
    // of jumping to time 0, and the price 77 is ignored in both moves.
    t.MoveTo(5000, 150, 0, 77, view.get(), -1);
    EXPECT_EQ(t.Param().time, Minute(8));
}

TEST(VerticalLine, ClassRecordHoldsTheNameAtEveryVersion)
{
    sVLParam p;
    p.time = Minute(3);
    const QByteArray block(reinterpret_cast<const char*>(&p), sizeof p);
    const QByteArray name(512, '\0');
    for (int version : {5, 40, 41, 93}) {
        SCOPED_TRACE(version);
        ToolFixture f;
        CToolVL t(f.host);
        // Unlike the horizontal line's record, this one has the name even at version 5; only the
        // digits depend on the version, being read above 40. That gives 1128 or 1132 bytes.
        const QByteArray bytes = block + name + (version > 40 ? Le<uint32_t>(3) : QByteArray());
        qint64 left = -1;
        ASSERT_TRUE(LoadRecord(t, bytes, version, &left));
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t.Param().time, Minute(3));
        EXPECT_EQ(t.GetDigits(), version > 40 ? 3 : 4);
        // Save writes the digits, so its output can match only a record that already has them.
        if (version == 93) {
            const QByteArray saved = Written([&](QIODevice& d) { t.Save(d); });
            EXPECT_EQ(saved.size(), 1132);
            EXPECT_EQ(saved, bytes);
        }
    }
}

TEST(VerticalLine, CaptionIsTheLocalDateAndTimeWithoutSecondsWhateverTheLocale)
{
    // 2024-03-05 23:30:45 UTC is half past midnight of the 6th in Berlin.
    const ScopedTimeZone zone("Europe/Berlin");
    // The 45 seconds are cut off, not rounded: the caption says 00:30, not 00:31.
    const FILETIME t = FileTimeFromDateTime(QDateTime(QDate(2024, 3, 5), QTime(23, 30, 45), Qt::UTC));
    EXPECT_EQ(CToolVL::CaptionOf(t), QStringLiteral("Mar 06, 2024 00:30"));
}

TEST(LogFont, RoundTripsThroughQFontByteForByte)
{
    sLogFont arial = sLogFont::ArialLabel();
    arial.escapement = 7;  // a field a QFont does not hold
    arial.quality = 3;
    // The second argument supplies the fields a QFont cannot carry, so escapement and quality
    // survive. Without it the round trip would lose them.
    const sLogFont back = FromQFont(ToQFont(arial), arial);
    EXPECT_EQ(std::memcmp(&back, &arial, sizeof arial), 0);

    QFont chosen = ToQFont(arial);
    chosen.setFamily(QStringLiteral("DejaVu Sans"));
    chosen.setItalic(true);
    chosen.setPixelSize(20);
    chosen.setWeight(QFont::Normal);
    const sLogFont changed = FromQFont(chosen, arial);
    EXPECT_EQ(changed.Face(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(changed.italic, 1);
    // A negative height in a LOGFONT gives the character height in pixels, so a pixel size of 20
    // becomes -20, and converting back has to drop the sign.
    EXPECT_EQ(changed.height, -20);
    EXPECT_EQ(changed.weight, 400);
    EXPECT_EQ(changed.escapement, 7);
    const QFont again = ToQFont(changed);
    EXPECT_EQ(again.pixelSize(), 20);
    EXPECT_TRUE(again.italic());
}

} // namespace
} // namespace kh::test
