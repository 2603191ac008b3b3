#pragma once
// Order files for the external trading terminal: one line in a file of its own, named by the UTC
// second it was written, dropped into the terminal's folder.

#include <functional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "shell/services/records.h"

namespace kh {

// The main frame's settings the writer reads.
struct OrderSettings {
    uint32_t enableTrade = 1;
    uint32_t tradeCompany = 1;  // 1 is the only terminal that takes order files
    QString tradeFolder;
};

// Time as the writer sees it; tests drive both.
struct OrderClock {
    std::function<QDateTime()> nowUtc;  // default: the system clock
    std::function<void(int ms)> sleep;  // default: the calling thread sleeps
};

class COrderFileWriter {
public:
    enum class Result {
        Disabled,  // trading off or another terminal: nothing written
        Written,
        Failed,    // the file could not be made; `error` says why
    };

    explicit COrderFileWriter(OrderSettings settings, OrderClock clock = {});

    // Writes one order file. A file of the same name is never replaced: the writer waits for
    // the next second and takes its name, so two orders in one second both reach the terminal.
    Result Write(const OrderRecord& order, QString* path = nullptr, QString* error = nullptr) const;

    // The line, in the ANSI code page, with no line end. The portfolio and security are
    // percent-encoded where they would change the line's structure, so no value adds or
    // overrides a parameter. False (line untouched) when the amount is no whole number of lots
    // the line can carry (not finite, or beyond 32 bits).
    static bool OrderLine(const OrderRecord& order, QByteArray* line);
    // "YYYYMMDD_HHMMSS.NEW" of a UTC time.
    static QString FileName(const QDateTime& utc);

private:
    OrderSettings m_settings;
    OrderClock m_clock;
};

// CMainFrame::PlaceOrder's work: writes the order file and, when it cannot be written, shows
// "Cannot write trade file" owned by boxOwner (the main window). Runs on any thread; the box is
// posted to the UI thread when called from another.
void PlaceOrder(const OrderSettings& settings, const OrderRecord& order, void* boxOwner = nullptr,
                const OrderClock& clock = {});

} // namespace kh
