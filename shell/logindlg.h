#pragma once
// The dialogs around the data-service login: login (213), demo-account request form (262),
// demo account created (263) and update information (264). Each control's objectName is its id.

#include <QDialog>

#include "core/login/login.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kh {

// Works on the caller's copies of the login block, password and flags; OK writes back what it
// read, every button ends the dialog with its id (1, 2 or 1003).
class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    CLoginDlg(login::ILoginDialogs::LoginData& data, QWidget* parent = nullptr);

    void OnCloseCmd(int id);
    void reject() override { OnCloseCmd(2); }

private:
    void OnInitDialog();
    void OnPasswordChange();

    login::ILoginDialogs::LoginData& m_data;
    QLineEdit* m_login = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_save = nullptr;
    QLabel* m_keyringNote = nullptr;
};

// Fills the 904-byte request form; the form is zeroed when the dialog opens. "Submit" ends
// with 1 after reading the fields, "Cancel" with 2.
class CRegistrationDlg : public QDialog {
    Q_OBJECT
public:
    CRegistrationDlg(sRegistrationForm& form, QWidget* parent = nullptr);

    void OnCloseCmd(int id);
    void reject() override { OnCloseCmd(2); }

private:
    sRegistrationForm& m_form;
};

class CDemoAccountInfoDlg : public QDialog {
    Q_OBJECT
public:
    CDemoAccountInfoDlg(const sDemoAccount& account, QWidget* parent = nullptr);
    void reject() override { done(1); }
};

class CUpdateInfoDlg : public QDialog {
    Q_OBJECT
public:
    CUpdateInfoDlg(const QString& text, QWidget* parent = nullptr);
    void reject() override { done(2); }
};

// These dialogs for the login flow, modal over the active window.
login::ILoginDialogs& GuiLoginDialogs();

// Message 6 (once per run, the feed decides): the update information.
void ShowUpdateInfoDialog(const QString& text);

} // namespace kh
