#pragma once
// The program's help: its own HTML pages beside the program ("help/<language>/index.html"),
// shown in a window of the program. Nothing is handed to another program, and a link that
// leaves the help's folder is not followed.

#include <QString>
#include <QWidget>

class QLabel;
class QTextBrowser;
class QUrl;

namespace kh {

// The page the help opens with for the interface language: the language's own pages when they
// are installed, else the English ones with a note that says so. `file` is empty when no help
// is installed at all. `languageInUse`: the language's module is loaded (else the interface,
// and so the help, is English).
struct sHelpPage {
    QString file;
    QString note;
};
sHelpPage FindHelp(const QString& helpFolder, const QString& language, bool languageInUse);

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent);

    // Shows the page (scrolled to `anchor` when it has one) with the note above it (none when
    // empty), and brings the window to the front.
    void Open(const QString& file, const QString& anchor, const QString& note);

    QTextBrowser* Browser() const { return m_browser; }
    QLabel* Note() const { return m_note; }

private:
    void Follow(const QUrl& link);

    QTextBrowser* m_browser;
    QLabel* m_note;
    QString m_folder;
};

} // namespace kh
