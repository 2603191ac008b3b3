#include "shell/mainframe.h"

#include "platform/datafolder.h"
#include "platform/registry.h"
#include "resources/resource.h"
#include "resources/resources.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QRegularExpression>
#include <QStatusBar>

namespace kh {

namespace {
const QString kRegistryRoot = QStringLiteral("Software\\Kavel Group\\Corvane4");
}

CMainFrame::CMainFrame(const QString& profile)
    : m_registryPath(kRegistryRoot), m_profile(profile), m_language(QStringLiteral("English"))
{
    // The interface language decides which resources every later window loads.
    if (auto ui = reg::Key::Open(m_registryPath + QStringLiteral("\\User Interface"))) {
        if (auto lang = ui->QueryString(QStringLiteral("Language"), 256 * 2))
            m_language = *lang;
    }
    res::UseLanguage(m_language, QCoreApplication::applicationDirPath());
}

CMainFrame::~CMainFrame()
{
    OnDestroy();
    if (MainFrame() == this)
        SetMainFrame(nullptr);
}

bool CMainFrame::OnCreate()
{
    m_programFolder = QCoreApplication::applicationDirPath() + u'/';
    m_dataFolder = CreateDataFolder(m_profile);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QString::number(res::ID_MDI_CLIENT));
    m_mdi->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdi);
    CreateStatusBar();
    UpdateTitle();
    return true;
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(res::ID_STATUS_BAR));
    bar->showMessage(res::String(res::IDS_READY));
    // Panes left to right after the default one; each is as wide as its template string.
    const uint32_t panes[] = {res::IDS_PANE_RENDERER,        res::IDS_PANE_MESSAGES,   res::IDS_PANE_TRAFFIC,
                              res::IDS_PANE_CONNECTION_ICON, res::IDS_PANE_CONNECTION, res::IDS_PANE_UTC_CLOCK,
                              res::IDS_PANE_LOCAL_CLOCK};
    QFontMetrics fm(bar->font());
    for (uint32_t id : panes) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::number(id));
        QString templ = res::String(id);
        int width = id == res::IDS_PANE_CONNECTION_ICON ? 23 : fm.horizontalAdvance(templ) + 8;
        label->setFixedWidth(width);
        if (id == res::IDS_PANE_MESSAGES)
            label->setToolTip(QStringLiteral("Click here to read system messages"));
        bar->addPermanentWidget(label);
        m_panes.emplace_back(id, label);
    }
}

QLabel* CMainFrame::StatusPane(uint32_t id) const
{
    for (const auto& [pid, label] : m_panes)
        if (pid == id)
            return label;
    return nullptr;
}

void CMainFrame::UpdateTitle()
{
    QString title = res::String(res::IDS_MAINFRAME_TITLE) + m_activeWorkspaceName;
    // Until a workspace is active the caption is the program's name alone.
    if (m_activeWorkspaceName.isEmpty())
        title = title.trimmed().remove(QRegularExpression(QStringLiteral("\\s*-$")));
    setWindowTitle(title);
}

void CMainFrame::ShowToast(const QString& title, const QString& text, const QString& imagePath)
{
    (void)title;
    (void)text;
    (void)imagePath;
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    OnClose();
    e->accept();
}

void CMainFrame::OnClose() {}

void CMainFrame::OnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
}

} // namespace kh
