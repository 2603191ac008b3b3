#pragma once
// "Choose Symbol and Timeframe": a symbol, a period and, for daily data, a futures-continuation
// kind. The dialog edits its three fields only; the caller decides what they do.

#include <cstdint>
#include <functional>

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QGroupBox;

namespace kh {

class CAddSymbolDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr uint32_t kDlg = 250;
    // Opens "Select Symbol" preset with the symbol; true with the chosen one in it.
    using Picker = std::function<bool(QString& symbol, QWidget* parent)>;

    // Set before the dialog runs; read back after OK.
    QString symbol;
    int32_t period = 60;
    uint32_t continuation = 0;  // 0 None, 1 Simple, 2 Adjusted, 3 Active, 4 Adjusted Active

    explicit CAddSymbolDlg(Picker picker, QWidget* parent = nullptr);
    // Shows the fields; exec() calls it too.
    void Init();
    int exec() override;
    void accept() override;

private:
    void OnPeriodClicked(bool focus);
    void OnSelect();

    Picker m_picker;
    bool m_initialised = false;
    QLineEdit* m_symbol;
    QLineEdit* m_minutes;
    QLabel* m_min;
    QButtonGroup* m_periods;
    QButtonGroup* m_continuations;
    QGroupBox* m_continuationBox;
    QWidget* m_line;
};

} // namespace kh
