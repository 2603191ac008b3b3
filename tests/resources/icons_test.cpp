// The pictures: those the build draws ahead are the engine's own drawing of the SVG, pixel for
// pixel; other sides and ratios are still drawn from the SVG when asked.

#include <map>
#include <vector>
#include <set>

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "resources/icons/icons.h"
#include "resources/icons/predrawn.h"
#include "resources/icons/svgdraw.h"

using namespace kh;

namespace {

QString PathOf(const QString& name) { return QStringLiteral(":/icons/%1.svg").arg(name); }

QImage FromSvg(const QString& name, int side)
{
    QSvgRenderer svg(PathOf(name));
    return icons::DrawSvg(svg, side).toImage();
}

std::set<QString> SvgNames()
{
    std::set<QString> names;
    for (QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg")}); it.hasNext();)
        names.insert(QFileInfo(it.next()).completeBaseName());
    return names;
}

} // namespace

// An SVG changed without the drawings made again, or a drawing stored under the wrong side,
// shows here.
TEST(Icons, PredrawnPicturesAreTheSvgDrawnAtThatSide)
{
    std::map<int, std::set<QString>> bySide;
    std::set<std::pair<QString, int>> drawn;
    for (const icons::sPredrawn& p : icons::Predrawn()) {
        const QString name = QLatin1String(p.name);
        bySide[p.side].insert(name);
        EXPECT_TRUE(drawn.emplace(name, p.side).second) << "twice: " << name.toStdString() << ' ' << p.side;
        const QImage predrawn = icons::PredrawnImage(name, p.side);
        ASSERT_EQ(predrawn.size(), QSize(p.side, p.side)) << name.toStdString();
        const QImage svg = FromSvg(name, p.side);
        EXPECT_EQ(predrawn, svg) << name.toStdString() << " at " << p.side;
        // What a button or a row shows at that side.
        EXPECT_EQ(icons::Named(name).pixmap(p.side).toImage(), svg) << name.toStdString() << " at " << p.side;
    }

    // Every picture at the sides of the bars (20), menus (16) and trees (14, 13).
    const std::set<QString> names = SvgNames();
    EXPECT_GT(names.size(), 80u);
    for (int side : {13, 14, 16, 20})
        EXPECT_EQ(bySide[side], names) << side;
    // The program icon at every side the window manager takes.
    for (const QSize& size : icons::Program().availableSizes())
        EXPECT_TRUE(drawn.count({QStringLiteral("kavel"), size.width()})) << size.width();
}

// Sides not drawn ahead, and the same picture at a device pixel ratio of 2, come from the SVG.
TEST(Icons, OtherSidesAreDrawnFromTheSvg)
{
    std::set<int> predrawn;
    for (const icons::sPredrawn& p : icons::Predrawn())
        predrawn.insert(p.side);
    ASSERT_FALSE(predrawn.empty());
    const int small = *predrawn.begin();
    std::set<int> others = {48, small + 1, small * 2};
    for (int side : predrawn)
        others.erase(side);
    ASSERT_FALSE(others.empty());

    for (const QString& name : {QStringLiteral("tf-m1"), QStringLiteral("print"), QStringLiteral("kavel")}) {
        const QIcon icon = icons::Named(name);
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        for (int side : others) {
            EXPECT_TRUE(icons::PredrawnImage(name, side).isNull()) << name.toStdString() << " at " << side;
            const QImage shown = icon.pixmap(side).toImage();
            EXPECT_EQ(shown, FromSvg(name, side)) << name.toStdString() << " at " << side;
        }
        // A 2x screen asks for twice the side.
        const QPixmap sharp = icon.pixmap(QSize(small, small), 2.0);
        EXPECT_EQ(sharp.size(), QSize(small * 2, small * 2)) << name.toStdString();
        QImage sharpImage = sharp.toImage();
        sharpImage.setDevicePixelRatio(1);
        EXPECT_EQ(sharpImage, FromSvg(name, small * 2)) << name.toStdString();
    }

    // Names and sides the build did not draw find nothing.
    EXPECT_TRUE(icons::PredrawnImage(u"no-such-picture", small).isNull());
    EXPECT_TRUE(icons::PredrawnImage(u"", small).isNull());
    EXPECT_TRUE(icons::PredrawnImage(u"zzzz", small).isNull());
    EXPECT_TRUE(icons::PredrawnImage(u"print", 0).isNull());
    EXPECT_TRUE(icons::Named(QStringLiteral("no-such-picture")).isNull());
}

// A waiting drawing tool's cursor: each of the four pictures is its own, whole on its 32-pixel
// square, with its hot spot on the pen's tip, dark and opaque there, and nothing of it left of or
// below the tip, so that the anchor goes where the tip shows. Other resources give the cross.
TEST(Icons, ToolCursorsPointWithThePensTip)
{
    std::vector<QImage> seen;
    for (int resource : {288, 289, 291, 301}) {
        SCOPED_TRACE(resource);
        const QCursor cursor = icons::ToolCursor(resource);
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
        const QImage img = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(img.size(), QSize(32, 32));
        const QPoint hot = cursor.hotSpot();
        const QColor tip = img.pixelColor(hot);
        EXPECT_GT(tip.alpha(), 200);
        EXPECT_LT(tip.lightness(), 80);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (x < hot.x() - 1 || y > hot.y() + 1)
                    EXPECT_EQ(qAlpha(img.pixel(x, y)), 0) << x << ',' << y;
        for (const QImage& other : seen)
            EXPECT_NE(img, other);
        seen.push_back(img);
    }
    EXPECT_EQ(icons::ToolCursor(0).shape(), Qt::CrossCursor);
    EXPECT_EQ(icons::ToolCursor(252).shape(), Qt::CrossCursor);
}

// A command's themed picture comes from a desktop's icon theme that holds it; without a desktop
// theme (none set, or the base theme hicolor, which X names then) it is ours, even where the base
// theme holds a picture of that name.
TEST(Icons, ThemedPicturesComeFromADesktopThemeOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* theme : {"Desk", "hicolor"}) {
        const QString root = dir.filePath(QString::fromLatin1(theme));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/16x16/actions")));
        QFile index(root + QStringLiteral("/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(QByteArray("[Icon Theme]\nName=") + theme +
                    "\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(root + QStringLiteral("/16x16/actions/edit-undo.png")));
    }
    const QStringList paths = QIcon::themeSearchPaths();
    const QString was = QIcon::themeName();
    QIcon::setThemeSearchPaths({dir.path()});
    const struct {
        const char* theme;
        bool themed;
    } cases[] = {{"Desk", true}, {"hicolor", false}, {"", false}};
    for (const auto& c : cases) {
        QIcon::setThemeName(QString::fromLatin1(c.theme));
        const QIcon icon = icons::Picture("undo", "edit-undo");
        EXPECT_EQ(icon.name() == QStringLiteral("edit-undo"), c.themed) << c.theme;
        EXPECT_FALSE(icon.isNull()) << c.theme;
        // A picture with no themed name is ours whatever the theme.
        EXPECT_TRUE(icons::Picture("undo").name().isEmpty()) << c.theme;
    }
    QIcon::setThemeName(was);
    QIcon::setThemeSearchPaths(paths);
}
