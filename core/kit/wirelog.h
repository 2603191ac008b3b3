#pragma once
// Warnings about what a peer sent. The peer decides neither what reaches the terminal nor how
// much: its text is escaped (control bytes, ESC among them, never reach stderr raw), and each
// kind of warning is counted, written at its 1st, 10th, 100th, 1,000th ... time only, with
// the count so far.

#include <atomic>
#include <cstdint>

#include <QString>

namespace kh {

// `text` in double quotes, every control character, backslash and quote escaped ("\x1B",
// "\\", "\""), so what is written shows the bytes the peer sent and nothing else.
QString WireText(const QString& text);

// One kind of warning; usually a function-local static, one per place that warns. Thread-safe.
class CWireWarning {
public:
    explicit constexpr CWireWarning(const char* area) : m_area(area) {}

    // Counts the warning and writes "area: line" when its count is a power of ten, with
    // " (N times so far)" after the first. The line holds wire text only through WireText.
    void Note(const QString& line);

private:
    const char* m_area;
    std::atomic<uint64_t> m_count{0};
};

} // namespace kh
