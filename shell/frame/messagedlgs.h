#pragma once
// The Message Center (the system messages of the data service) and the about box.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace kh {

struct sSystemMessage {
    uint32_t number = 0;
    QString text;
};

// The system messages of this login: the newest of them, as many as kMostMessages and
// kMostTextBytes of text allow; an older one goes first. A server sends a handful, and nobody
// reads thousands, but a server could send them without end.
struct sSystemMessages {
    static constexpr size_t kMostMessages = 1000;
    static constexpr size_t kMostTextBytes = size_t(4) << 20;

    std::deque<sSystemMessage> list;  // oldest first
    uint32_t lastMessage = 0;         // the highest number read ("LastMessage")
    int unread = 0;
    uint64_t dropped = 0;  // older ones let go since the list was emptied
    size_t textBytes = 0;  // of the texts in the list

    // Keeps a message; `isUnread`: its number is above the last one read.
    void Add(uint32_t number, const QString& text, bool isUnread);
    void Clear();
};

class CMessageDlg : public QDialog {
    Q_OBJECT
public:
    // `openLink` opens a link the user clicked (after the checks of the caller).
    CMessageDlg(sSystemMessages& messages, std::function<void(const QString&)> openLink, QWidget* parent = nullptr);
    void ShowMessage(int index);
    int Current() const { return m_current; }

private:
    sSystemMessages& m_messages;
    std::function<void(const QString&)> m_openLink;
    QTextBrowser* m_text;
    QPushButton* m_prev;
    QPushButton* m_next;
    QLabel* m_counter;
    int m_current = 0;
};

// Opens the Message Center; with no messages only the box "You have no messages".
void OpenMessageCenter(sSystemMessages& messages, std::function<void(const QString&)> openLink, QWidget* owner);

// Only web and mail links leave the program, each after the user saw where it goes.
bool IsOpenableLink(const QString& url);

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    CAboutDlg(int processors, QWidget* parent = nullptr);
};

} // namespace kh
