// The layers of docs/architecture.md read off the tree: a file includes headers of its own layer
// or of those before it, never of a later one (a fiber once took the alerts' header for one size).

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace kh::test {
namespace {

// Earlier first; a folder inside another's is a layer of its own (the rates window stands on the
// chart view, the other windows do not).
const QStringList kLayers = {QStringLiteral("platform"),   QStringLiteral("resources"), QStringLiteral("core"),
                             QStringLiteral("chart/model"), QStringLiteral("chart/view"), QStringLiteral("ui"),
                             QStringLiteral("windows"),     QStringLiteral("windows/rates"), QStringLiteral("indicators"),
                             QStringLiteral("shell"),       QStringLiteral("alerts"),    QStringLiteral("tools")};

// The layer a path is in, by the longest folder that holds it; -1 for none.
int LayerOf(const QString& path)
{
    int layer = -1;
    for (int i = 0; i < kLayers.size(); ++i)
        if (path.startsWith(kLayers[i] + QLatin1Char('/')) && (layer < 0 || kLayers[i].size() > kLayers[layer].size()))
            layer = i;
    return layer;
}

TEST(Layers, NoFileIncludesAHeaderOfALaterLayer)
{
    const QString root = QStringLiteral(KH_SOURCE_DIR);
    ASSERT_EQ(LayerOf(QStringLiteral("windows/rates/ratesview.h")), kLayers.indexOf(QStringLiteral("windows/rates")));
    const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"), QRegularExpression::MultilineOption);
    QStringList found;
    int files = 0;
    for (const QString& folder : {QStringLiteral("platform"), QStringLiteral("resources"), QStringLiteral("core"),
                                  QStringLiteral("chart"), QStringLiteral("ui"), QStringLiteral("windows"),
                                  QStringLiteral("indicators"), QStringLiteral("shell"), QStringLiteral("alerts"),
                                  QStringLiteral("tools")}) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.inc")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            const int own = LayerOf(relative);
            ++files;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString header = m.next().captured(1);
                if (LayerOf(header) > own)
                    found << relative + QStringLiteral(" includes ") + header;
            }
        }
    }
    EXPECT_GT(files, 500);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace kh::test
