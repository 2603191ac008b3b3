// The keyboard's LCD through the Linux keyboard-LCD daemon (g15daemon): one pixel-buffer screen,
// a byte per pixel. Built only when the daemon's client library is there.

#include <chrono>

#include <g15daemon_client.h>
#include <unistd.h>

#include "windows/lcd/lcdkit.h"

namespace kh::lcd {

namespace {

static_assert(G15_WIDTH == kWidth && G15_HEIGHT == kHeight && G15_BUFSIZE == kWidth * kHeight);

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
