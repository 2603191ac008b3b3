/*
 * Shows up to four symbols on the keyboard display, one text line each, where a symbol's place in
 * m_names is also its line number. Open builds the page once and stores the names and the lookup
 * function; each timer tick then draws, and the draw that finds a display calls OnConnected, which
 * looks the symbols up and fills their lines. Later quotes arrive through UpdateQuoteLine, which
 * only changes the text, so a new price is seen at the next tick.
 */
#include "windows/lcd/lcdkeyboard.h"

#include <algorithm>

#include "core/symbols/symbol.h"

namespace kh {

void CLCDKScreen::Initialize()
{
    constexpr int kLineY[4] = {0, 14, 28, 42};
    constexpr int kMarkX[4] = {10, 50, 110, 150};
    for (int i = 0; i < 4; ++i) {
        lcd::CLCDText& t = m_lines[i];
        t.SetOrigin(0, kLineY[i]);
        t.SetSize(lcd::kWidth, 30);
        t.SetTextFormat(0);
        t.SetWordWrap(false);
        t.SetText(i == 0 ? QStringLiteral("Kavel Halvora starting...") : QString());
        // The page stores pointers to its own members, so it must not be copied or moved after
        // this.
        AddItem(&t);
    }
    for (int i = 0; i < 4; ++i) {
        lcd::CLCDBitmap& b = m_marks[i];
        b.SetSize(8, 2);
        b.SetVisible(false);
        b.SetOrigin(kMarkX[i], 40);
        AddItem(&b);
    }
}

namespace {

// Each code is a single bit; a combination such as 3 gives -1, and the marks stay as they are.
int ButtonIndex(int code)
{
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
    }
}

} // namespace

void CLCDKScreen::OnSoftButtonDown(int button)
{
    if (const int i = ButtonIndex(button); i >= 0)
        m_marks[i].SetVisible(true);
}

void CLCDKScreen::OnSoftButtonUp(int button)
{
    if (const int i = ButtonIndex(button); i >= 0)
        m_marks[i].SetVisible(false);
}

QString LcdQuoteLine(const QString& name, uint32_t quoteKind, const QString& bid, const QString& ask,
                     const QString& mid, const QString& changePercent)
{
    if (quoteKind == 1) {
        // Bid 1.2345 and ask 1.2347 give "1.2345 / 47"; bid 1.2399 and ask 1.2401 give the whole
        // ask, since 01 sorts before 99.
        QString a = ask.right(2);
        // A pip count that wrapped past the bid's reads wrong in two digits: the whole ask then.
        if (a < bid.right(2))
            a = ask;
        return name + QStringLiteral(":   ") + bid + QStringLiteral(" / ") + a;
    }
    QString c = changePercent + QStringLiteral(" %");
    // 0.25 becomes +0.25 %, and 0.00 gets a plus too; a negative change keeps its own sign.
    if (!c.startsWith(QLatin1Char('-')))
        c.prepend(QLatin1Char('+'));
    return name + QStringLiteral(":   ") + mid + QStringLiteral("     ") + c;
}

QStringList CLcdKeyboard::DefaultSymbols()
{
    return {QStringLiteral("GBPCHF"), QStringLiteral("USDCHF"), QStringLiteral("AUDUSD"), QStringLiteral("EURCAD")};
}

CLcdKeyboard::CLcdKeyboard(std::unique_ptr<lcd::ILcdDevice> device) : lcd::CLCDOutput(std::move(device)) {}

void CLcdKeyboard::Open(uint32_t lineMode, const QStringList& symbols,
                        const std::function<CSymbol*(const QString&)>& find)
{
    // Once only: a second pass would add the same items and page again.
    if (!m_opened) {
        Initialize(QStringLiteral("Kavel Halvora"));
        m_screen.Initialize();
        m_screen.SetExpiration(-1);
        AddPage(&m_screen);
        LockScreen(&m_screen);
        m_lineFont = m_screen.Line(0).GetFont();
        m_smallFont = QFont(QStringLiteral("Verdana"));
        // A cell height of 12 pixels.
        m_smallFont.setPixelSize(10);
        m_opened = true;
    }
    // The lines fill as quotes come.
    m_lineMode = lineMode == 4 ? 4 : 3;
    m_names = symbols.mid(0, 4);
    m_find = find;
    FindSymbols();
    ApplyFontMode();
}

void CLcdKeyboard::SetLines(uint32_t lineMode, const QStringList& symbols,
                            const std::function<CSymbol*(const QString&)>& find)
{
    m_lineMode = lineMode == 4 ? 4 : 3;
    m_names = symbols.mid(0, 4);
    m_find = find;
    // The lines are written anew from the symbols that have their information; line 1 keeps
    // its text until then.
    for (int i = 1; i < 4; ++i)
        m_screen.Line(i).SetText(QString());
    FindSymbols();
    ApplyFontMode();
}

void CLcdKeyboard::OnConnected() { FindSymbols(); }

void CLcdKeyboard::FindSymbols()
{
    // Works in either order: opened first, the lookup waits for OnConnected; connected first,
    // m_find is empty until Open sets it.
    if (!IsConnected() || !m_find)
        return;
    for (const QString& name : m_names)
        if (const CSymbol* s = m_find(name); s && s->IsInfoReceived())
            UpdateQuoteLine(*s);
}

void CLcdKeyboard::ApplyFontMode()
{
    const bool three = m_lineMode == 3;
    constexpr int kThree[3] = {14, 28, 42};
    constexpr int kFour[3] = {10, 20, 30};
    for (int i = 0; i < 4; ++i) {
        m_screen.Line(i).SetFont(three ? m_lineFont : m_smallFont);
        if (i > 0)
            m_screen.Line(i).SetOrigin(0, three ? kThree[i - 1] : kFour[i - 1]);
    }
}

void CLcdKeyboard::OnTimerTick(uint32_t tickCount)
{
    Update(tickCount);
    Draw();
}

bool CLcdKeyboard::UpdateQuoteLine(const CSymbol& symbol)
{
    // A name listed twice updates its first line only.
    const int i = int(m_names.indexOf(symbol.GetName()));
    if (i < 0)
        return false;
    const QString line = LcdQuoteLine(symbol.GetName(), symbol.GetQuoteKind(), symbol.GetBidText(),
                                      symbol.GetAskText(), symbol.GetMidText(), symbol.GetChangePercentText());
    if (i < 4)
        m_screen.Line(i).SetText(line);
    return true;
}

} // namespace kh
