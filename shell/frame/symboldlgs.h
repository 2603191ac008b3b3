#pragma once
// Small modal dialogs that pick a symbol, a period and a chart template, or ask for a ticker:
// "Choose Symbol and Timeframe", "Select Symbol", "Replace Tickers" and "Choose Ticker".

#include <cstdint>
#include <functional>

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kh {

class CExchangeBank;
class CSettingsStore;
class CSymbolInfoBank;

// Chart periods in minutes.
inline constexpr int32_t kPeriodDaily = 1440;
inline constexpr int32_t kPeriodWeekly = 10080;
inline constexpr int32_t kPeriodMonthly = 40320;
inline constexpr int32_t kPeriodQuarterly = 120960;
inline constexpr int32_t kPeriodYearly = 483840;

// Opens "Select Symbol" preset with `symbol`; true with the chosen one in it.
using SymbolPickerFn = std::function<bool(QString& symbol, QWidget* parent)>;

struct sOpenChart {
    QString symbol;
    QString templatePath;
    bool modify = false;
    bool templateAsDefault = false;
    bool flag1030 = false;
    int32_t period = 60;
    uint32_t continuation = 0;  // 0 None, 1 Simple, 2 Adjusted, 3 Active, 4 Adjusted Active
    // Where "…" looks for a template while the path is empty, before any template dialog was used.
    QString dataFolder;
};

class COpenChartDlg : public QDialog {
    Q_OBJECT
public:
    COpenChartDlg(sOpenChart& fields, CSettingsStore& settings, SymbolPickerFn select, QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

private:
    void ApplyPeriodRule();
    void End(int result);

    sOpenChart& m_fields;
    CSettingsStore& m_settings;
    SymbolPickerFn m_select;
    QLineEdit* m_symbol;
    QLineEdit* m_minutes;
    QLabel* m_min;
    QLineEdit* m_template;
    QCheckBox* m_asDefault;
    QButtonGroup* m_periods;
    QButtonGroup* m_continuation;
    QWidget* m_continuationGroup;
};

class CSelectSymbolDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxExchanges = 200;

    CSelectSymbolDlg(const CExchangeBank& exchanges, const CSymbolInfoBank& symbols, const QString& current,
                     QWidget* parent = nullptr);
    QString Result() const { return m_result; }
    QTreeWidget* Tree() const { return m_tree; }
    QComboBox* Search() const { return m_search; }
    QString TotalText() const;
    QStringList OnSearchEditChange(const QString& text);
    void OnSearchChoice(const QString& entry);

    void accept() override;

private:
    const CSymbolInfoBank& m_symbols;
    QTreeWidget* m_tree;
    QComboBox* m_search;
    QLabel* m_total;
    QString m_result;
};

class CReplaceDlg : public QDialog {
    Q_OBJECT
public:
    CReplaceDlg(QString& find, QString& replace, SymbolPickerFn select, QWidget* parent = nullptr);
    void accept() override;

private:
    QString& m_find;
    QString& m_replace;
    QLineEdit* m_findEdit;
    QLineEdit* m_replaceEdit;
};

class CRateAddSymbolDlg : public QDialog {
    Q_OBJECT
public:
    CRateAddSymbolDlg(QString& ticker, QString& group, bool groupReadOnly, SymbolPickerFn select,
                      QWidget* parent = nullptr);
    void accept() override;

private:
    QString& m_ticker;
    QString& m_group;
    QLineEdit* m_tickerEdit;
    QLineEdit* m_groupEdit;
};

// The bold label font of these dialogs: "Segoe UI", 14 pixels, extra bold.
QFont LabelFont();

} // namespace kh
