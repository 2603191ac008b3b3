// The tour window's pages by language and its inert view, and the visual tip over the page tabs:
// where it stands, when it shows and hides, and the click that switches pages.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include "tests/support/feed_fixtures.h"
#include "windows/tip/visualtip.h"
#include "windows/tour/tourwindow.h"

namespace kh {
namespace {

TEST(TourWindow, PagesBySystemLanguage)
{
    struct Case {
        TourPage page;
        QLocale::Language language;
        const char* address;
    };
    const Case cases[] = {
        {TourPage::VideoGuide, QLocale::Russian, "https://ru.kavel.example/guide/index.html"},
        {TourPage::VideoGuide, QLocale::English, "https://www.kavel.example/guide/halvora/index.html"},
        {TourPage::VideoGuide, QLocale::German, "https://www.kavel.example/guide/halvora/index.html"},
        {TourPage::NewVersion, QLocale::Russian, "https://ru.kavel.example/news129.html"},
        {TourPage::NewVersion, QLocale::German, "https://www.kavel.example/news129.html"},
        {TourPage::NewVersion, QLocale::Spanish, "https://www.kavel.example/news129.html"},
        {TourPage::Start, QLocale::Russian, "https://www.kavel.example/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TourAddress(c.page, c.language), QLatin1String(c.address)) << c.address;
}

TEST(TourWindow, ShowsThePageAddressAndOpensOnlyHttpsLinks)
{
    QWidget window;
    CTourFrame tour(&window, QLocale::Russian);
    EXPECT_EQ(tour.View().Address(), QStringLiteral("https://ru.kavel.example/guide/index.html"));
    tour.ShowNewVersionDescription();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("New version description"));
    EXPECT_EQ(tour.View().Address(), QStringLiteral("https://ru.kavel.example/news129.html"));
    EXPECT_TRUE(tour.View().toPlainText().contains(QStringLiteral("https://ru.kavel.example/news129.html")));
    tour.ShowVideoGuide();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Video Guide"));

    std::vector<QUrl> opened;
    tour.View().openUrl = [&](const QUrl& u) { opened.push_back(u); };
    Q_EMIT tour.View().anchorClicked(QUrl(QStringLiteral("https://ru.kavel.example/guide/index.html")));
    Q_EMIT tour.View().anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    Q_EMIT tour.View().anchorClicked(QUrl(QStringLiteral("http://ru.kavel.example/")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    // Nothing but an https page is shown, and nothing is loaded for it.
    tour.View().Navigate(QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(tour.View().toPlainText().isEmpty());
    EXPECT_FALSE(tour.View()
                     .document()
                     ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://www.kavel.example/a.png")))
                     .isValid());
}

TEST(VisualTip, GeometryFollowsTheClientArea)
{
    struct Case {
        QRect client;
        int tabLeft;
        QSize extra;
        QRect outer;
    };
    const Case cases[] = {
        // 800 x 600: h = trunc(200 / 1.333) = 150; bottom edge on the client's bottom (700).
        {QRect(100, 100, 800, 600), 40, QSize(0, 0), QRect(140, 550, 200, 150)},
        {QRect(100, 100, 800, 600), 40, QSize(8, 30), QRect(140, 520, 208, 180)},
        // A client of no height, or of no width, counts as square.
        {QRect(0, 0, 500, 0), 0, QSize(0, 0), QRect(0, -200, 200, 200)},
        {QRect(0, 0, 0, 600), 30, QSize(0, 0), QRect(30, 400, 200, 200)},
        {QRect(0, 0, 300, 900), 10, QSize(0, 0), QRect(10, 300, 200, 600)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisualTipGeometry(c.client, c.tabLeft, c.extra), c.outer) << c.outer.y();
}

TEST(VisualTip, ShowsAPictureOverItsTabAndHidesAfterASecond)
{
    QWidget owner;
    CVisualTipFrame tip(&owner);
    QPixmap picture(200, 150);
    picture.fill(Qt::red);
    std::vector<int> asked;
    auto pictures = [&](int page) {
        asked.push_back(page);
        return page == 2 ? QPixmap() : picture;
    };
    const QRect client(0, 0, 800, 600);
    // Four pages and the "+" tab; page 0 is selected.
    sTabHover hover{1, QRect(100, 0, 80, 20), 5, 0};
    OnPageTabHover(tip, hover, client, pictures);
    EXPECT_TRUE(tip.isVisible());
    EXPECT_TRUE(tip.TimerActive());
    EXPECT_EQ(tip.size(), QSize(200, 150));
    EXPECT_EQ(tip.View().PageIndex(), 1);
    // A main window squeezed to no width: the tip is square.
    OnPageTabHover(tip, hover, QRect(0, 0, 0, 600), pictures);
    EXPECT_EQ(tip.size(), QSize(200, 200));

    // The selected tab, the "+" tab and no tab hide it at once.
    for (int tab : {0, 4, -1}) {
        OnPageTabHover(tip, hover, client, pictures);
        ASSERT_TRUE(tip.isVisible());
        sTabHover other = hover;
        other.tab = tab;
        OnPageTabHover(tip, other, client, pictures);
        EXPECT_FALSE(tip.isVisible()) << tab;
    }
    // A page without a picture shows nothing and starts no timer.
    sTabHover empty = hover;
    empty.tab = 2;
    OnPageTabHover(tip, empty, client, pictures);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_FALSE(tip.TimerActive());

    // A click on the picture switches to its page; the tip hides by its timer.
    OnPageTabHover(tip, hover, client, pictures);
    std::vector<int> switched;
    tip.View().switchPage = [&](int page) { switched.push_back(page); };
    QTest::mouseClick(&tip.View(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(switched, std::vector<int>{1});
    EXPECT_TRUE(test::WaitFor([&] { return !tip.isVisible(); }, 5000));
    // The user cannot close it.
    OnPageTabHover(tip, hover, client, pictures);
    tip.close();
    EXPECT_TRUE(tip.isVisible());
}

} // namespace
} // namespace kh
