#pragma once
// What the quote windows of a page share: the placement in front of each record, written back
// as it was read while the window has not moved, and the little-endian fields of records.

#include <cstdint>

#include <QIODevice>
#include <QRect>

#include "chart/view/chartframe.h"
#include "windows/kit/pagewindows.h"

class QMdiSubWindow;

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
