/*
 * Builds a small modal dialog with one folder edit, a browse button, OK and Cancel, and runs it
 * for a caller's string. The edit's text is what counts at the end: browsing writes into it, and
 * closing copies it to the member that the caller reads back after the result.
 */
#include "shell/services/setupitdlg.h"

#include "resources/resource.h"
#include "ui/dialogkit.h"
#include "shell/settings/settings.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kh {

CSetupITDlg::CSetupITDlg(const QString& folder, QWidget* parent) : QDialog(parent), m_folder(folder)
{
    using res::IDD_SETUP_IT;
    Caption(this, IDD_SETUP_IT);
    // A replaceable default, so OnBrowse can run without a native folder browser.
    Browse = [](QWidget* owner, const QString& current) {
        return QFileDialog::getExistingDirectory(owner, QString(), current);
    };
    m_edit = new QLineEdit(this);
    Name(m_edit, 1575);
    // The settings store reads back what this edit can hold.
    m_edit->setMaxLength(CSettingsStore::kTradeFolderChars);
    m_edit->setText(m_folder);
    auto* select = Button(this, IDD_SETUP_IT, 1023);
    auto* ok = Button(this, IDD_SETUP_IT, 1);
    ok->setDefault(true);
    auto* cancel = Button(this, IDD_SETUP_IT, 2);
    connect(select, &QPushButton::clicked, this, &CSetupITDlg::OnBrowse);
    connect(ok, &QPushButton::clicked, this, [this] { OnCloseCmd(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCloseCmd(2); });

    auto* row = new QHBoxLayout;
    row->addWidget(m_edit, 1);
    row->addWidget(select);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label(this, IDD_SETUP_IT, res::IDC_LABEL + 0));
    top->addLayout(row);
    top->addLayout(buttons);
}

void CSetupITDlg::OnBrowse()
{
    QWidget* owner = ActiveWindow();
    const QString chosen = Browse ? Browse(owner ? owner : this, m_edit->text()) : QString();
    if (chosen.isEmpty())
        return;
    // Cut to the edit's own maximum, so the member and the visible text agree.
    m_folder = chosen.left(CSettingsStore::kTradeFolderChars);
    m_edit->setText(m_folder);
}

// Every way out comes here, Esc included through reject(). The text is copied on Cancel too;
// EditTradeFolder discards it by testing the result.
void CSetupITDlg::OnCloseCmd(int id)
{
    m_folder = m_edit->text();
    done(id);
}

int EditTradeFolder(QString& folder, QWidget* parent)
{
    CSetupITDlg dlg(folder, parent);
    const int result = dlg.exec();
    if (result == 1)
        folder = dlg.Folder();
    return result;
}

} // namespace kh
