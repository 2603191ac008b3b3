#pragma once
// The windows the main window opens by a command, one entry per kind: the command, the page-file
// section that holds its windows (a count and one record per window), the reader that walks one
// record, where it keeps its place, and how it opens. A kind registers itself in one line next to
// its own code:
//
//     KH_WINDOW_KIND(MarketWatchKind());
//
// The library holding such lines is declared `kh_add_module(name KINDS ...)`, or the line sits
// in a file the program always links (the frame's own files). The frame's window commands with
// their menu items and buttons, its tool windows and the page's window sections are built from
// these entries.
//
// A page keeps the section of a kind whose window is not built yet (a record reader and no
// `loadRecord`) as the bytes it read and writes them back whole; a kind without a record reader
// fails a page that holds its windows. A window command of a kind that does not open (no
// `openIn`, no tool window, no opener its owner sets) tells the user the window is not there yet.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QRect>
#include <QString>

#include "resources/commandui.h"

class QIODevice;

namespace kh {

class IWindowHost;
struct sMainSettings;

// `sWindowKind::sectionAfter` of a section added after the page layout was fixed: it follows the
// page's last section as a tagged block (its number, its length, then the count and records), and
// only in a page that has windows of it, so a page without them keeps the bytes it always had.
inline constexpr uint32_t kTailSection = 0xFFFFFFFF;

// A tool window: a window beside the main one, made hidden when the frame starts and kept for the
// run. Its command shows or hides it (checked while shown), its close box hides it, and its
// owner fills it (`CFrameUi::ToolWindow(command)`).
struct sToolWindow {
    // Its title and object name; empty: the kind is not a tool window.
    QString title;
    // Where it first stands, on the screen.
    QRect rect;
    // Shown by its command, it is revealed from its top edge (Qt::Vertical) or its left edge
    // (Qt::Horizontal); 0: it just shows.
    int slideIn = 0;
    // Where it stands each time its command shows it, from the MDI area's screen rectangle;
    // empty: where it was.
    std::function<QRect(const QRect& area)> placeOnShow;
    // The settings flag that follows it and shows it at the next start; null: none.
    uint32_t sMainSettings::*shownFlag = nullptr;
    // The settings value that keeps its placement (when it keeps it there, not in a file).
    std::optional<std::array<uint8_t, 44>> sMainSettings::*placementSetting = nullptr;
};

struct sWindowKind {
    // As messages name it ("market watch").
    QString name;
    // The command that opens it (the program's are named in resources/commands.h); 0: none. How
    // it meets the user (resources/commandui.h): its menu item (groups ViewWindows,
    // MarketWindows), its button (MainWindows, MainTools), their orders there, the button's
    // picture, the target `Kind`.
    uint32_t command = 0;
    res::sCommandUi ui{};
    // The page-file section, by number; -1: none. The sections of the page layout come in their
    // numbers' order after the lock stamp (0 rates, 1 market watch, 2 news, 3 time & sales), each
    // in the pages of a version above `sectionAfter`; one with `sectionAfter` kTailSection
    // follows the page's last section.
    int section = -1;
    uint32_t sectionAfter = 0;
    // Walks one window record of a page of that version; false on a short or damaged record.
    std::function<bool(QIODevice& file, uint32_t version)> readRecord;
    // Its placement file in the data folder (read when the frame starts, written with the
    // settings); empty: none.
    QString placementFile;
    // A tool window of the main window (its title set), or ...
    sToolWindow tool;
    // ... a built page window: it opens with the frame's services ...
    std::function<void(IWindowHost& host)> openIn;
    // ... and is made from one record of a page of that version; false on a short or damaged
    // record. A page then writes the section from its open windows (windows/kit/pagewindows.h).
    std::function<bool(IWindowHost& host, QIODevice& file, uint32_t version)> loadRecord;
};

class CWindowKinds {
public:
    // False when the command or section is taken (the first registration stays, the refused one
    // is kept for the main window's check at start).
    bool Add(sWindowKind kind);
    const sWindowKind* FindCommand(uint32_t command) const;
    const sWindowKind* FindSection(int section) const;
    const std::vector<sWindowKind>& All() const { return m_kinds; }
    // The kinds `Add` refused.
    const std::vector<sWindowKind>& Refused() const { return m_refused; }
    // The kinds with a page section, in the order a page holds them: the layout's sections by
    // number, then the tail sections by number.
    std::vector<const sWindowKind*> PageSections() const;

private:
    std::vector<sWindowKind> m_kinds;
    std::vector<sWindowKind> m_refused;
};

// The window kinds built into the program, filled by the registration lines before main() runs.
CWindowKinds& BuiltInWindowKinds();

// A quote-window section of a page kept as read: its bytes, the count first.
struct sKeptSection {
    int section = -1;
    QByteArray bytes;
};

// Reads the section (count and records) through its kind's record reader and keeps the bytes;
// false with `error` set when the section is short or damaged, or when its kind cannot read it.
// An empty section (count 0) is kept too.
bool ReadKeptSection(QIODevice& file, uint32_t version, int section, const QString& what, const CWindowKinds& kinds,
                     sKeptSection& kept, QString& error);

// Every window record starts with the window's placement.
inline constexpr qint64 kRecordPlacement = 44;
// Windows of one kind a page opens: each is a window of the MDI area, and a page holding more is
// damage, not a page (thousands of them would hold the program for minutes).
inline constexpr uint32_t kMostPageWindows = 64;

// A page section's window count, checked against the bytes left (a record is at least its
// placement) and the bound; false with `error` set.
bool CheckWindowCount(QIODevice& file, uint32_t count, const QString& what, QString& error);

// For the record readers: skip n bytes, or read a u32; false when fewer bytes are left.
bool SkipRecordBytes(QIODevice& file, qint64 n);
bool ReadRecordU32(QIODevice& file, uint32_t& value);

namespace windows_detail {
bool Register(sWindowKind kind);
} // namespace windows_detail

} // namespace kh

#define KH_WINDOWS_CONCAT2(a, b) a##b
#define KH_WINDOWS_CONCAT(a, b) KH_WINDOWS_CONCAT2(a, b)
#define KH_WINDOW_KIND(kind)                                                                                         \
    namespace {                                                                                                      \
    [[maybe_unused]] const bool KH_WINDOWS_CONCAT(kh_window_registered_, __COUNTER__) =                                \
        ::kh::windows_detail::Register(kind);                                                                        \
    }                                                                                                                \
    static_assert(true)
