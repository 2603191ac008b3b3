#pragma once
// "IT Invest Settings...": the folder the trading terminal takes order files from. Edits its
// own copy; the caller keeps the folder only on OK. Each control's objectName is its id.

#include <functional>

#include <QDialog>

class QLineEdit;

namespace kh {

class CSetupITDlg : public QDialog {
    Q_OBJECT
public:
    // The folder picker: returns the chosen folder, empty when none was chosen.
    using BrowseFn = std::function<QString(QWidget* owner, const QString& current)>;

    explicit CSetupITDlg(const QString& folder, QWidget* parent = nullptr);

    const QString& Folder() const { return m_folder; }
    // "Select…": a chosen folder replaces the edit's text; a cancelled browser changes nothing.
    void OnBrowse();
    void OnCloseCmd(int id);
    void reject() override { OnCloseCmd(2); }

    // Tests answer in place of the folder browser.
    BrowseFn Browse;

private:
    QString m_folder;
    QLineEdit* m_edit = nullptr;
};

// Runs the dialog on `folder`; on OK the folder takes the dialog's. Returns the result (1 or 2).
int EditTradeFolder(QString& folder, QWidget* parent);

} // namespace kh
