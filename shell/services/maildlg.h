#pragma once
// The e-mail settings dialog (438) and the test-recipient dialog (471). Each control's
// objectName is its id.

#include <functional>

#include <QDialog>

#include "shell/services/records.h"

class QCheckBox;
class QLineEdit;

namespace kh {

// Edits its own copy of an e-mail settings record; the caller takes the copy back on OK.
class CMailDlg : public QDialog {
    Q_OBJECT
public:
    // The main frame's mail sender. It is called on a thread of its own.
    using SendFn = std::function<bool(const QString& body, QString& errorText, const sMailSettings& settings)>;

    // `appKey` is the application's registry key, where "Save as Default" writes "Mail".
    CMailDlg(const sMailSettings& settings, QString appKey, SendFn send, QWidget* parent = nullptr);

    const sMailSettings& Settings() const { return m_settings; }

    void OnCloseCmd(int id);
    void OnSave();
    void OnSendTest();
    // The fields into the settings; false after refusing a port that does not read.
    bool ReadFields();
    // Cancel. Ignored while a test message is on its way.
    void reject() override;

private:
    void OnInitDialog();

    sMailSettings m_settings;
    QString m_appKey;
    SendFn m_send;
    bool m_sending = false;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_ssl = nullptr;
    QLineEdit* m_login = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_subject = nullptr;
};

// Asks for the recipient of a test message; OK writes the edit back into `to`.
class CSendTestEMailDlg : public QDialog {
    Q_OBJECT
public:
    CSendTestEMailDlg(QString& to, QWidget* parent = nullptr);
    void OnCloseCmd(int id);
    void reject() override { OnCloseCmd(2); }

private:
    QString& m_to;
    QLineEdit* m_edit = nullptr;
};

// Runs the e-mail settings dialog on a copy of `settings` and copies it back on OK. Returns
// the dialog's result (1 OK, 2 Cancel).
int EditMailSettings(sMailSettings& settings, const QString& appKey, CMailDlg::SendFn send,
                     QWidget* parent = nullptr);

} // namespace kh
