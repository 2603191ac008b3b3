#pragma once
// The indicator toolbar: a painted strip at the left edge of the MDI area with "Add Indicator",
// "Customize" and one button per chosen indicator kind; a click adds that kind to the active
// chart. The chosen kinds are kept in "TB_BUTTONS.DAT". UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

namespace kh {

class AvailableIndicators;
class CChartView;

// What the toolbar asks of the main window.
struct sIndicatorToolbarShell {
    // The chart of the active MDI child; null when none.
    std::function<CChartView*()> activeChart;
    // The chart's add-study command (the add-indicator dialog for that chart).
    std::function<void(CChartView&)> addStudy;
    // Adds an indicator of that kind to the chart.
    std::function<void(CChartView&, int kind)> addById;
    // The main window's "Indicators Bars" command.
    std::function<void()> toggleBar;
};

class CIndTBButton {
public:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 27;
    enum { kNormal = 0, kHover = 1, kPressed = 2 };
    enum { kAddIndicator = -1, kCustomize = -2 };

    CIndTBButton(const QString& text, int x, int y, int kind);

    void Draw(QPainter& p) const;
    // Only y counts: the strip is one button wide.
    bool Hits(int y) const { return y >= m_y && y < m_y + kHeight; }

    QString Text() const { return m_text; }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    void SetY(int y) { m_y = y; }
    int Kind() const { return m_kind; }
    int State() const { return m_state; }
    void SetState(int s) { m_state = s; }

private:
    QString m_text;
    int m_x;
    int m_y;
    int m_kind;
    int m_state = kNormal;
    QFont m_font;
};

class CIndTBFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFileName = "TB_BUTTONS.DAT";
    static constexpr int kFirstButtonY = 90;
    static constexpr int kCloseLeft = 69, kCloseTop = 0, kCloseWidth = 30, kCloseHeight = 16;
    static constexpr uint32_t kBackground = 0xE9DBD6;  // COLORREF

    // The two fixed buttons; the kinds come from "TB_BUTTONS.DAT" in `dataFolder`.
    CIndTBFrame(const AvailableIndicators& catalogue, const QString& dataFolder, sIndicatorToolbarShell shell,
                QWidget* parent = nullptr);
    ~CIndTBFrame() override;

    void SetShown(int shown) { m_shown = shown; }
    // The room the strip takes at the left of the MDI area: 0 while hidden.
    int GetWidth() const { return m_shown ? m_width : 0; }
    // Whether an indicator button (not a fixed one) carries that kind.
    bool HasButton(int kind) const;
    // Appends a button of that kind below the last one, or removes the first button of that
    // kind and moves the later ones up.
    void SetButton(int kind, int present);

    // Reads the file. A file that is not whole, or with a record no button can come from, is
    // damaged: the two fixed buttons stay alone. False when the file was missing or damaged.
    bool LoadButtons();
    // Replaces the file atomically with the indicator buttons; false when it cannot be written.
    bool SaveButtons() const;
    QString FilePath() const { return m_path; }

    int ButtonCount() const { return int(m_buttons.size()); }
    const CIndTBButton& ButtonAt(int index) const { return *m_buttons[size_t(index)]; }
    bool CloseBoxHover() const { return m_closeHover; }
    const AvailableIndicators& Catalogue() const { return m_catalogue; }

    // The customise sheet, modal over the active window.
    void Customize();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    static bool InCloseBox(int x, int y);
    void RedrawButton(const CIndTBButton& b);
    void ResetToFixed();

    const AvailableIndicators& m_catalogue;
    QString m_path;
    sIndicatorToolbarShell m_shell;
    int m_shown = 1;
    int m_width = CIndTBButton::kWidth;
    bool m_closeHover = false;
    std::vector<std::unique_ptr<CIndTBButton>> m_buttons;
};

} // namespace kh
