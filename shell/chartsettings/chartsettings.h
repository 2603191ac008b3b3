#pragma once
// "Chart's Settings": the colours, grid, price-scale gradient, time scroller and label of one
// chart, exchanged with the chart view through sChartAppearance; and "Rename Chart's Area".

#include <cstdint>

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace kh {

class CChartView;
class CColourSwatch;
using COLORREF = uint32_t;

// Scroll-bar modes of the chart's time scroller.
enum { kScrollBarNone = 0, kScrollBarAlwaysShown = 1, kScrollBarOnHold = 2 };

struct sChartAppearance {
    COLORREF background = 0;
    COLORREF secondary = 0;
    COLORREF gridText = 0;
    COLORREF pane1 = 0;
    COLORREF pane2 = 0;
    COLORREF crossHair = 0;
    COLORREF crossHairText = 0;
    int32_t gradient = 0;
    int32_t noVShift = 0;
    int32_t scrollBarMode = 0;
    int32_t seconds = 0;
    QString label;
    int32_t showGrid = 0;
    int32_t paneGradient = 0;
    int32_t paper = 0;
};

// The chart's settings as the dialog shows them, and back into the chart: colours, the panes'
// and time axis' text colour, grid and gradient, the scroller (shown only in mode Always), the
// label; then the layout, the title and a repaint.
sChartAppearance ChartAppearanceOf(CChartView& view);
void ApplyChartAppearance(CChartView& view, const sChartAppearance& a);

class CChartPropDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLabelChars = 256;

    explicit CChartPropDlg(sChartAppearance& fields, QWidget* parent = nullptr);

    void accept() override;
    CColourSwatch* Swatch(int id) const;

private:
    void EnableDependants();
    sChartAppearance& m_fields;
    QCheckBox* m_gradient;
    QCheckBox* m_paper;
    QCheckBox* m_grid;
    QCheckBox* m_paneGradient;
    QCheckBox* m_vshift;
    QButtonGroup* m_mode;
    QLineEdit* m_seconds;
    QLineEdit* m_label;
};

// The chart view's "Chart's Settings" command: true when the dialog ended with OK and the chart
// took the settings.
bool RunChartSettingsDialog(CChartView& view, QWidget* parent = nullptr);

class CRenameAreaDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxNameChars = 256;
    CRenameAreaDlg(QString& name, QWidget* parent = nullptr);
    void accept() override;

private:
    QString& m_name;
    QLineEdit* m_edit;
};

// Name in, name out on OK.
bool RunRenameAreaDialog(QString& name, QWidget* parent = nullptr);

} // namespace kh
