// The keyboard's LCD through the Linux keyboard-LCD daemon (g15daemon): one pixel-buffer screen,
// a byte per pixel. Built only when the daemon's client library is there.

#include <array>
#include <chrono>
#include <csignal>

#include <g15daemon_client.h>
#include <unistd.h>

#include "windows/lcd/lcdkit.h"

namespace kh::lcd {

namespace {

static_assert(G15_WIDTH == kWidth && G15_HEIGHT == kHeight && G15_BUFSIZE == kWidth * kHeight);

// The client library takes SIGSEGV for a handler of its own that ends the process with exit code
// 1, the code of a normal close, and no core. A crash must stay a crash: the dispositions of the
// fatal signals are put back as they were once the library has had its say.
class CKeepFatalSignals {
public:
    CKeepFatalSignals()
    {
        for (size_t i = 0; i < kSignals.size(); ++i)
            m_kept[i] = ::sigaction(kSignals[i], nullptr, &m_actions[i]) == 0;
    }
    ~CKeepFatalSignals()
    {
        for (size_t i = 0; i < kSignals.size(); ++i)
            if (m_kept[i])
                ::sigaction(kSignals[i], &m_actions[i], nullptr);
    }
    CKeepFatalSignals(const CKeepFatalSignals&) = delete;
    CKeepFatalSignals& operator=(const CKeepFatalSignals&) = delete;

private:
    static constexpr std::array<int, 7> kSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
    std::array<struct sigaction, kSignals.size()> m_actions{};
    std::array<bool, kSignals.size()> m_kept{};
};

class CG15DaemonDevice : public ILcdDevice {
public:
    ~CG15DaemonDevice() override
    {
        if (m_screen >= 0)
            g15_close_screen(m_screen);
    }

    bool Connect() override
    {
        if (m_screen >= 0)
            return true;
        // A keyboard plugged in later is found, without knocking at the daemon twice a second.
        const auto now = std::chrono::steady_clock::now();
        if (now < m_nextTry)
            return false;
        m_nextTry = now + std::chrono::seconds(10);
        const CKeepFatalSignals keep;
        m_screen = new_g15_screen(G15_PIXELBUF);
        return m_screen >= 0;
    }

    bool Send(const QImage& bitmap) override
    {
        if (m_screen < 0)
            return false;
        char buffer[G15_BUFSIZE];
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                buffer[y * kWidth + x] = char(bitmap.pixelIndex(x, y) ? 1 : 0);
        if (g15_send(m_screen, buffer, G15_BUFSIZE) == G15_BUFSIZE)
            return true;
        g15_close_screen(m_screen);
        m_screen = -1;
        return false;
    }

private:
    int m_screen = -1;
    std::chrono::steady_clock::time_point m_nextTry{};
};

} // namespace

std::unique_ptr<ILcdDevice> MakeDefaultDevice() { return std::make_unique<CG15DaemonDevice>(); }

} // namespace kh::lcd
