/*
 * Finds the index page of the installed help for an interface language and shows help pages in a
 * window of their own. FindHelp only looks at the disk and gives a path with an optional note.
 * Open loads a page and keeps its folder, and Follow later measures each clicked link against that
 * folder, so a page has to be opened before links lead anywhere.
 */
#include "shell/frame/helpwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kh {

namespace {

// The help's folder of each interface language.
QString LanguageFolder(const QString& language)
{
    if (language == QLatin1String("Russian"))
        return QStringLiteral("ru");
    if (language == QLatin1String("Spanish"))
        return QStringLiteral("es");
    if (language == QLatin1String("Deutsch"))
        return QStringLiteral("de");
    // Any other name, the empty one included, means English; FindHelp relies on this when it
    // passes an empty language.
    return QStringLiteral("en");
}

QString IndexOf(const QString& helpFolder, const QString& language)
{
    const QString file = QDir(helpFolder).filePath(LanguageFolder(language) + QStringLiteral("/index.html"));
    return QFileInfo(file).isFile() ? file : QString();
}

} // namespace

sHelpPage FindHelp(const QString& helpFolder, const QString& language, bool languageInUse)
{
    const QString english = IndexOf(helpFolder, QString());
    if (!languageInUse || LanguageFolder(language) == QLatin1String("en"))
        return {english, {}};
    if (const QString own = IndexOf(helpFolder, language); !own.isEmpty())
        return {own, {}};
    // Tested before the note is made, so the note never promises English pages that are not
    // installed.
    if (english.isEmpty())
        return {};
    return {english, QStringLiteral("There is no help in %1; the English help is shown.").arg(language)};
}

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Kavel Halvora Help"));
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("HelpNote"));
    m_note->setWordWrap(true);
    m_note->hide();
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links are followed here, inside the help's folder only.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &CHelpWindow::Follow);
    layout->addWidget(m_note);
    layout->addWidget(m_browser);
}

void CHelpWindow::Open(const QString& file, const QString& anchor, const QString& note)
{
    m_folder = QFileInfo(file).absolutePath();
    QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    m_browser->setSource(url);
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    // A minimised window would stay minimised with show() alone.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void CHelpWindow::Follow(const QUrl& link)
{
    // Links are relative to the page on display: "orders.html#top" becomes a file beside it, and
    // "#top" alone the same file with a new fragment. The checks below use the path without the
    // fragment; setSource gets the whole URL, so the browser still scrolls to the anchor.
    const QUrl target = m_browser->source().resolved(link);
    if (!target.isLocalFile())
        return;
    const QString path = QFileInfo(target.toLocalFile()).absoluteFilePath();
    // Another page of the help (or an anchor of this one); nothing outside its folder.
    if (QFileInfo(path).absolutePath() != m_folder || !QFileInfo(path).isFile())
        return;
    m_browser->setSource(target);
}

} // namespace kh
