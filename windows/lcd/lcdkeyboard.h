#pragma once
// The keyboard LCD's screen: up to four symbols with their live prices, one a line. The main
// frame owns the controller, opens it at start with the lines of "LCD.DAT", ticks it every
// 500 ms and hands it every symbol a quote, trade or information message reached. The symbols are
// looked up (and so asked of the server) only once a display is there: without a keyboard the
// program asks for nothing it would not show. UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QStringList>

#include "windows/lcd/lcdkit.h"

namespace kh {

class CSymbol;

// The page: four text lines and a mark above each soft button.
class CLCDKScreen : public lcd::CLCDManager {
public:
    void Initialize() override;
    void OnSoftButtonDown(int button) override;
    void OnSoftButtonUp(int button) override;

    lcd::CLCDText& Line(int i) { return m_lines[size_t(i)]; }
    const lcd::CLCDText& Line(int i) const { return m_lines[size_t(i)]; }
    const lcd::CLCDBitmap& Mark(int i) const { return m_marks[size_t(i)]; }

private:
    lcd::CLCDText m_lines[4];
    lcd::CLCDBitmap m_marks[4];
};

// The line of one symbol: quote kind 1 "name:   bid / ask" with the ask cut to its last two
// characters unless they sort before the bid's; other kinds "name:   mid     +change %".
QString LcdQuoteLine(const QString& name, uint32_t quoteKind, const QString& bid, const QString& ask,
                     const QString& mid, const QString& changePercent);

class CLcdKeyboard : public lcd::CLCDOutput {
public:
    // The symbols shown when "LCD.DAT" is missing or damaged.
    static QStringList DefaultSymbols();

    explicit CLcdKeyboard(std::unique_ptr<lcd::ILcdDevice> device = nullptr);

    // Connects the page and takes the line mode (3 or 4) and up to four symbols; `find` finds or
    // makes a symbol of a name once a display is connected (it may give null).
    void Open(uint32_t lineMode, const QStringList& symbols, const std::function<CSymbol*(const QString&)>& find);
    // The settings sheet changed the lines.
    void SetLines(uint32_t lineMode, const QStringList& symbols, const std::function<CSymbol*(const QString&)>& find);
    void OnTimerTick(uint32_t tickCount);
    // Rewrites the line of the symbol; false when it is not listed.
    bool UpdateQuoteLine(const CSymbol& symbol);
    void ApplyFontMode();

    const CLCDKScreen& Screen() const { return m_screen; }
    CLCDKScreen& Screen() { return m_screen; }

private:
    CLCDKScreen m_screen;
    void OnConnected() override;
    void FindSymbols();

    QStringList m_names;
    std::function<CSymbol*(const QString&)> m_find;
    uint32_t m_lineMode = 3;
    QFont m_lineFont;
    QFont m_smallFont;
    bool m_opened = false;
};

} // namespace kh
