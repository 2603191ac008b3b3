#include "chart/model/fontfaces.h"
#include "chart/model/gdi.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

using namespace kh;

namespace {

bool FaceOnMachine(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// A family the machine has, for the made-up faces to stand in with.
QString AFamilyOnMachine()
{
    const QStringList all = QFontDatabase::families();
    return all.contains(QStringLiteral("DejaVu Sans")) ? QStringLiteral("DejaVu Sans") : all.value(0);
}

QImage DrawnSample(const QFont& font)
{
    QImage image(360, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(2, 28, QStringLiteral("Ag 1234.56 \u25B2\u25BC EUR/USD 12:30"));
    return image;
}

// The font the font system draws `face` with on its own, as MakeGdiFont sizes it.
QFont FontSystemFont(const QString& face, int pixels, int weight)
{
    QFont f(face);
    f.setWeight(QFont::Weight(weight));
    f.setPixelSize(pixels);
    return f;
}

} // namespace

// A face the machine lacks, once learned and restored, is drawn with its stand-in family: pixel
// for pixel what the font system drew for the face, at every size and weight the chart uses.
TEST(FontFaces, ALearnedStandInDrawsLikeTheFace)
{
    QStringList lacked;
    for (const char* face : {"Segoe UI", "Arial", "Verdana", "Book Antiqua"}) {
        if (!FaceOnMachine(QString::fromLatin1(face)))
            lacked << QString::fromLatin1(face);
    }
    if (lacked.isEmpty())
        GTEST_SKIP() << "the machine has every face";

    for (const QString& face : lacked)
        EXPECT_EQ(fontfaces::Make(face).family(), face) << "nothing known yet: the font system picks";
    const QStringList kept = fontfaces::Kept();
    fontfaces::Restore(fontfaces::FontSetStamp(), kept);

    for (const QString& face : lacked) {
        SCOPED_TRACE(face.toStdString());
        const QString drawnWith = QFontInfo(QFont(face)).family();
        EXPECT_TRUE(kept.contains(face + u'=' + drawnWith)) << kept.join(u' ').toStdString();
        EXPECT_EQ(fontfaces::Make(face).family(), drawnWith);
        for (int pixels : {11, 14, 18})
            for (int weight : {400, 700}) {
                const QFont made = MakeGdiFont(face, -pixels, weight);
                const QFont plain = FontSystemFont(face, pixels, weight);
                EXPECT_EQ(made.family(), drawnWith);
                EXPECT_EQ(QFontMetrics(made).height(), QFontMetrics(plain).height());
                EXPECT_EQ(DrawnSample(made), DrawnSample(plain)) << pixels << " px, weight " << weight;
            }
        // A cell height comes out the same.
        EXPECT_EQ(MakeGdiFont(face, 16).pixelSize(), [&] {
            QFont f = FontSystemFont(face, 16, 400);
            const int cell = QFontMetrics(f).height();
            return cell > 0 && cell != 16 ? std::max(1, 16 * 16 / cell) : 16;
        }());
    }
}

// The application's own substitutes are taken first, as the font system takes them.
TEST(FontFaces, TheApplicationsSubstitutesComeFirst)
{
    const QString face = QStringLiteral("Kh Substituted Face");
    QFont::insertSubstitutions(face, {QStringLiteral("Kh No Such Family"), AFamilyOnMachine()});
    const QFont made = MakeGdiFont(face, -14, 700);
    EXPECT_EQ(made.family().toCaseFolded(), AFamilyOnMachine().toCaseFolded());
    EXPECT_EQ(DrawnSample(made), DrawnSample(FontSystemFont(face, 14, 700)));
}

// What an earlier run kept is used only while it still holds.
TEST(FontFaces, KeptStandInsAreUsedOnlyWhileTheyHold)
{
    const QString stamp = fontfaces::FontSetStamp();
    ASSERT_FALSE(stamp.isEmpty());
    const QString some = AFamilyOnMachine();
    fontfaces::Restore(QStringLiteral("another machine"), {QStringLiteral("Kh Absent One=") + some});
    fontfaces::Restore(stamp, {
                                  QStringLiteral("Kh Absent Two=Kh No Such Family"),  // the stand-in is gone
                                  some + QStringLiteral("=Kh Absent Three"),          // the machine has the face
                                  QStringLiteral("=") + some,                         // no face
                                  QStringLiteral("Kh Absent Four"),                   // no family
                                  QStringLiteral("Kh Absent Five=") + some,
                              });
    struct Case {
        const char* face;
        QString family;
    };
    const Case cases[] = {
        {"Kh Absent One", QStringLiteral("Kh Absent One")},
        {"Kh Absent Two", QStringLiteral("Kh Absent Two")},
        {"Kh Absent Four", QStringLiteral("Kh Absent Four")},
        {"Kh Absent Five", some},
        {"KH ABSENT FIVE", some},  // faces are matched without case
    };
    for (const Case& c : cases)
        EXPECT_EQ(fontfaces::Make(QString::fromLatin1(c.face)).family(), c.family) << c.face;
    EXPECT_EQ(fontfaces::Make(some).family(), some);
    EXPECT_EQ(fontfaces::Make(QStringLiteral("Kh Absent Five"), true).family(), QStringLiteral("Kh Absent Five"))
        << "an italic face is left to the font system";
    EXPECT_TRUE(fontfaces::Kept().contains(QStringLiteral("Kh Absent Five=") + some)) << "kept again for the next run";
}
