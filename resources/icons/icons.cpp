#include "resources/icons/icons.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "resources/icons/predrawn.h"
#include "resources/icons/svgdraw.h"

namespace kh::icons {

namespace {

// Gives the picture at each size when that size is first asked for: a bar, a menu or a tree
// asks for one or two, and drawing every size of every picture held up the first window. The
// common sizes come drawn by the build; others are drawn from the SVG. The sizes go into a
// plain icon, which also makes the disabled and selected looks.
class CSvgIconEngine final : public QIconEngine {
public:
    CSvgIconEngine(QString name, QString path) : m_name(std::move(name)), m_path(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize size = (QSizeF(rect.size()) * ratio).toSize();
        QPixmap pm = pixmap(size, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return {};
        if (m_drawn.insert(side).second) {
            QPixmap pm = QPixmap::fromImage(PredrawnImage(m_name, side));
            if (pm.isNull()) {
                if (!m_svg)
                    m_svg = std::make_unique<QSvgRenderer>(m_path);
                pm = DrawSvg(*m_svg, side);
            }
            m_sizes.addPixmap(pm);
        }
        return m_sizes.pixmap(QSize(side, side), mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : {13, 14, 16, 19, 20, 22, 24, 32, 40, 48, 64})
            sizes << QSize(side, side);
        return sizes;
    }

    QString key() const override { return QStringLiteral("kh-svg"); }
    QIconEngine* clone() const override { return new CSvgIconEngine(m_name, m_path); }

private:
    QString m_name;
    QString m_path;
    std::unique_ptr<QSvgRenderer> m_svg;
    std::set<int> m_drawn;
    QIcon m_sizes;
};

QIcon Render(const QString& name)
{
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    if (!QFile::exists(path))
        return {};
    return QIcon(new CSvgIconEngine(name, path));
}

} // namespace

QImage PredrawnImage(QStringView name, int side)
{
    const auto all = Predrawn();
    const auto before = [](const sPredrawn& p, std::pair<QStringView, int> key) {
        const int order = QLatin1String(p.name).compare(key.first);
        return order < 0 || (order == 0 && p.side < key.second);
    };
    const auto it = std::lower_bound(all.begin(), all.end(), std::pair(name, side), before);
    if (it == all.end() || it->side != side || QLatin1String(it->name) != name)
        return {};
    return QImage(reinterpret_cast<const uchar*>(it->pixels), side, side, side * int(sizeof(uint32_t)),
                  QImage::Format_ARGB32_Premultiplied);
}

QIcon Named(const QString& name)
{
    // Rendered once a run: the same picture serves every bar, menu and row.
    static std::map<QString, QIcon> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.emplace(name, Render(name)).first;
    return it->second;
}

namespace {

// Whether a desktop's icon theme is set. Without one the theme is hicolor (Qt names it so on X;
// offscreen it names none), which holds programs' own pictures and no actions, and the first
// look into it reads its whole index, about 30 M instructions on the way to the first window,
// to find none of ours.
bool DesktopIconTheme()
{
    const QString theme = QIcon::themeName();
    return !theme.isEmpty() && theme != QLatin1String("hicolor");
}

} // namespace

QIcon Picture(const char* name, const char* theme)
{
    if (theme && DesktopIconTheme() && QIcon::hasThemeIcon(QString::fromLatin1(theme)))
        return QIcon::fromTheme(QString::fromLatin1(theme));
    return name ? Named(QString::fromLatin1(name)) : QIcon();
}

QIcon Program() { return Named(QStringLiteral("kavel")); }

namespace {

struct sToolCursor {
    int resource;      // the cursor resource a tool kind names
    const char* name;  // our picture, drawn on a square of kCursorSide
    int hotX, hotY;    // the pen's tip in it
};

constexpr int kCursorSide = 32;
constexpr sToolCursor kToolCursors[] = {
    {288, "cursor-pen", 2, 29},
    {289, "cursor-fibonacci", 2, 29},
    {291, "cursor-dinapoli", 2, 29},
    {301, "cursor-spiral", 2, 29},
};

} // namespace

QCursor ToolCursor(int resource)
{
    const auto it = std::find_if(std::begin(kToolCursors), std::end(kToolCursors),
                                 [resource](const sToolCursor& c) { return c.resource == resource; });
    if (it == std::end(kToolCursors))
        return QCursor(Qt::CrossCursor);
    // Drawn once a run: the chart sets its cursor at every move, and the same picture is the
    // same cursor to the window system.
    static std::map<int, QPixmap> drawn;
    auto pm = drawn.find(resource);
    if (pm == drawn.end()) {
        QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(it->name)));
        pm = drawn.emplace(resource, svg.isValid() ? DrawSvg(svg, kCursorSide) : QPixmap()).first;
    }
    if (pm->second.isNull())
        return QCursor(Qt::CrossCursor);
    return QCursor(pm->second, it->hotX, it->hotY);
}

} // namespace kh::icons
