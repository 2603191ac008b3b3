#pragma once
// The tour window's client: the video guide or the new version's description, pages of the
// maker's web site chosen by the system's language. Web pages are not run here: the view shows
// the page's title and its https address, which opens in the desktop's browser; it runs no
// script and loads nothing itself. UI thread.

#include <functional>

#include <QLocale>
#include "windows/kit/inertbrowser.h"

namespace kh {

enum class TourPage { Start, VideoGuide, NewVersion };

// The page's address for a system language: Russian from the Russian-language site, every
// other language (German too) from the international one.
QString TourAddress(TourPage page, QLocale::Language language);

class CTourView : public CInertBrowser {
    Q_OBJECT
public:
    explicit CTourView(QWidget* parent = nullptr);
    // Shows the page of `address` (an https address; anything else shows nothing).
    void Navigate(const QString& address);
    QString Address() const { return m_address; }

    // Where a clicked https link goes; the desktop's browser unless a test records it.
    std::function<void(const QUrl&)> openUrl;

private:
    QString m_address;
};

// The client of the "Video Guide" tool window.
class CTourFrame : public QWidget {
    Q_OBJECT
public:
    explicit CTourFrame(QWidget* parent = nullptr, QLocale::Language language = QLocale::system().language());
    // Title "Video Guide" and the guide's page.
    void ShowVideoGuide();
    // Title "New version description" and that page.
    void ShowNewVersionDescription();
    CTourView& View() { return *m_view; }

private:
    void SetTitle(const QString& title);

    CTourView* m_view;
    QLocale::Language m_language;
};

} // namespace kh
