#pragma once
// The alerts' dialogs: the settings dialog of price and time alerts on one frame (name,
// comment, actions), the action sheet with its General / Sound, EMail and Trade pages, and the
// order dialog. Each control's objectName is its id. They edit the alert or the action block
// as their OK or their pages' apply says.

#include <functional>

#include <QDialog>

#include "alerts/basealert.h"
#include "ui/propertysheet.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kh::alerts {

class CAlertServices;

// Dialog templates.
enum : uint32_t {
    kDlgPriceAlert = 473,
    kDlgTimeAlert = 474,
    kDlgIndicatorAlert = 477,
    kDlgToolAlert = 497,
    kDlgKAlert = 494,
    kDlgActionMail = 457,
    kDlgActionSound = 459,
    kDlgActionTrade = 556,
    kDlgOrder = 416,
};
inline constexpr int kAlertHelpContext = 136;

// Runs the settings dialog of the alert's kind over the active window; true on OK.
bool RunAlertSettings(CBaseAlert& alert, CAlertServices& services);
// Gives the settings dialog of a kind: every kind, this library's own too, gives its own.
using AlertDialogMaker = std::function<bool(CBaseAlert& alert, CAlertServices& services)>;
void SetAlertDialog(uint32_t kind, AlertDialogMaker maker);

// The action sheet over the active window; its modal result.
int RunActionSheet(AlertActionContext& actions, CAlertServices& services);

// The frame all alert settings dialogs share.
class CAlertSettingsDlg : public QDialog {
    Q_OBJECT
public:
    CAlertSettingsDlg(CBaseAlert& alert, uint32_t dialog, CAlertServices& services, QWidget* parent);

    void OnSetAlertActions();
    void OnAlertHelp();
    void OnCloseCmd(int id);
    void reject() override { OnCloseCmd(2); }

protected:
    // Where a kind puts its controls.
    QFormLayout* KindRows() const { return m_rows; }
    // OK: the kind's fields are usable; false after telling the user (the dialog stays open and
    // the alert is left as it was).
    virtual bool CheckKindFields() { return true; }
    // OK: the kind's fields into the alert.
    virtual void ReadKindFields() = 0;
    CAlertServices& m_services;

private:
    CBaseAlert& m_alert;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_comment = nullptr;
    QLineEdit* m_actions = nullptr;
    QFormLayout* m_rows = nullptr;
};

class CPriceAlertSettingsDlg : public CAlertSettingsDlg {
    Q_OBJECT
public:
    CPriceAlertSettingsDlg(CPriceAlert& alert, CAlertServices& services, QWidget* parent = nullptr);
    void OnChangeAlertSymbol();

protected:
    // Kinds that watch a symbol with a dialog of their own (tool alerts: no price row).
    CPriceAlertSettingsDlg(CPriceAlert& alert, uint32_t dialog, bool priceRow, CAlertServices& services,
                           QWidget* parent);
    // A known symbol, and a number in the price.
    bool CheckKindFields() override;
    void ReadKindFields() override;

private:
    CPriceAlert& m_alert;
    QLineEdit* m_symbol = nullptr;
    QComboBox* m_condition = nullptr;
    QLineEdit* m_price = nullptr;
};

class CTimeAlertSettingsDlg : public CAlertSettingsDlg {
    Q_OBJECT
public:
    CTimeAlertSettingsDlg(CTimeAlert& alert, CAlertServices& services, QWidget* parent = nullptr);

protected:
    void ReadKindFields() override;

private:
    CTimeAlert& m_alert;
    // The start of the second the dialog opened in: the picker shows no finer time, so its
    // preset (the alert's own time, for a new one) is never earlier than this.
    FILETIME m_opened = 0;
    QDateTimeEdit* m_time = nullptr;
    QComboBox* m_repeat = nullptr;
};

class CIndicatorAlert;
class CToolAlert;
class CKAlert;

