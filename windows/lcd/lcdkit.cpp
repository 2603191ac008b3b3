/*
 * Turns a page of items into a one-bit image and hands it to the device. The output's Draw
 * connects if needed, lets a subclass fill its page through OnConnected, then has Render paint the
 * shown page and reduce it to lit and dark pixels. Pages and items are held by plain pointers, so
 * their owner must keep them alive while they are drawn.
 */
#include "windows/lcd/lcdkit.h"

#include <QPainter>

namespace kh::lcd {

CLCDText::CLCDText() { SetFont(DefaultFont()); }

QFont CLCDText::DefaultFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    return f;
}

void CLCDText::SetFont(const QFont& font)
{
    m_font = font;
    // Set on the copy whatever font is passed, so glyph edges stay hard before Render's threshold.
    m_font.setStyleStrategy(QFont::NoAntialias);
    m_font.setHintingPreference(QFont::PreferFullHinting);
}

void CLCDText::Draw(QImage& page) const
{
    if (!IsVisible() || m_text.isEmpty())
        return;
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(m_font);
    p.setPen(Qt::white);
    const QRect r(Origin(), Size());
    p.setClipRect(r);
    p.drawText(r, int(Qt::AlignLeft | Qt::AlignTop) | (m_wordWrap ? int(Qt::TextWordWrap) : 0), m_text);
}

void CLCDBitmap::Draw(QImage& page) const
{
    if (!IsVisible())
        return;
    QPainter p(&page);
    p.fillRect(QRect(Origin(), Size()), Qt::white);
}

void CLCDManager::Draw(QImage& page) const
{
    for (const CLCDBase* item : m_items)
        item->Draw(page);
}

CLCDOutput::CLCDOutput(std::unique_ptr<ILcdDevice> device)
    : m_device(device ? std::move(device) : std::make_unique<CNullLcdDevice>())
{
    m_bitmap = QImage(kWidth, kHeight, QImage::Format_Mono);
    m_bitmap.fill(0);
}

void CLCDOutput::Update(uint32_t tickCount)
{
    if (m_shown)
        m_shown->Update(tickCount);
}

QImage CLCDOutput::Render() const
{
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    page.fill(Qt::black);
    if (m_shown)
        m_shown->Draw(page);
    QImage mono(kWidth, kHeight, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Grey 128 and up is lit: white gives 255 and so 1, while 127 gives 0.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            mono.setPixel(x, y, qGray(page.pixel(x, y)) >= 128 ? 1 : 0);
    return mono;
}

// m_connected is already true when OnConnected runs, so an override may test IsConnected. A failed
// Send clears it, and the next call tries to connect again.
void CLCDOutput::Draw()
{
    // Nobody sees a page without a display: it is rendered only while one is connected.
    if (!m_connected && (m_connected = m_device->Connect()))
        OnConnected();
    if (!m_connected)
        return;
    m_bitmap = Render();
    m_connected = m_device->Send(m_bitmap);
}

} // namespace kh::lcd
