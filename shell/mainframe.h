#pragma once
// The application's main window: an MDI frame with the status bar.

#include <memory>

#include <QMainWindow>

#include "core/mainframe.h"

class QLabel;
class QMdiArea;

namespace kh {

class CMainFrame : public QMainWindow, public IMainFrame {
    Q_OBJECT
public:
    // `profile` is the whole command line: it names the data folder in place of "KavelHalvora".
    explicit CMainFrame(const QString& profile);
    ~CMainFrame() override;

    // The start-up sequence; false when the window cannot be created.
    bool OnCreate();

    // IMainFrame
    QString DataFolder() const override { return m_dataFolder; }
    void* MessageBoxOwner() override { return this; }
    void ShowToast(const QString& title, const QString& text, const QString& imagePath) override;

    void UpdateTitle();
    QString Language() const { return m_language; }
    QString ProgramFolder() const { return m_programFolder; }
    QMdiArea* MdiClient() const { return m_mdi; }
    QLabel* StatusPane(uint32_t id) const;

    bool ShowToasts = true;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateStatusBar();
    void OnClose();
    void OnDestroy();

    QString m_registryPath;
    QString m_profile;
    QString m_language;
    QString m_dataFolder;
    QString m_programFolder;
    QString m_activeWorkspaceName;
    QMdiArea* m_mdi = nullptr;
    std::vector<std::pair<uint32_t, QLabel*>> m_panes;
    bool m_destroyed = false;
};

} // namespace kh
