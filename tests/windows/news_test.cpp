// The news windows over news that the local quote server sends: the list (newest first, the
// simple filter, new headlines on top), opening an item (its page, the body that comes, the read
// picture), and a body view that loads nothing and runs nothing.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QTest>
#include <QTextDocument>
#include <QTimeZone>
#include <QTreeWidget>

#include "core/app/appcore.h"
#include "core/news/newspage.h"
#include "platform/atomicfile.h"
#include "tests/support/news_session.h"
#include "tests/support/temp_env.h"
#include "tests/support/window_host.h"
#include "windows/news/newswindows.h"

namespace kh {
namespace {

using namespace kh::test;

QStringList Column(const QTreeWidget* list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

std::vector<CNewsBodyFrame*> Bodies(QMdiArea& mdi)
{
    std::vector<CNewsBodyFrame*> out;
    for (QMdiSubWindow* w : mdi.subWindowList(QMdiArea::CreationOrder))
        if (auto* b = qobject_cast<CNewsBodyFrame*>(w))
            out.push_back(b);
    return out;
}

TEST(NewsWindows, HeadlinesFromTheServerOpenTheirBodiesWithScriptsInert)
{
    TempEnv env;
    const FILETIME stamp = UtcTime(2014, 3, 5, 7, 7);  // 08:07 in Berlin
    const auto unix = int64_t(stamp / kFileTimePerSecond) - kUnixEpochSeconds;
    const QString newsFile = env.Root() + QStringLiteral("/news.txt");
    {
        QFile f(newsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString t = QString::number(unix), later = QString::number(unix + 3600);
        f.write((QStringLiteral("@@ 7 ") + t + QStringLiteral(" Rates <b>up</b>\n") +
                 QStringLiteral("<p>Bonds <b>2%</b></p><script>document.write('SCRIPTRAN')</script>"
                                "<img src=\"http://example.com/x.png\"><a href=\"https://example.com/\">more</a>\n") +
                 QStringLiteral("@@ 8 ") + later + QStringLiteral(" ** Technical note\nNote body\n") +
                 QStringLiteral("@@ 9 ") + later + QStringLiteral(" Later ** news\nNine body\n"))
                    .toUtf8());
    }
    NewsSession session(env.DataHome() + QStringLiteral("/News/"));
    QString why;
    ASSERT_TRUE(session.Open(newsFile, &why)) << why.toStdString();
    CAppCore& core = *session.core;
    TestWindowHost host(&core, session.host.DataFolder());
    CNewsWindows listener(host);
    core.News().SetListener(&listener);
    session.Login();
    ASSERT_TRUE(WaitFor([&] { return core.News().Items().size() == 3; })) << "headlines";

    CNewsFrame* frame = OpenNewsList(host);
    ASSERT_NE(frame, nullptr);
    QTreeWidget* list = frame->View().List();
    EXPECT_EQ(list->objectName(), QStringLiteral("1005"));
    EXPECT_EQ(Column(list, 1), (QStringList{QStringLiteral("Later ** news"), QStringLiteral("** Technical note"),
                                            QStringLiteral("Rates <b>up</b>")}));
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("09:07"), QStringLiteral("09:07"), QStringLiteral("08:07")}));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("News"));

    // The simple filter hides headlines that begin with "**" only; twice gives the whole list back.
    frame->View().OnCommand(CNewsView::kSimpleFilter);
    EXPECT_EQ(Column(list, 1), (QStringList{QStringLiteral("Later ** news"), QStringLiteral("Rates <b>up</b>")}));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("News: Filtered"));
    // A headline arriving meanwhile goes on top, unless the filter hides it.
    uint8_t record[kNewsHeadlineSize] = {};
    record[0] = 10;
    std::memcpy(record + 8, &stamp, 8);
    std::memcpy(record + 36, "Fresh", 5);
    core.News().AddHeadline(record);
    std::memcpy(record + 36, "**Hidden", 8);
    record[0] = 11;
    core.News().AddHeadline(record);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Fresh"));
    EXPECT_EQ(list->topLevelItemCount(), 3);
    frame->View().OnCommand(CNewsView::kSimpleFilter);
    EXPECT_EQ(Column(list, 1).size(), 5);
    EXPECT_EQ(Column(list, 1).front(), QStringLiteral("**Hidden"));

    // Without a selection nothing opens.
    list->setCurrentItem(nullptr);
    frame->View().OpenSelected();
    EXPECT_TRUE(Bodies(host.mdi).empty());

    // A double click on item 7 opens its page; the body comes and the window shows it.
    QTreeWidgetItem* seven = list->topLevelItem(4);
    ASSERT_EQ(seven->text(1), QStringLiteral("Rates <b>up</b>"));
    const QImage unread = seven->icon(0).pixmap(20, 15).toImage();
    host.mdi.resize(800, 600);
    host.mdi.show();
    frame->resize(600, 400);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(seven).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(seven).center());
    std::vector<CNewsBodyFrame*> bodies = Bodies(host.mdi);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]->NewsId(), 7);
    EXPECT_EQ(bodies[0]->windowTitle(), QStringLiteral("News: Rates <b>up</b>")) << "told from the list by its headline";
    EXPECT_NE(seven->icon(0).pixmap(20, 15).toImage(), unread) << "the read picture";
    CNewsBodyView& body = bodies[0]->View();
    EXPECT_EQ(body.Path(), news::PagePath(session.host.DataFolder(), 7));
    ASSERT_TRUE(WaitFor([&] { return body.toPlainText().contains(QStringLiteral("Bonds 2%")); }))
        << body.toPlainText().toStdString();
    EXPECT_TRUE(body.toPlainText().contains(QStringLiteral("Rates <b>up</b>"))) << "the headline is text";
    EXPECT_FALSE(body.toPlainText().contains(QStringLiteral("SCRIPTRAN")));
    EXPECT_FALSE(body.toHtml().contains(QStringLiteral("document.write")));

    // Opened again: a second window, the picture stays the read one.
    frame->View().OpenSelected();
    EXPECT_EQ(Bodies(host.mdi).size(), 2u);
    EXPECT_NE(seven->icon(0).pixmap(20, 15).toImage(), unread);

    // A data folder that takes no file: the page is not written, and its news is read all the same.
    const QString nine = news::PagePath(session.host.DataFolder(), 9);
    const WriteFault was = SetWriteFault([&](const QString& path) { return path == nine ? ENOSPC : 0; });
    QTreeWidgetItem* nineRow = list->topLevelItem(2);
    ASSERT_EQ(nineRow->text(1), QStringLiteral("Later ** news"));
    list->setCurrentItem(nineRow);
    frame->View().OpenSelected();
    bodies = Bodies(host.mdi);
    ASSERT_EQ(bodies.size(), 3u);
    CNewsBodyView& refused = bodies[2]->View();
    ASSERT_TRUE(WaitFor([&] { return refused.toPlainText().contains(QStringLiteral("Nine body")); }))
        << refused.toPlainText().toStdString();
    SetWriteFault(was);
    EXPECT_FALSE(QFile::exists(nine));
    core.News().SetListener(nullptr);
}

