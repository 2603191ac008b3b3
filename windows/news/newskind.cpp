// The news list window's kind: the "News" command opens one on the page, and a page's news
// section (the placement, two column widths, then from page version 62 the caption flag and the
// filter flags) makes one window per record.

#include "windows/news/newswindows.h"
#include "windows/windowkinds.h"
#include "resources/commands.h"

#include <QIODevice>

namespace kh {

namespace {

bool ReadNewsRecord(QIODevice& f, uint32_t version)
{
    return SkipRecordBytes(f, kRecordPlacement + 8 + (version > 61 ? 8 : 0));
}

bool LoadNewsWindow(IWindowHost& host, QIODevice& f, uint32_t version)
{
    if (!host.MdiClient())
        return false;
    auto* frame = new CNewsFrame(host);
    AddPageWindow(host.MdiClient(), frame);
    if (!frame->ReadState(f, version)) {
        delete frame;
        return false;
    }
    frame->View().FillNewsList();
    return true;
}

sWindowKind NewsKind()
{
    sWindowKind k;
    k.name = QStringLiteral("news");
    k.command = res::cmd::News;
    k.ui = {.menu = {res::eGroup::MarketWindows, 40}, .menuText = u"News", .target = res::eTarget::Kind};
    k.section = kNewsSection;
    k.sectionAfter = 60;
    k.readRecord = ReadNewsRecord;
    k.openIn = [](IWindowHost& host) { OpenNewsList(host); };
    k.loadRecord = LoadNewsWindow;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::NewsKind());
