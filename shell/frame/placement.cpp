/*
 * Carries a window's placement and a band bar's layout between live widgets and small files of
 * little-endian 32-bit values. Both records work the same way: ReadFile and then Apply to restore,
 * Capture and then WriteFile to save. The byte checks come before the first field is changed, so
 * refused input leaves the record with the values it had.
 */
#include "shell/frame/placement.h"

#include "platform/atomicfile.h"
#include "platform/placedrect.h"
#include "platform/storefile.h"
#include "shell/frame/bandbar.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

#include <cstring>

namespace kh {

namespace {

void Put(QByteArray& out, uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Does not check the range: the caller makes sure that four bytes exist at the offset.
uint32_t Get(const QByteArray& in, int offset)
{
    return qFromLittleEndian<uint32_t>(in.constData() + offset);
}

// The ReBar file never holds more bands than a bar can have; a larger count is not ours.
constexpr uint32_t kMaxBands = 64;

QByteArray ReadAll(const QString& path, qint64 maxBytes)
{
    QByteArray bytes;
    // The result is not passed on; callers judge the bytes by their length.
    ReadStoreFile(path, maxBytes, bytes);
    return bytes;
}

} // namespace

WindowPlacement::WindowPlacement()
{
    QRect area(0, 0, 1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // The rectangle is kept as left, top, right and bottom edges, 100 pixels inside the screen's
    // available area. Without a screen the fallback gives 100, 100, 924, 668.
    normal[0] = area.left() + 100;
    normal[1] = area.top() + 100;
    normal[2] = area.left() + area.width() - 100;
    normal[3] = area.top() + area.height() - 100;
}

QByteArray WindowPlacement::Bytes() const
{
    QByteArray out;
    out.reserve(kSize);
    // Eleven values of four bytes, 44 in all. Their order has to match the offsets in FromBytes:
    // the minimised position at 12, the maximised one at 20, the normal rectangle at 28.
    for (uint32_t v : {length, flags, showCmd, uint32_t(minPosition[0]), uint32_t(minPosition[1]),
                       uint32_t(maxPosition[0]), uint32_t(maxPosition[1]), uint32_t(normal[0]), uint32_t(normal[1]),
                       uint32_t(normal[2]), uint32_t(normal[3])})
        Put(out, v);
    return out;
}

bool WindowPlacement::FromBytes(const QByteArray& bytes)
{
    if (bytes.size() < kSize)
        return false;
    length = Get(bytes, 0);
    flags = Get(bytes, 4);
    showCmd = Get(bytes, 8);
    for (int i = 0; i < 2; ++i) {
        // Back to signed, as coordinates can be negative on a screen left of or above the primary
        // one: 0xFFFFFFF6 is -10.
        minPosition[i] = int32_t(Get(bytes, 12 + 4 * i));
        maxPosition[i] = int32_t(Get(bytes, 20 + 4 * i));
    }
    for (int i = 0; i < 4; ++i)
        normal[i] = int32_t(Get(bytes, 28 + 4 * i));
    return true;
}

bool WindowPlacement::ReadFile(const QString& path)
{
    // A longer file is taken too (its first kSize bytes), within reason.
    const QByteArray bytes = ReadAll(path, 4096);
    if (bytes.size() < kSize)
        return false;
    return FromBytes(bytes.left(kSize));
}

bool WindowPlacement::WriteFile(const QString& path) const
{
    return WriteFileAtomically(path, Bytes());
}

void WindowPlacement::Capture(const QWidget* window)
{
    // Flags and the minimised and maximised positions have no counterpart here: they stay as
    // the record had them, so a record read, applied and captured is written back unchanged.
    length = kSize;
    // Tested first, so a hidden window is recorded as hidden even if it is also minimised or
    // maximised.
    if (!window->isVisible())
        showCmd = SW_HIDE;
    else if (window->isMinimized())
        showCmd = SW_SHOWMINIMIZED;
    else if (window->isMaximized() || window->isFullScreen())
        showCmd = SW_SHOWMAXIMIZED;
    else
        showCmd = SW_SHOWNORMAL;
    // Records the size the window returns to, not the one it fills now; the current geometry
    // serves when Qt knows no normal one.
    const QRect r = (window->isMaximized() || window->isMinimized() || window->isFullScreen()) &&
                            window->normalGeometry().isValid()
                        ? window->normalGeometry()
                        : window->geometry();
    normal[0] = r.left();
    normal[1] = r.top();
    // QRect::right() is one less than this edge: left 100 and width 800 give 900 here, but 899
    // there.
    normal[2] = r.left() + r.width();
    normal[3] = r.top() + r.height();
}

// A plain request to show gives way to the saved state, so a window saved maximised comes back
// maximised. One saved minimised opens normally instead, and any other command wins over the
// record.
uint32_t WindowPlacement::ResultingShow(uint32_t cmd) const
{
    const bool savedMinimised = showCmd == SW_MINIMIZE || showCmd == SW_SHOWMINIMIZED;
    if (cmd == SW_SHOWNORMAL && !savedMinimised)
        return showCmd;
    return cmd;
}

void WindowPlacement::Apply(QWidget* window, uint32_t cmd) const
{
    // Set before the window is shown, so a maximised one has this rectangle to return to. A null
    // result leaves the geometry alone.
    if (const QRect r = PlacedRect(normal[0], normal[1], normal[2], normal[3]); !r.isNull())
        window->setGeometry(r);
    switch (ResultingShow(cmd)) {
    case SW_HIDE:
        window->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        window->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        window->showMaximized();
        break;
    default:
        window->showNormal();
        break;
    }
}

void ReBarLayout::Capture(const CBandBar& bar)
{
    bands.clear();
    for (int i = 0; i < bar.Count(); ++i) {
        const CBandBar::Band& b = bar.At(i);
        bands.push_back({b.id, uint32_t(std::max(0, b.width)), b.newRow ? 1u : 0u});
    }
}

void ReBarLayout::Apply(CBandBar& bar) const
{
    int j = 0;
    for (const Entry& e : bands) {
        // Looked up anew each time, as earlier moves shift the indexes. An id the bar lacks is
        // skipped without using up a position, so the bands found stay in sequence from 0.
        const int index = bar.IdToIndex(e.id);
        if (index < 0)
            continue;
        bar.MoveBand(index, j);
        // Limited while still unsigned: 0xFFFFFFFF becomes 32767 rather than a negative width.
        bar.SetBandInfo(j, int(std::min<uint32_t>(e.width, 0x7FFF)), e.lineBreak != 0);
        ++j;
    }
}

QByteArray ReBarLayout::Bytes() const
{
    QByteArray out;
    Put(out, uint32_t(bands.size()));
    for (const Entry& e : bands) {
        Put(out, e.id);
        Put(out, e.width);
        Put(out, e.lineBreak ? 1u : 0u);
    }
    return out;
}

bool ReBarLayout::FromBytes(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return false;
    const uint32_t n = Get(bytes, 0);
    // The count is tested first, which keeps the multiplication from overflowing. Three bands need
    // 4 + 12 * 3 = 40 bytes; extra bytes at the end are ignored.
    if (n > kMaxBands || qsizetype(4 + 12 * n) > bytes.size())
        return false;
    bands.clear();
    for (uint32_t i = 0; i < n; ++i) {
        const int at = int(4 + 12 * i);
        bands.push_back({Get(bytes, at), Get(bytes, at + 4), Get(bytes, at + 8) ? 1u : 0u});
    }
    return true;
}

bool ReBarLayout::ReadFile(const QString& path)
{
    // The largest valid record is 4 + 12 * 64 = 772 bytes.
    return FromBytes(ReadAll(path, 4 + 12 * kMaxBands));
}

bool ReBarLayout::WriteFile(const QString& path) const
{
    return WriteFileAtomically(path, Bytes());
}

} // namespace kh