// The body view takes nothing from anywhere: a local picture and a remote one stay unloaded,
// where a plain text browser would read the local file.
TEST(NewsWindows, TheRunKeepsTheNewestHeadlinesAWindowListsAndTheirRowsStayTrue)
{
    // A flood of headlines: the run keeps the newest kMostItems, a news window lists no more,
    // and a row still opens its own item after older ones were dropped.
    TempEnv env;
    NewsSession session(env.DataHome() + QStringLiteral("/News/"));
    QString why;
    ASSERT_TRUE(session.OpenWith({}, &why)) << why.toStdString();
    CAppCore& core = *session.core;
    TestWindowHost host(&core, session.host.DataFolder());
    CNewsWindows listener(host);
    core.News().SetListener(&listener);
    CNewsFrame* frame = OpenNewsList(host);
    ASSERT_NE(frame, nullptr);
    QTreeWidget* list = frame->View().List();
    constexpr size_t kMost = CNewsList::kMostItems, kSent = kMost + 25;
    uint8_t record[kNewsHeadlineSize] = {};
    for (uint32_t id = 1; id <= kSent; ++id) {
        std::memcpy(record, &id, 4);
        const QByteArray text = QByteArray("Headline ") + QByteArray::number(id);
        std::memset(record + 36, 0, 256);
        std::memcpy(record + 36, text.constData(), size_t(text.size()));
        core.News().AddHeadline(record);
    }
    const CNewsList& news = core.News();
    ASSERT_EQ(news.Items().size(), kMost);
    EXPECT_EQ(news.Items().front().Id(), uint32_t(kSent - kMost + 1)) << "the oldest went";
    EXPECT_EQ(news.AtSerial(0), nullptr);
    ASSERT_EQ(size_t(list->topLevelItemCount()), kMost);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Headline %1").arg(kSent));
    EXPECT_EQ(list->topLevelItem(int(kMost) - 1)->text(1), QStringLiteral("Headline %1").arg(kSent - kMost + 1));

    // The oldest row kept opens its item, and a refill lists the same.
    list->setCurrentItem(list->topLevelItem(int(kMost) - 1));
    frame->View().OpenSelected();
    ASSERT_EQ(Bodies(host.mdi).size(), 1u);
    EXPECT_EQ(Bodies(host.mdi)[0]->NewsId(), int32_t(kSent - kMost + 1));
    EXPECT_TRUE(news.Items().front().BodyLoaded()) << "marked read";
    frame->View().FillNewsList();
    EXPECT_EQ(size_t(list->topLevelItemCount()), kMost);
    core.News().SetListener(nullptr);
}

TEST(NewsWindows, TheBodyViewLoadsNoResource)
{
    QTemporaryDir dir;
    const QString picture = dir.path() + QStringLiteral("/secret.png");
    QImage(4, 4, QImage::Format_RGB32).save(picture);
    const QString page = dir.path() + QStringLiteral("/NEWS1.html");
    const QString html = QStringLiteral("<html><body><img src=\"file://%1\"><img src=\"secret.png\">"
                                        "<img src=\"http://example.com/a.png\">Text</body></html>")
                             .arg(picture);
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(html.utf16()), html.size() * 2);
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    CNewsBodyView view;
    view.Navigate(page);
    EXPECT_EQ(view.toPlainText().trimmed().right(4), QStringLiteral("Text"));
    const QUrl local = QUrl::fromLocalFile(picture);
    EXPECT_FALSE(view.document()->resource(QTextDocument::ImageResource, local).isValid());
    EXPECT_FALSE(view.document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://example.com/a.png"))).isValid());
    EXPECT_FALSE(view.openLinks());

    QTextBrowser plain;
    plain.setHtml(html);
    EXPECT_TRUE(plain.document()->resource(QTextDocument::ImageResource, local).isValid())
        << "a plain browser would have read the file";

    // A page that is not a news page shows nothing.
    QFile::remove(page);
    view.Refresh();
    EXPECT_TRUE(view.toPlainText().isEmpty());
}

} // namespace
} // namespace kh
