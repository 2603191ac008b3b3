#pragma once
// Window placements and the band layout, kept between runs in small binary files of the data
// folder: "MainWndPl.dat", "PortfoliosPlace.dat", "AlertsPlace.dat", "TLightPlace.dat" (one
// 44-byte record each) and "ReBar.dat" (the bands' order, widths and row breaks).

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

class QWidget;

namespace kh {

class CBandBar;

// Show commands of a placement record.
enum : uint32_t {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_RESTORE = 9,
};

inline constexpr char kMainPlacementFile[] = "MainWndPl.dat";
inline constexpr char kPortfoliosPlacementFile[] = "PortfoliosPlace.dat";
inline constexpr char kAlertsPlacementFile[] = "AlertsPlace.dat";
inline constexpr char kTrafficLightPlacementFile[] = "TLightPlace.dat";
inline constexpr char kReBarFile[] = "ReBar.dat";

struct WindowPlacement {
    static constexpr int kSize = 44;

    uint32_t length = kSize;
    uint32_t flags = 0;
    uint32_t showCmd = SW_SHOWNORMAL;
    int32_t minPosition[2] = {0, 0};
    int32_t maxPosition[2] = {0, 0};
    int32_t normal[4] = {0, 0, 0, 0};  // left, top, right, bottom

    // The desktop work area shrunk by 100 pixels on every side.
    WindowPlacement();

    QByteArray Bytes() const;
    // False unless exactly kSize bytes (or more: the first kSize are taken).
    bool FromBytes(const QByteArray& bytes);
    // False when the file is missing or shorter than a record.
    bool ReadFile(const QString& path);
    // Replaces the file whole; true when every byte was written.
    bool WriteFile(const QString& path) const;

    void Capture(const QWidget* window);
    // Applies the record with the program's own show command: a normal start restores a window
    // saved minimised, and SW_HIDE keeps a tool window hidden.
    void Apply(QWidget* window, uint32_t showCmd) const;
    // The state a window ends in after Apply.
    uint32_t ResultingShow(uint32_t showCmd) const;
};

struct ReBarLayout {
    struct Entry {
        uint32_t id = 0;
        uint32_t width = 0;
        uint32_t lineBreak = 0;
    };
    std::vector<Entry> bands;

    void Capture(const CBandBar& bar);
    // Entries naming a band the bar does not have are skipped.
    void Apply(CBandBar& bar) const;
    QByteArray Bytes() const;
    // False when the count is missing or the list is shorter than it says.
    bool FromBytes(const QByteArray& bytes);
    bool ReadFile(const QString& path);
    bool WriteFile(const QString& path) const;
};

} // namespace kh
