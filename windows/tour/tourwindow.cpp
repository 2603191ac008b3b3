/*
 * Turns a page and a language into an address and shows that address as a link the user can click.
 * CTourFrame remembers the language, picks the page and hands the address from TourAddress to its
 * CTourView, which builds the HTML. A click comes back through anchorClicked and leaves through
 * openUrl. The registration at the end adds the tool window entry to the built-in kinds during
 * static initialisation.
 */
#include "windows/tour/tourwindow.h"
#include "resources/commands.h"
#include "windows/windowkinds.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

namespace kh {

namespace {

const char kInternational[] = "https://www.kavel.example/";
const char kRussian[] = "https://ru.kavel.example/";

} // namespace

QString TourAddress(TourPage page, QLocale::Language language)
{
    const bool russian = language == QLocale::Russian;
    const QString site = QString::fromLatin1(russian ? kRussian : kInternational);
    switch (page) {
    case TourPage::Start: return QString::fromLatin1(kInternational);
    case TourPage::VideoGuide:
        return site + (russian ? QStringLiteral("guide/index.html") : QStringLiteral("guide/halvora/index.html"));
    case TourPage::NewVersion: return site + QStringLiteral("news129.html");
    }
    return {};
}

CTourView::CTourView(QWidget* parent) : CInertBrowser(parent)
{
    setObjectName(QStringLiteral("TourView"));
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // The lambda reads openUrl at the time of the click, so a replacement set after construction
    // takes effect. An empty openUrl is skipped, since calling an empty std::function throws.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == QLatin1String("https") && openUrl)
            openUrl(url);
    });
}

void CTourView::Navigate(const QString& address)
{
    const QUrl url(address);
    // A refused address also clears the previous page, so Address() and the view never disagree.
    if (url.scheme() != QLatin1String("https") || !url.isValid()) {
        m_address.clear();
        clear();
        return;
    }
    m_address = address;
    // Only the HTML gets the escaped form; m_address keeps the address as given. An & becomes
    // &amp; in both the href and the text.
    const QString shown = address.toHtmlEscaped();
    setHtml(QStringLiteral("<p>This page is on the web site of Kavel Halvora:</p><p><a href=\"%1\">%1</a></p>"
                           "<p>It opens in your web browser.</p>")
                .arg(shown));
}

CTourFrame::CTourFrame(QWidget* parent, QLocale::Language language)
    : QWidget(parent), m_view(new CTourView(this)), m_language(language)
{
    setObjectName(QStringLiteral("TourFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->Navigate(TourAddress(TourPage::VideoGuide, m_language));
}

void CTourFrame::SetTitle(const QString& title)
{
    // The title goes to the nearest enclosing window, or to the frame itself when it has no
    // parent.
    if (QWidget* w = window())
        w->setWindowTitle(title);
}

void CTourFrame::ShowVideoGuide()
{
    SetTitle(QStringLiteral("Video Guide"));
    m_view->Navigate(TourAddress(TourPage::VideoGuide, m_language));
}

void CTourFrame::ShowNewVersionDescription()
{
    SetTitle(QStringLiteral("New version description"));
    m_view->Navigate(TourAddress(TourPage::NewVersion, m_language));
}


namespace {

// The "Video Guide" tool window, which the tour window's client fills; shown by its command, it
// takes the right half of the MDI area.
sWindowKind VideoGuideKind()
{
    sWindowKind k;
    k.name = QStringLiteral("video guide");
    // No section is set, so it stays -1 and Add compares this kind by its command alone.
    k.command = res::cmd::VideoGuide;
    k.ui = {.toolbar = {res::eGroup::MainTools, 20}, .tip = u"Video Guide", .icon = "video", .target = res::eTarget::Kind};
    k.tool.title = QStringLiteral("Video Guide");
    k.tool.rect = QRect(25, 100, 300, 400);
    k.tool.placeOnShow = [](QRect area) {
        area.setLeft((area.left() + area.width()) / 2);
        return area;
    };
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::VideoGuideKind());
