#pragma once
// What the quote windows of a page share: the placement in front of each record, written back
// as it was read while the window has not moved, and the little-endian fields of records.

#include <cstdint>
#include <functional>
#include <initializer_list>

#include <QIODevice>
#include <QRect>

#include "chart/view/chartframe.h"
#include "windows/kit/pagewindows.h"

class QMdiSubWindow;
class QMenu;

namespace kh {

class sKeptPlacement {
public:
    // Reads the placement and applies it to the frame; false on a short read.
    bool Read(QIODevice& file, QMdiSubWindow& frame);
    bool Write(QIODevice& file, const QMdiSubWindow& frame) const;

private:
    sWindowPlacement m_read;
    QRect m_applied;
};

// An entry of a context menu; id 0 is a separator.
struct sMenuEntry {
    uint32_t id = 0;
    bool enabled = true;
};
// Fills a context menu with the texts of the resource's menu `menuId` (by position, separators
// counted): the first entry is its default, drawn bold; each entry sends its id to `command`.
void FillContextMenu(QMenu& menu, uint32_t menuId, std::initializer_list<sMenuEntry> entries,
                     const std::function<void(uint32_t)>& command);

// Makes a page window from one record: added to the page, then read; a record that does not
// read leaves no window.
template <class Frame, class Prepare>
bool LoadPageRecord(IWindowHost& host, QIODevice& file, uint32_t version, Prepare prepare)
{
    if (!host.MdiClient())
        return false;
    auto* frame = new Frame(host);
    AddPageWindow(host.MdiClient(), frame);
    prepare(*frame);
    if (!frame->ReadState(file, version)) {
        delete frame;
        return false;
    }
    return true;
}

namespace rec {
template <class T>
bool Put(QIODevice& f, const T& v)
{
    return f.write(reinterpret_cast<const char*>(&v), sizeof v) == qint64(sizeof v);
}
template <class T>
bool Get(QIODevice& f, T& v)
{
    return f.read(reinterpret_cast<char*>(&v), sizeof v) == qint64(sizeof v);
}
} // namespace rec

} // namespace kh
