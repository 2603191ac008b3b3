// News: the list of headlines and bodies, the server HTML made harmless, and the pages written
// byte for byte from what the local quote server sends.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include "core/app/appcore.h"
#include "core/news/newslist.h"
#include "core/news/newspage.h"
#include "platform/record.h"
#include "tests/support/core_host.h"
#include "tests/support/feed_fixtures.h"
#include "tests/support/news_session.h"
#include "tests/support/temp_env.h"

using namespace kh;
using namespace kh::test;

namespace {

std::vector<uint8_t> Headline(uint32_t id, FILETIME time, const char* text)
{
    RecordWriter w;
    w.U32(id).U32(0).U64(time).Zeros(20);
    char field[256] = {};
    std::strncpy(field, text, sizeof field - 1);
    w.Bytes(field, sizeof field).Zeros(4);
    const QByteArray b = w.ToByteArray();
    return {b.begin(), b.end()};
}

// The page as it must be on disk: the byte-order mark, then UTF-16LE.
QByteArray Page(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

const QString kHead = QStringLiteral("<HTML><HEAD><TITLE>News</TITLE></HEAD><BODY>");

} // namespace

TEST(NewsList, BodiesFillTheFirstItemOfTheirIdWithinTheLimits)
{
    struct Case {
        const char* what;
        uint32_t id, length;
        std::string bytes;  // what the message carries after the length
        bool taken;
        QString body;
    };
    const std::string big(16385, 'x');
    const Case cases[] = {
        {"plain", 1, 5, "Hello", true, QStringLiteral("Hello")},
        {"ends at its NUL", 1, 9, std::string("Hi\0there!", 9), true, QStringLiteral("Hi")},
        {"Windows-1252", 1, 3, "\x80\xE9\x9F", true, QStringLiteral("\u20AC\u00E9\u0178")},
        {"exactly 16,384 characters", 1, 16384, big.substr(0, 16384), true, QString(16384, u'x')},
        {"16,385 characters", 1, 16385, big, false, {}},
        {"length 0", 1, 0, "", false, {}},
        {"unknown id", 99, 5, "Hello", false, {}},
    };
    for (const Case& c : cases) {
        CNewsList list;
        list.AddHeadline(Headline(1, 0, "first").data());
        list.AddHeadline(Headline(1, 0, "second").data());
        const sNewsItem* item = list.SetBody(c.id, c.length, reinterpret_cast<const uint8_t*>(c.bytes.data()));
        EXPECT_EQ(item != nullptr, c.taken) << c.what;
        EXPECT_EQ(list.Items()[0].body, c.body) << c.what;
        EXPECT_EQ(list.Items()[0].BodyLoaded(), c.taken) << c.what;
        EXPECT_FALSE(list.Items()[1].BodyLoaded()) << c.what << ": only the first item of an id";
    }
}

TEST(NewsPage, ServerHtmlKeepsItsMarkupButNothingThatRunsOrReachesLocalFiles)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // Markup a news text needs passes unchanged.
        {"<P align=\"center\"><B>Rates</B> &amp; <i>bonds</i><br>1 &lt; 2</P>",
         "<P align=\"center\"><B>Rates</B> &amp; <i>bonds</i><br>1 &lt; 2</P>"},
        {"<table border=\"1\"><tr><td colspan=\"2\" nowrap>x</td></tr></table><br/>",
         "<table border=\"1\"><tr><td colspan=\"2\" nowrap>x</td></tr></table><br/>"},
        {"<a href=\"https://example.com/?a=1&amp;b=2\">web</a> <a href='mailto:desk@example.com'>mail</a>",
         "<a href=\"https://example.com/?a=1&amp;b=2\">web</a> <a href=\"mailto:desk@example.com\">mail</a>"},
        {"<img src=\"http://example.com/chart.png\" alt=\"chart\" onerror=\"alert(1)\">",
         "<img src=\"http://example.com/chart.png\" alt=\"chart\">"},
        // Scripts and active content go with what they hold.
        {"a<script>alert(1)</script>b", "ab"},
        {"a<SCRIPT type=\"x\">if (1 < 2) document.write('</b>')</SCRIPT >b", "ab"},
        {"<iframe src=\"file:///etc/passwd\"></iframe>c", "c"},
        {"<style>body { background: url(file:///x) }</style>d", "d"},
        {"<svg><script>x()</script></svg>e", "e"},
        {"<object data=\"x.swf\"><embed src=\"x.swf\"></object>f", "f"},
        {"<script>never ends", ""},
        // Links that are not web or mail links, however they are written.
        {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"jav&#x61;script:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\" java\tscript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\"file:///home/user/.config/KavelHalvora/registry.reg\">x</a>", "<a>x</a>"},
        {"<a href=\"../registry.reg\">x</a>", "<a>x</a>"},
        {"<img src=\"Histories/EURUSD_1_0.KHHM\">", "<img>"},
        {"<img src=x onerror=alert(1)>", "<img>"},
        {"<a href=\"http://x/&quot;onmouseover=alert(1)\">x</a>", "<a href=\"http://x/&quot;onmouseover=alert(1)\">x</a>"},
        // Attributes that run or style, elements that are not text.
        {"<div style=\"background:url(file:///x)\" onclick=\"x()\">g</div>", "<div>g</div>"},
        {"<meta http-equiv=\"refresh\" content=\"0;url=file:///\"><base href=\"file:///\">h", "h"},
        {"<form action=\"http://x\"><input name=\"p\"></form>i", "i"},
        {"<body onload=\"x()\">j</body>", "j"},
        {"<blink>k</blink>", "k"},
        // Comments and declarations; a '<' that starts no tag.
        {"<!-- <script>x()</script> -->l<!DOCTYPE html>", "l"},
        {"1 < 2 and 3 > 2 <", "1 &lt; 2 and 3 > 2 &lt;"},
        {"<b title=\"unterminated>m", "&lt;b title=\"unterminated>m"},
        // A tag that never ends makes the rest text, tags and all.
        {"<b title=\"unterminated>m <i>n</i>", "&lt;b title=\"unterminated>m &lt;i>n&lt;/i>"},
        {"o<a x=\">\" <a y=\">\"", "o&lt;a x=\">\" &lt;a y=\">\""},
        {"<a <a <a", "&lt;a &lt;a &lt;a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(news::SanitizeHtml(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;

    // Bodies of the largest size a news body may have, made of tags that never end: every '<'
    // used to scan to the end again (seconds on the UI thread).
    for (const QString& unit : {QStringLiteral("<a "), QStringLiteral("<a x=\">\""), QStringLiteral("<b title='")}) {
        QString body;
        while (body.size() + unit.size() <= 16384)
            body += unit;
        QString expected = body;
        expected.replace(u'<', QStringLiteral("&lt;"));
        EXPECT_EQ(news::SanitizeHtml(body), expected) << unit.toStdString();
    }

    EXPECT_EQ(news::EscapeHtml(QStringLiteral("<b>\"A\" & 'B'</b>")),
              QStringLiteral("&lt;b&gt;&quot;A&quot; &amp; &#39;B&#39;&lt;/b&gt;"));
}

TEST(NewsPage, PathsAndFoldersOfThePages)
{
    EXPECT_EQ(news::PagePath(QStringLiteral("/d/"), 42), QStringLiteral("/d/News/NEWS42.html"));
    // "%d" of the id.
    EXPECT_EQ(news::PagePath(QStringLiteral("/d/"), 0xFFFFFFFEu), QStringLiteral("/d/News/NEWS-2.html"));

    TempEnv env;
    const QString folder = env.Root() + QStringLiteral("/data/");
    QDir().mkpath(folder);
    ASSERT_TRUE(news::WritePage(folder, 5, QByteArrayLiteral("page")));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("News/NEWS5.html")), QByteArrayLiteral("page"));
    // A "News" that is a file: the page is skipped, nothing else.
    const QString blocked = env.Root() + QStringLiteral("/blocked/");
    QDir().mkpath(blocked);
    QFile f(blocked + QStringLiteral("News"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(news::WritePage(blocked, 5, QByteArrayLiteral("page")));
}

// The quote server sends the headlines after the login and a body for each request 39; the core
// writes the pages in the time zone of its host.
TEST(NewsPage, PagesFromTheQuoteServerByteForByte)
{
    TempEnv env;
    const FILETIME stamp = UtcTime(2014, 3, 5, 7, 7);  // 08:07 in Berlin
    const auto unix = int64_t(stamp / kFileTimePerSecond) - kUnixEpochSeconds;
    const QString longBody(16384, u'y');
    const QString newsFile = env.Root() + QStringLiteral("/news.txt");
    {
        QFile f(newsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString t = QString::number(unix);
        const QString text = QStringLiteral("# test news\n@@ 7 ") + t
                             + QStringLiteral(" Caf\u00E9 <b>rates</b> & \"bonds\"\n"
                                              "<p>Up <b>2%</b></p><script>alert(1)</script><a href=\"file:///etc\">x</a>\n"
                                              "@@ 9 ")
                             + t + QStringLiteral(" First of nine\nNine body\n@@ 9 ") + QString::number(unix + 3600)
                             + QStringLiteral(" Second of nine\nOther body\n@@ 11 ") + t + QStringLiteral(" Long\n") + longBody
                             + QStringLiteral("\n@@ 12 ") + t + QStringLiteral(" Too long\n") + longBody + QStringLiteral("z\n");
        f.write(text.toUtf8());
    }
    const QString folder = env.DataHome() + QStringLiteral("/News/");
    NewsSession session(folder);
    QString why;
    ASSERT_TRUE(session.Open(newsFile, &why)) << why.toStdString();
    session.Login();
    CAppCore& core = *session.core;
    ASSERT_TRUE(WaitFor([&] { return core.News().Items().size() == 5; })) << "headlines";
    EXPECT_EQ(core.DataFeed()->LastNewsId(), 12u);

    const QString date = QStringLiteral("<I>05/03/2014 08:07</I><BR>");
    auto page = [&](uint32_t id) { return ReadFile(news::PagePath(folder, id)); };

    // Opening a headline: the page with the headline alone, escaped, before any body.
    core.WriteNewsPage(7);
    const QString headline7 = QStringLiteral("<CENTER><B>Caf\u00E9 &lt;b&gt;rates&lt;/b&gt; &amp; &quot;bonds&quot;</B>");
    EXPECT_EQ(page(7), Page(kHead + date + headline7 + QStringLiteral("</CENTER></BODY></HTML>")));
    EXPECT_EQ(page(7).left(2), QByteArray("\xFF\xFE", 2));
    ASSERT_TRUE(WaitFor([&] { return core.News().Find(7)->BodyLoaded(); })) << "body of 7";
    EXPECT_EQ(page(7), Page(kHead + date + headline7 + QStringLiteral("<BR><BR></CENTER><p>Up <b>2%</b></p><a>x</a></BODY></HTML>")));

    // Two items of one id: a headline block each; the body goes to the first.
    core.WriteNewsPage(9);
    EXPECT_EQ(page(9), Page(kHead + date + QStringLiteral("<CENTER><B>First of nine</B>")
                            + QStringLiteral("<I>05/03/2014 09:07</I><BR><CENTER><B>Second of nine</B></CENTER></BODY></HTML>")));
    ASSERT_TRUE(WaitFor([&] { return core.News().Find(9)->BodyLoaded(); })) << "body of 9";
    EXPECT_EQ(page(9), Page(kHead + date + QStringLiteral("<CENTER><B>First of nine</B><BR><BR></CENTER>Nine body</BODY></HTML>")));
    EXPECT_TRUE(core.News().Items()[2].body.isEmpty());

    // The size limit: 16,385 characters are dropped, 16,384 taken. The server answers in
    // order, so once 11 is in, 12 has been seen.
    core.WriteNewsPage(12);
    const QByteArray headlineOnly12 = page(12);
    core.WriteNewsPage(11);
    ASSERT_TRUE(WaitFor([&] { return core.News().Find(11)->BodyLoaded(); })) << "body of 11";
    EXPECT_EQ(page(11), Page(kHead + date + QStringLiteral("<CENTER><B>Long</B><BR><BR></CENTER>") + longBody
                             + QStringLiteral("</BODY></HTML>")));
    EXPECT_FALSE(core.News().Find(12)->BodyLoaded());
    EXPECT_EQ(page(12), headlineOnly12);
    EXPECT_EQ(headlineOnly12, Page(kHead + date + QStringLiteral("<CENTER><B>Too long</B></CENTER></BODY></HTML>")));
}
