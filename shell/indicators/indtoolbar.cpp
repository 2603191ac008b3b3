/*
 * Paints a strip of buttons without child widgets and turns mouse events into calls on the
 * callbacks the main window supplied. One list drives painting, hit testing and storage: its first
 * two entries are the fixed buttons, and those from index 2 on are the chosen indicator kinds,
 * which are the ones searched, removed and written to the file. Each button keeps its own look
 * (normal, hover or pressed), which the mouse handlers change before they ask for a repaint.
 * Changing the list does not write the file; that takes a separate call to save.
 */
#include "shell/indicators/indtoolbar.h"

#include <QCloseEvent>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "chart/model/fontfaces.h"
#include "chart/model/gdi.h"
#include "platform/atomicfile.h"
#include "platform/storefile.h"
#include "shell/charts/availableindicators.h"
#include "shell/charts/toolbarbuttons.h"
#include "shell/indicators/tbsettingsdlg.h"

namespace kh {

namespace {

// A COLORREF holds red in its low byte, so 0x553929 is red 0x29, green 0x39, blue 0x55 (dark
// blue), and 0x00FFFF is yellow.
constexpr COLORREF kPressedFill = 0x553929;
constexpr COLORREF kPressedText = 0xF5F5F5;
constexpr COLORREF kHoverText = 0x00FFFF;
constexpr COLORREF kNormalText = 0xFFFFFF;

// The button face (100 x 27): a dark gradient under a light edge. No pixel of it is the white or
// yellow of the texts.
const QImage& ButtonFace()
{
    // Drawn once, on the first call, and shared by all buttons after that.
    static const QImage face = [] {
        QImage img(CIndTBButton::kWidth, CIndTBButton::kHeight, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, img.height());
        g.setColorAt(0, QColor(0x5A, 0x6E, 0x96));
        g.setColorAt(1, QColor(0x2C, 0x3A, 0x58));
        p.fillRect(img.rect(), g);
        p.setPen(QColor(0x9A, 0xA8, 0xC4));
        // A one-pixel outline reaches one pixel past the given size, so the width and height less
        // one put the edge on the last column and row (99 and 26).
        p.drawRect(0, 0, img.width() - 1, img.height() - 1);
        return img;
    }();
    return face;
}

// The close box (30 x 16) in the normal and the hover look.
const QImage& CloseBox(bool hover)
{
    auto make = [](bool hot) {
        QImage img(CIndTBFrame::kCloseWidth, CIndTBFrame::kCloseHeight, QImage::Format_RGB32);
        QPainter p(&img);
        p.fillRect(img.rect(), hot ? QColor(0xC8, 0x3C, 0x3C) : QColor(0xA0, 0xA8, 0xB8));
        p.setPen(QPen(hot ? Qt::white : QColor(0x30, 0x30, 0x40), 2));
        // The two strokes cross at (15, 8), the middle of the 30 x 16 box.
        p.drawLine(11, 4, 19, 12);
        p.drawLine(19, 4, 11, 12);
        return img;
    };
    static const QImage normal = make(false);
    static const QImage hot = make(true);
    return hover ? hot : normal;
}

} // namespace

CIndTBButton::CIndTBButton(const QString& text, int x, int y, int kind) : m_text(text), m_x(x), m_y(y), m_kind(kind)
{
    m_font = fontfaces::Make(QStringLiteral("Verdana"));
    m_font.setPixelSize(11);  // a 13-pixel cell
    m_font.setWeight(QFont::Normal);
    // Plain pixels in the text colour, as the strip's look has them.
    m_font.setStyleStrategy(QFont::NoAntialias);
}

void CIndTBButton::Draw(QPainter& p) const
{
    COLORREF text = kNormalText;
    if (m_state == kPressed) {
        // The pressed look leaves the face out: the fill covers columns 1 to 97 and rows 1 to 24
        // of the button, and the strip's background shows around it.
        p.fillRect(QRect(m_x + 1, m_y + 1, 97, 24), ToQColor(kPressedFill));
        text = kPressedText;
    } else {
        p.drawImage(m_x, m_y, ButtonFace());
        text = m_state == kHover ? kHoverText : kNormalText;
    }
    // The painter is shared by the whole strip, so its font is put back after the text.
    const QFont old = p.font();
    p.setFont(m_font);
    p.setPen(ToQColor(text));
    p.drawText(QRect(m_x + 5, m_y + 7, 92, 18), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
    p.setFont(old);
}

CIndTBFrame::CIndTBFrame(const AvailableIndicators& catalogue, const QString& dataFolder, sIndicatorToolbarShell shell,
                         QWidget* parent)
    : QWidget(parent), m_catalogue(catalogue),
      m_path(dataFolder + (dataFolder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
             QLatin1String(kFileName)),
      m_shell(std::move(shell))
{
    setObjectName(QStringLiteral("Indicators"));
    setWindowTitle(QStringLiteral("Indicators"));
    // Without tracking, Qt sends move events only while a mouse button is down, and the hover look
    // would not follow the mouse.
    setMouseTracking(true);
    // Qt no longer clears the widget before painting, so paintEvent has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(5, 400, 520, 200);  // replaced by the first layout
    ResetToFixed();
    // The result is not needed here: when loading fails, the two fixed buttons are already in
    // place.
    LoadButtons();
}

CIndTBFrame::~CIndTBFrame() = default;

// The order matters: the other methods take indices 0 and 1 for the fixed buttons and start at 2.
// Clearing destroys the old buttons, so pointers to them end here.
void CIndTBFrame::ResetToFixed()
{
    m_buttons.clear();
    m_buttons.push_back(std::make_unique<CIndTBButton>(QStringLiteral("Add Indicator"), 0, 20, CIndTBButton::kAddIndicator));
    m_buttons.push_back(std::make_unique<CIndTBButton>(QStringLiteral("Customize"), 0, 47, CIndTBButton::kCustomize));
}

bool CIndTBFrame::HasButton(int kind) const
{
    for (size_t i = 2; i < m_buttons.size(); ++i)
        if (m_buttons[i]->Kind() == kind)
            return true;
    return false;
}

// Changes only the list in memory. Adding does not look for a button of the same kind, so a caller
// that wants no duplicates asks HasButton first.
void CIndTBFrame::SetButton(int kind, int present)
{
    if (present) {
        // The first indicator button goes to y 90, the next to 117, then 144, each 27 below the
        // one before.
        const int y = m_buttons.size() <= 2 ? kFirstButtonY : m_buttons.back()->Y() + CIndTBButton::kHeight;
        // A kind of zero or below, or one the catalogue does not know, adds nothing.
        const sIndicatorUsage* entry = kind > 0 ? m_catalogue.FindById(uint32_t(kind)) : nullptr;
        if (!entry)
            return;
        m_buttons.push_back(std::make_unique<CIndTBButton>(entry->Name(), 0, y, int(entry->Kind())));
    } else {
        size_t at = 2;
        while (at < m_buttons.size() && m_buttons[at]->Kind() != kind)
            ++at;
        if (at >= m_buttons.size())
            return;
        // Closes the gap: with buttons at 90, 117 and 144, removing the middle one moves the last
        // to 117.
        for (size_t i = at + 1; i < m_buttons.size(); ++i)
            m_buttons[i]->SetY(m_buttons[i]->Y() - CIndTBButton::kHeight);
        m_buttons.erase(m_buttons.begin() + long(at));
    }
    update();
}

bool CIndTBFrame::LoadButtons()
{
    // Resetting first means that each early return below leaves just the fixed buttons.
    ResetToFixed();
    QByteArray bytes;
    // The size of a file with the greatest number of records, given to the reader as its limit.
    const qint64 most = toolbarbuttons::kHeaderSize + qint64(toolbarbuttons::kMaxRecords) * toolbarbuttons::kRecordSize;
    if (ReadStoreFile(m_path, most, bytes) != StoreFileOpen::Opened)
        return false;
    const std::optional<std::vector<sToolbarButton>> read = toolbarbuttons::Parse(bytes);
    if (!read)
        return false;
    // Positions are taken as stored, not worked out again; a button added later goes below the
    // last one read.
    for (const sToolbarButton& b : *read)
        m_buttons.push_back(std::make_unique<CIndTBButton>(b.name, b.x, b.y, b.kind));
    update();
    return true;
}

bool CIndTBFrame::SaveButtons() const
{
    // The fixed buttons are left out, since ResetToFixed makes them anew before each load.
    std::vector<sToolbarButton> buttons;
    for (size_t i = 2; i < m_buttons.size(); ++i) {
        const CIndTBButton& b = *m_buttons[i];
        buttons.push_back({b.X(), b.Y(), b.Kind(), b.Text()});
    }
    return WriteFileAtomically(m_path, toolbarbuttons::Write(buttons));
}

bool CIndTBFrame::InCloseBox(int x, int y)
{
    // The right and bottom bounds are exclusive: x from 69 to 98 and y from 0 to 15 hit the box.
    return x >= kCloseLeft && x < kCloseLeft + kCloseWidth && y >= kCloseTop && y < kCloseTop + kCloseHeight;
}

void CIndTBFrame::RedrawButton(const CIndTBButton& b)
{
    // Only schedules the repaint; the button is drawn when the event loop next handles paint
    // events.
    update(QRect(b.X(), b.Y(), CIndTBButton::kWidth, CIndTBButton::kHeight));
}

void CIndTBFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background comes first, as it also wipes what an earlier look or a removed button left
    // behind.
    p.fillRect(rect(), ToQColor(kBackground));
    p.drawImage(kCloseLeft, kCloseTop, CloseBox(m_closeHover));
    for (const auto& b : m_buttons)
        b->Draw(p);
}

void CIndTBFrame::mouseMoveEvent(QMouseEvent* e)
{
    // Keeps the low 16 bits as a signed number, so positions left of or above the strip stay
    // negative.
    const int x = int(int16_t(e->position().toPoint().x()));
    const int y = int(int16_t(e->position().toPoint().y()));
    const bool inClose = InCloseBox(x, y);
    if (inClose != m_closeHover) {
        m_closeHover = inClose;
        update();
    }
    // Sets the look of each button by y alone and repaints only those that change. A pressed
    // button under the mouse turns to hover as well.
    for (const auto& b : m_buttons) {
        if (b->Hits(y)) {
            if (b->State() != CIndTBButton::kHover) {
                b->SetState(CIndTBButton::kHover);
                RedrawButton(*b);
            }
        } else if (b->State() != CIndTBButton::kNormal) {
            b->SetState(CIndTBButton::kNormal);
            RedrawButton(*b);
        }
    }
}

void CIndTBFrame::leaveEvent(QEvent*)
{
    // Only the hover look is taken back; a pressed button waits for the release.
    for (const auto& b : m_buttons)
        if (b->State() == CIndTBButton::kHover) {
            b->SetState(CIndTBButton::kNormal);
            RedrawButton(*b);
        }
    if (m_closeHover) {
        m_closeHover = false;
        update();
    }
}

void CIndTBFrame::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int x = int(int16_t(e->position().toPoint().x()));
    const int y = int(int16_t(e->position().toPoint().y()));
    // The close box is tested before the buttons because their hit test ignores x.
    if (InCloseBox(x, y)) {
        if (m_shell.toggleBar)
            m_shell.toggleBar();
        return;
    }
    CIndTBButton* hit = nullptr;
    for (const auto& b : m_buttons)
        if (b->Hits(y)) {
            hit = b.get();
            break;
        }
    if (!hit)
        return;
    // Set before the command runs, so that a dialog's nested event loop can paint the pressed
    // look.
    hit->SetState(CIndTBButton::kPressed);
    RedrawButton(*hit);
    const int kind = hit->Kind();
    if (kind == CIndTBButton::kCustomize) {
        Customize();
        hit->SetState(CIndTBButton::kNormal);
        update();
        return;
    }
    if (kind != CIndTBButton::kAddIndicator && kind <= 0)
        return;
    CChartView* chart = m_shell.activeChart ? m_shell.activeChart() : nullptr;
    // Without a chart the button keeps its pressed look until the mouse button is released.
    if (!chart)
        return;
    if (kind == CIndTBButton::kAddIndicator) {
        if (m_shell.addStudy)
            m_shell.addStudy(*chart);
    } else if (m_shell.addById) {
        m_shell.addById(*chart, kind);
    }
    // What ran may have changed the list (a sheet, a nested loop): find the button again.
    for (const auto& b : m_buttons)
        if (b.get() == hit) {
            // Reached only when the list still holds this address; the loop compares pointers
            // without reading through `hit`, which may be gone.
            hit->SetState(CIndTBButton::kNormal);
            RedrawButton(*hit);
        }
}

void CIndTBFrame::mouseReleaseEvent(QMouseEvent*)
{
    // Finds a button still pressed, as after a click without a chart. It becomes hover rather than
    // normal, and the next move or leave event corrects that.
    for (const auto& b : m_buttons)
        if (b->State() == CIndTBButton::kPressed) {
            b->SetState(CIndTBButton::kHover);
            RedrawButton(*b);
            return;
        }
}

void CIndTBFrame::closeEvent(QCloseEvent* e)
{
    // The strip is hidden through its close box and the "Indicators Bars" command only.
    e->ignore();
}

void CIndTBFrame::Customize()
{
    // The sheet works on this strip directly, and exec() returns only once it is closed.
    CTBSettingsDlg sheet(*this, window());
    sheet.exec();
}

} // namespace kh
