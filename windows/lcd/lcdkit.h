#pragma once
// Our small keyboard-LCD kit: pages of text and bitmap items rendered into the 160 x 43
// monochrome bitmap of a G-series keyboard and sent to a device. The device is a null one unless
// the build found the Linux keyboard-LCD daemon's client library (CG15DaemonDevice). Widget-free
// (QtGui painting on images); UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

namespace kh::lcd {

inline constexpr int kWidth = 160;
inline constexpr int kHeight = 43;

// A display the output sends its bitmaps to.
class ILcdDevice {
public:
    virtual ~ILcdDevice() = default;
    // Connects when not connected; false when no display is there (tried again on the next draw).
    virtual bool Connect() = 0;
    // `bitmap`: kWidth x kHeight, Format_Mono, 1 = a lit pixel. False drops the connection.
    virtual bool Send(const QImage& bitmap) = 0;
};

// No display: nothing connects, nothing is shown.
class CNullLcdDevice : public ILcdDevice {
public:
    bool Connect() override { return false; }
    bool Send(const QImage&) override { return false; }
};

// The device the program uses: the daemon's when the build has its library, else the null one.
std::unique_ptr<ILcdDevice> MakeDefaultDevice();

class CLCDBase {
public:
    virtual ~CLCDBase() = default;
    void SetOrigin(int x, int y) { m_origin = QPoint(x, y); }
    void SetSize(int w, int h) { m_size = QSize(w, h); }
    void SetVisible(bool on) { m_visible = on; }
    QPoint Origin() const { return m_origin; }
    QSize Size() const { return m_size; }
    bool IsVisible() const { return m_visible; }
    // Paints lit pixels (white) on the page image, inside its own rectangle.
    virtual void Draw(QImage& page) const = 0;

private:
    QPoint m_origin;
    QSize m_size;
    bool m_visible = true;
};

class CLCDText : public CLCDBase {
public:
    CLCDText();
    void SetText(const QString& text) { m_text = text; }
    QString Text() const { return m_text; }
    // Glyphs are drawn without smoothing, as the display has no grey.
    void SetFont(const QFont& font);
    const QFont& GetFont() const { return m_font; }
    void SetTextFormat(uint32_t flags) { m_format = flags; }
    void SetWordWrap(bool on) { m_wordWrap = on; }
    void Draw(QImage& page) const override;

    // The kit's text font: what a text item has until it is given another.
    static QFont DefaultFont();

private:
    QString m_text;
    QFont m_font;
    uint32_t m_format = 0;
    bool m_wordWrap = false;
};

// A bitmap item; without a picture a visible one is a lit block.
class CLCDBitmap : public CLCDBase {
public:
    void Draw(QImage& page) const override;
};

// A page of items, drawn in the order they were added.
class CLCDManager {
public:
    virtual ~CLCDManager() = default;
    virtual void Initialize() {}
    // Buttons 1 to 4 as codes 1, 2, 4, 8.
    virtual void OnSoftButtonDown(int) {}
    virtual void OnSoftButtonUp(int) {}
    void AddItem(CLCDBase* item) { m_items.push_back(item); }
    // -1: never expires.
    void SetExpiration(int64_t ms) { m_expiration = ms; }
    void Update(uint32_t tickCount) { m_elapsed = tickCount; }
    void Draw(QImage& page) const;

private:
    std::vector<CLCDBase*> m_items;
    int64_t m_expiration = -1;
    uint32_t m_elapsed = 0;
};

// The output: its pages, the shown one, and the device.
class CLCDOutput {
public:
    explicit CLCDOutput(std::unique_ptr<ILcdDevice> device = nullptr);
    virtual ~CLCDOutput() = default;
    // The application name the device knows the program by.
    void Initialize(const QString& appName) { m_appName = appName; }
    void AddPage(CLCDManager* page) { m_pages.push_back(page); }
    void LockScreen(CLCDManager* page) { m_shown = page; }
    void Update(uint32_t tickCount);
    // Connects when not connected, then renders the shown page and sends it; without a display
    // nothing is rendered.
    void Draw();
    // The bitmap last sent: kWidth x kHeight, Format_Mono, 1 = lit (all dark before the first).
    const QImage& Bitmap() const { return m_bitmap; }
    // Renders the shown page without sending it.
    QImage Render() const;
    bool IsConnected() const { return m_connected; }

protected:
    // A display was found (the draw that connected), before that draw renders.
    virtual void OnConnected() {}

private:
    std::unique_ptr<ILcdDevice> m_device;
    std::vector<CLCDManager*> m_pages;
    CLCDManager* m_shown = nullptr;
    QString m_appName;
    QImage m_bitmap;
    bool m_connected = false;
};

} // namespace kh::lcd
