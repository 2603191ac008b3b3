#pragma once
// The "Update Progress" dialog (265): the changed files of the release, "Start Download", and
// the progress of the current file and of all files. Modeless, over the main window; the
// updater (core) decides what it shows.

#include <functional>

#include <QDialog>
#include <QPointer>

#include "core/update/updater.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace kh {

class CUpdateProgressDlg : public QDialog {
    Q_OBJECT
public:
    CUpdateProgressDlg(CUpdater& updater, QWidget* parent);

    void ShowFile(int row, const QString& name, uint32_t size, uint64_t total);
    void ShowProgress(const sUpdateProgress& progress);
    void ResetFileProgress();

protected:
    // "Cancel", Escape and the close box: the updater stops and closes the dialog.
    void reject() override;

private:
    void StartDownload();

    CUpdater& m_updater;
    QTreeWidget* m_list = nullptr;      // 1153
    QLabel* m_total = nullptr;          // 1359
    QPushButton* m_start = nullptr;     // 1360
    QPushButton* m_cancel = nullptr;    // 2
    QLabel* m_fileText = nullptr;       // 1361
    QProgressBar* m_fileBar = nullptr;  // 1362
    QLabel* m_allText = nullptr;        // 1363
    QProgressBar* m_allBar = nullptr;   // 1364
};

// The updater's view: makes the dialog on demand and closes the program for the updater.
class CUpdateUi final : public IUpdateView {
public:
    CUpdateUi(QWidget* parent, CUpdater& updater, std::function<void()> closeProgram);
    ~CUpdateUi();
    CUpdateProgressDlg* Dialog() const { return m_dlg; }

    void OpenUpdateDialog() override;
    void ShowUpdateFile(int row, const QString& name, uint32_t size, uint64_t total) override;
    void ShowUpdateProgress(const sUpdateProgress& progress) override;
    void ResetFileProgress() override;
    void CloseUpdateDialog() override;
    void CloseForUpdate() override { m_closeProgram(); }

private:
    QWidget* m_parent;
    CUpdater& m_updater;
    std::function<void()> m_closeProgram;
    QPointer<CUpdateProgressDlg> m_dlg;
};

} // namespace kh