// "Indicator Alert Settings": the watched line, the condition, and a level or a second line.
class CIndicatorAlertSettingsDlg : public CAlertSettingsDlg {
    Q_OBJECT
public:
    CIndicatorAlertSettingsDlg(CIndicatorAlert& alert, CAlertServices& services, QWidget* parent = nullptr);
    void OnConditionChanged();

protected:
    bool CheckKindFields() override;
    void ReadKindFields() override;

private:
    bool LineChosen() const;
    CIndicatorAlert& m_alert;
    QComboBox* m_line = nullptr;
    QComboBox* m_condition = nullptr;
    QComboBox* m_value2 = nullptr;
};

// "Tool Alert Settings": the symbol, the condition and the tool's line.
class CToolAlertSettingsDlg : public CPriceAlertSettingsDlg {
    Q_OBJECT
public:
    CToolAlertSettingsDlg(CToolAlert& alert, CAlertServices& services, QWidget* parent = nullptr);

protected:
    void ReadKindFields() override;

private:
    CToolAlert& m_alert;
    QComboBox* m_line = nullptr;
};

// "KPaint Condition Alert Settings": TRUE, FALSE or the value against a level.
class CKAlertSettingsDlg : public CAlertSettingsDlg {
    Q_OBJECT
public:
    CKAlertSettingsDlg(CKAlert& alert, CAlertServices& services, QWidget* parent = nullptr);
    void OnConditionChanged();

protected:
    bool CheckKindFields() override;
    void ReadKindFields() override;

private:
    CKAlert& m_alert;
    QComboBox* m_condition = nullptr;
    QLineEdit* m_value = nullptr;
};

// "Action Settings": its pages write into the action block on OK.
class CActionProp : public CPropertySheet {
    Q_OBJECT
public:
    CActionProp(AlertActionContext& actions, CAlertServices& services, QWidget* parent = nullptr);
};

class CActionSound : public CPropertyPage {
    Q_OBJECT
public:
    CActionSound(AlertActionContext& actions, QWidget* parent = nullptr);
    bool Validate() override;
    void Apply() override;
    void OnChangeSound();
    // Tests answer in place of the file dialog (empty: cancelled).
    std::function<QString(QWidget* owner, const QString& current)> ChooseFile;

private:
    void FollowBoxes();
    AlertActionContext& m_actions;
    QCheckBox* m_popup = nullptr;
    QCheckBox* m_sound = nullptr;
    QLineEdit* m_path = nullptr;
    QCheckBox* m_continuous = nullptr;
    QLineEdit* m_duration = nullptr;
    QCheckBox* m_auto = nullptr;
    QLineEdit* m_interval = nullptr;
};

class CActionMail : public CPropertyPage {
    Q_OBJECT
public:
    CActionMail(AlertActionContext& actions, CAlertServices& services, QWidget* parent = nullptr);
    void Apply() override;
    void OnEMailSetup();
    void OnSendTest();

private:
    void ShowMail();
    AlertActionContext& m_actions;
    CAlertServices& m_services;
    QCheckBox* m_send = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_subject = nullptr;
};

class CActionTOrder : public CPropertyPage {
    Q_OBJECT
public:
    CActionTOrder(AlertActionContext& actions, CAlertServices& services, QWidget* parent = nullptr);
    void Apply() override;
    void OnOrderSetup();

private:
    AlertActionContext& m_actions;
    CAlertServices& m_services;
    QCheckBox* m_trade = nullptr;
    QPushButton* m_setup = nullptr;
};

// "Order Dialog": edits its own copy of an order.
class COrderDlg : public QDialog {
    Q_OBJECT
public:
    COrderDlg(const OrderRecord& order, CAlertServices& services, QWidget* parent = nullptr);
    const OrderRecord& Order() const { return m_order; }
    void OnCloseCmd(int id);
    void reject() override { OnCloseCmd(2); }

private:
    // Price, stop price and amount read; false after refusing one.
    bool CheckNumbers();
    OrderRecord m_order;
    CAlertServices& m_services;
    QLineEdit* m_portfolio = nullptr;
    QLineEdit* m_symbol = nullptr;
    QComboBox* m_action = nullptr;
    QComboBox* m_type = nullptr;
    QRadioButton* m_day = nullptr;
    QRadioButton* m_gtc = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_stop = nullptr;
    QLineEdit* m_amount = nullptr;
};

} // namespace kh::alerts
