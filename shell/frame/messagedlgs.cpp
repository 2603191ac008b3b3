/*
 * Keeps a bounded list of system messages, shows them one at a time in a dialog, and builds the
 * about box. The dialog works on the caller's own list by reference, so showing a message there
 * also updates the caller's unread count and last number read. A clicked link goes through
 * IsOpenableLink and then a question to the user before it reaches the callback that opens it. The
 * about box takes no part in this flow.
 */
#include "shell/frame/messagedlgs.h"

#include "platform/msgbox.h"
#include "resources/resource.h"
#include "ui/dialogkit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace kh {

namespace {

constexpr uint32_t kMsgDlg = res::IDD_MESSAGES;

} // namespace

// Accepts http and https addresses with a host, and mailto links with an address; every other
// scheme, such as file, is refused. The text is trimmed first and parsed strictly, so a malformed
// address fails instead of being repaired.
bool IsOpenableLink(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mail link has no host: the address is its path, so "mailto:" alone is refused.
    if (scheme == QStringLiteral("mailto"))
        return !url.path().isEmpty();
    return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

void sSystemMessages::Add(uint32_t number, const QString& text, bool isUnread)
{
    list.push_back({number, text});
    // Counted in bytes of UTF-16, two for each unit: "hello" adds 10. The loop below must subtract
    // by the same measure, or the total drifts away from the list.
    textBytes += size_t(text.size()) * sizeof(QChar);
    if (isUnread)
        ++unread;
    // One long text can push out several short ones, hence a loop. The newest message stays even
    // when it alone is over the byte limit. With 1000 short messages kept, one more makes 1001,
    // and a single pass brings the list back to 1000.
    while (list.size() > 1 && (list.size() > kMostMessages || textBytes > kMostTextBytes)) {
        textBytes -= size_t(list.front().text.size()) * sizeof(QChar);
        list.pop_front();
        ++dropped;
    }
    // Never more unread than kept.
    unread = std::min(unread, int(list.size()));
}

void sSystemMessages::Clear()
{
    // lastMessage is left alone, so the highest number read outlives the emptied list.
    list.clear();
    unread = 0;
    dropped = 0;
    textBytes = 0;
}

// Holds the list by reference: it has to outlive the dialog.
CMessageDlg::CMessageDlg(sSystemMessages& messages, std::function<void(const QString&)> openLink, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_openLink(std::move(openLink))
{
    Caption(this, kMsgDlg);
    auto* layout = new QVBoxLayout(this);
    m_text = new QTextBrowser(this);
    Name(m_text, 1481);
    // Links are the user's to follow, never the browser's.
    m_text->setOpenLinks(false);
    m_text->setOpenExternalLinks(false);
    connect(m_text, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QString target = url.toString();
        if (!IsOpenableLink(target))
            return;
        // The question comes first even when no callback was given; a yes then does nothing.
        if (MessageBox(this, QStringLiteral("Open this link?\n") + target, QStringLiteral("Message Center"),
                       MB_YESNO | MB_ICONQUESTION) == IDYES &&
            m_openLink)
            m_openLink(target);
    });
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout;
    m_prev = Button(this, kMsgDlg, 1050);
    m_next = Button(this, kMsgDlg, 1059);
    m_counter = new QLabel(this);
    Name(m_counter, 1084);
    QPushButton* close = Button(this, kMsgDlg, 1);
    row->addWidget(m_prev);
    row->addWidget(m_next);
    row->addWidget(m_counter, 1);
    row->addWidget(close);
    layout->addLayout(row);
    connect(m_prev, &QPushButton::clicked, this, [this] { ShowMessage(m_current - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { ShowMessage(m_current + 1); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 360);
    // Starts at the newest message. For an empty list this asks for index 0, which ShowMessage
    // refuses.
    ShowMessage(std::max(0, int(messages.list.size()) - 1));
}

void CMessageDlg::ShowMessage(int index)
{
    const int count = int(m_messages.list.size());
    // An index out of range leaves the shown message and the counters as they are.
    if (index < 0 || index >= count)
        return;
    m_current = index;
    const sSystemMessage& m = m_messages.list[size_t(index)];
    // Plain text with its web addresses made links.
    QString html = m.text.toHtmlEscaped();
    static const QRegularExpression urls(QStringLiteral(R"((https?://[^\s<>"]+|mailto:[^\s<>"]+))"));
    html.replace(urls, QStringLiteral("<a href=\"\\1\">\\1</a>"));
    html.replace(u'\n', QStringLiteral("<br>"));
    m_text->setHtml(html);
    // Paging back must not lower the number: after message 12, showing message 9 keeps 12.
    m_messages.lastMessage = std::max(m_messages.lastMessage, m.number);
    // Showing any one message marks the whole list as read.
    m_messages.unread = 0;
    m_prev->setEnabled(index > 0);
    m_next->setEnabled(index < count - 1);
    m_counter->setText(QStringLiteral("Message %1 of %2").arg(index + 1).arg(count));
}

void OpenMessageCenter(sSystemMessages& messages, std::function<void(const QString&)> openLink, QWidget* owner)
{
    if (messages.list.empty()) {
        MessageBox(owner, QStringLiteral("You have no messages"), QStringLiteral("Message Center"),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    CMessageDlg dlg(messages, std::move(openLink), owner);
    // exec() returns only once the dialog is closed, so the list and the callback are needed no
    // longer than this call.
    dlg.exec();
}

CAboutDlg::CAboutDlg(int processors, QWidget* parent) : QDialog(parent)
{
    constexpr uint32_t dlg = res::IDD_ABOUT;
    Caption(this, dlg);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    top->addWidget(icon);
    // The date is that of this source file's compilation, so it moves on only when this file is
    // compiled again.
    auto* product = new QLabel(QStringLiteral("Kavel Halvora\nVersion 4, build %1\nBuilt %2")
                                   .arg(KH_BUILD_NUMBER)
                                   .arg(QStringLiteral(__DATE__)),
                               this);
    top->addWidget(product, 1);
    layout->addLayout(top);
    struct Link {
        int id;
        const char* url;
        const char* tip;
    };
    const Link links[] = {
        {1393, "https://www.kavel.example/", "Go to Kavel website"},
        {1394, "https://forum.kavel.example/", "Go to Kavel's Support forum"},
        {1424, "https://forum.kavel.example/ru/", "Go to Kavel's Russian Support forum"},
    };
    for (const Link& l : links) {
        auto* label = new QLabel(this);
        Name(label, l.id);
        // Both values go in with one arg() call, so a "%1" within an address or caption would not
        // be taken for a placeholder.
        label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(QString::fromLatin1(l.url), DialogText(dlg, uint32_t(l.id)).toHtmlEscaped()));
        label->setToolTip(QString::fromLatin1(l.tip));
        // These addresses are fixed in the table above, so Qt opens them directly, without the
        // question that links in messages get.
        label->setOpenExternalLinks(true);
        layout->addWidget(label);
    }
    auto* cpus = new QLabel(DialogText(dlg, 1430).replace(QStringLiteral("%d"), QString::number(processors)), this);
    Name(cpus, 1430);
    layout->addWidget(cpus);
    auto* row = new QHBoxLayout;
    QPushButton* ok = Button(this, dlg, 1);
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace kh
