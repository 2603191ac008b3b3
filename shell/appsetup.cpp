#include "shell/appsetup.h"

#include <QApplication>
#include <QWidget>
#include <QFont>

#include "platform/registry.h"
#include "resources/icons/icons.h"

namespace kh {

QIcon CCachedStandardIcons::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // Pictures asked for by every menu bar, tool bar and MDI window when it is made are our own:
    // the style's come from PNG files, and the first image read loads the image plugins on the
    // way to the first window. Right to left the horizontal chevron points the other way: the style's.
    const bool leftToRight = (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::LeftToRight;
    if (icon == SP_ToolBarHorizontalExtensionButton && leftToRight)
        return icons::Named(QStringLiteral("toolbar-extension-horizontal"));
    if (icon == SP_ToolBarVerticalExtensionButton)
        return icons::Named(QStringLiteral("toolbar-extension-vertical"));
    if (icon == SP_TitleBarMaxButton)
        return icons::Named(QStringLiteral("window-maximize"));
    // An option can change the look (a palette, a state): those are made each time.
    if (option)
        return QProxyStyle::standardIcon(icon, option, widget);
    auto it = m_icons.find(icon);
    if (it == m_icons.end())
        it = m_icons.emplace(icon, QProxyStyle::standardIcon(icon, nullptr, widget)).first;
    return it->second;
}

void UseStandInFaces()
{
    // The chart's price strip is sized for a narrow face: fontconfig's usual stand-in for
    // "Segoe UI" is much wider and cuts prices off at the left; Liberation Sans keeps its width.
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("KavelHalvora"));
    QApplication::setWindowIcon(icons::Program());
    QApplication::setStyle(new CCachedStandardIcons(QApplication::style()->name()));
    UseStandInFaces();
    // Settings are written in batches, shortly after a change and at the end.
    reg::Store::Instance().SetWriteDelay(200);
}

} // namespace kh
