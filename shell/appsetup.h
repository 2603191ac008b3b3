#pragma once
// What the program sets up between its application object and its main window. The start-up
// benchmark's child calls the same, so that it measures the program's own start.

#include <map>

#include <QProxyStyle>

namespace kh {

// The style's standard icons, made once: every MDI window asks for its title bar's, and the
// style decodes them anew for each window. The tool and menu bars' extension chevrons and
// the MDI windows' maximize picture are ours.
class CCachedStandardIcons final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override;

private:
    mutable std::map<int, QIcon> m_icons;
};

// The faces that stand in for the Windows faces the program names; before any font is made.
void UseStandInFaces();
// Name, icon, fonts, the cached standard icons and the settings' write delay.
void SetUpApplication();

} // namespace kh
