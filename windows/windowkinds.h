#pragma once
// The tool and quote windows of the main window, one entry per kind: the command that opens it,
// the page-file section that holds its windows (a count and one record per window), the reader
// that walks one record, its placement file, and how it opens. A kind registers itself in one
// line next to its own code:
//
//     KH_WINDOW_KIND(MarketWatchKind());
//
// The library holding such lines is declared `kh_add_module(name KINDS ...)`. A page keeps the
// section of a kind whose window is not built yet (a record reader and no `open`) as the bytes it
// read and writes them back whole; a kind without a record reader fails a page that holds its
// windows. A window command without an `open` tells the user that the window is not there yet.

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

class QIODevice;

namespace kh {

class IWindowHost;

struct sWindowKind {
    // As messages name it ("market watch").
    QString name;
    // The command of the "Market" or "View" menu that opens it; 0: none.
    uint32_t command = 0;
    // The page-file section: its position among the quote-window sections (0 rates, 1 market
    // watch, 2 news, 3 time & sales; the page reader knows from which version each is there);
    // -1: none.
    int section = -1;
    // Walks one window record of a page of that version; false on a short or damaged record.
    std::function<bool(QIODevice& file, uint32_t version)> readRecord;
    // Its placement file in the data folder; empty: none.
    QString placementFile;
    // Opens a window of the kind; empty until the window is built.
    std::function<void()> open;
    // A built window opens with the frame's services (in place of `open`) ...
    std::function<void(IWindowHost& host)> openIn;
    // ... and is made from one record of a page of that version; false on a short or damaged
    // record. A page then writes the section from its open windows (windows/kit/pagewindows.h).
    std::function<bool(IWindowHost& host, QIODevice& file, uint32_t version)> loadRecord;
};

class CWindowKinds {
public:
    // False when the command or section is taken (the first registration stays).
    bool Add(sWindowKind kind);
    const sWindowKind* FindCommand(uint32_t command) const;
    const sWindowKind* FindSection(int section) const;
    const std::vector<sWindowKind>& All() const { return m_kinds; }

private:
    std::vector<sWindowKind> m_kinds;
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
