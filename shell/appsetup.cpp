#include "shell/appsetup.h"

#include <QApplication>
#include <QFont>

#include "platform/registry.h"
#include "resources/icons/icons.h"

namespace kh {

QIcon CCachedStandardIcons::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // An option can change the look (a palette, a state): those are made each time.
    if (option)
        return QProxyStyle::standardIcon(icon, option, widget);
    auto it = m_icons.find(icon);
    if (it == m_icons.end())
        it = m_icons.emplace(icon, QProxyStyle::standardIcon(icon, nullptr, widget)).first;
    return it->second;
}

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("KavelHalvora"));
    QApplication::setWindowIcon(icons::Program());
    QApplication::setStyle(new CCachedStandardIcons(QApplication::style()->name()));
    // The chart's price strip is sized for a narrow face: fontconfig's usual stand-in for
    // "Segoe UI" is much wider and cuts prices off at the left; Liberation Sans keeps its width.
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // Settings are written in batches, shortly after a change and at the end.
    reg::Store::Instance().SetWriteDelay(200);
}

} // namespace kh
