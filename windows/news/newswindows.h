#pragma once
// The news windows of a page, both MDI children: the news list (CNewsFrame with CNewsView), the
// time and headline of every item of this run, newest on top, optionally without headlines that
// begin with "**"; and the news-body window (CNewsBodyFrame with CNewsBodyView), the page of one
// item. Bodies come from the server and are untrusted: the body view is a text browser that
// runs no script and loads nothing, neither local files nor remote resources, and follows no
// link. UI thread.
//
// The list's page record (section 2): the placement (44 bytes), the widths of columns 0 and 1
// (u32 each), then from page version 62 the caption flag and the filter flags (u32 each).

#include <cstdint>
#include <functional>

#include <QMdiSubWindow>

#include "chart/view/chartframe.h"
#include "core/news/newslist.h"
#include "windows/kit/inertbrowser.h"
#include "windows/kit/pagewindows.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace kh {

inline constexpr int kNewsSection = 2;

class CNewsView : public QWidget {
    Q_OBJECT
public:
    static constexpr uint32_t kHideCaption = 32982;
    static constexpr uint32_t kSimpleFilter = 33025;

    CNewsView(IWindowHost& host, QWidget* parent);

    // Refills the list from the run's news.
    void FillNewsList();
    // An arriving headline at the top; the rows of items the run's list no longer keeps go.
    void AddNewsItem(const sNewsItem& item, uint64_t serial);
    // Commands 32982 and 33025.
    void OnCommand(uint32_t command);
    // Opens the item of the selected row; nothing without a selection.
    void OpenSelected();

    QTreeWidget* List() const { return m_list; }
    bool CaptionShown() const { return m_captionShown; }
    uint32_t Filter() const { return m_filter; }
    void SetState(bool captionShown, uint32_t filter);
    QString Title() const;

Q_SIGNALS:
    void TitleChanged();
    void CaptionChanged(bool shown);

private:
    bool Hidden(const QString& headline) const;
    void InsertRow(const sNewsItem& item, uint64_t serial);

    IWindowHost& m_host;
    QTreeWidget* m_list = nullptr;
    bool m_captionShown = true;
    uint32_t m_filter = 0;
};

class CNewsFrame : public QMdiSubWindow, public IPageWindow {
    Q_OBJECT
public:
    CNewsFrame(IWindowHost& host, QWidget* parent = nullptr);

    CNewsView& View() { return *m_view; }

    // The page record; false on a short read (nothing is applied then).
    bool ReadState(QIODevice& file, uint32_t version);
    bool WriteState(QIODevice& file) const override;
    int PageSection() const override { return kNewsSection; }

private:
    CNewsView* m_view;
    // The placement as read, written back while the window has not moved since.
    sWindowPlacement m_readPlacement;
    QRect m_appliedGeometry;
};

// The body: server HTML shown as text, with no script, no loading and no navigation.
class CNewsBodyView : public CInertBrowser {
    Q_OBJECT
public:
    explicit CNewsBodyView(QWidget* parent = nullptr);
    // Shows the page file at `path` (a news page: UTF-16LE after a byte-order mark).
    void Navigate(const QString& path);
    // The page as the program holds it, shown in place of the file's: a full or read-only data
    // folder keeps the file from being written, not the news from being read.
    void SetPageSource(std::function<QByteArray()> source) { m_source = std::move(source); }
    void Refresh();
    QString Path() const { return m_path; }

Q_SIGNALS:
    void ToggleCaption();

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QString m_path;
    std::function<QByteArray()> m_source;
};

class CNewsBodyFrame : public QMdiSubWindow, public IPageWindow {
    Q_OBJECT
public:
    explicit CNewsBodyFrame(QWidget* parent = nullptr);

    void Navigate(const QString& path) { m_view->Navigate(path); }
    CNewsBodyView& View() { return *m_view; }
    int32_t NewsId() const { return m_newsId; }
    void SetNewsId(int32_t id) { m_newsId = id; }

    // No record of its own: it closes with its page and is not saved.
    int PageSection() const override { return -1; }
    bool WriteState(QIODevice&) const override { return true; }

private:
    CNewsBodyView* m_view;
    int32_t m_newsId = -1;
    bool m_captionShown = true;
};

// The user opens a headline: its page is written, the body asked for, and a body window shows it.
CNewsBodyFrame* OpenNewsItem(IWindowHost& host, uint32_t id);

// Where the run's news reach the windows of the page: new headlines go to every list, a body
// that came refreshes the body windows of its id. The frame sets it as the news list's listener.
class CNewsWindows final : public INewsListener {
public:
    explicit CNewsWindows(IWindowHost& host) : m_host(host) {}
    void OnNewsHeadline(const sNewsItem& item, uint64_t serial) override;
    void OnNewsBody(uint32_t id) override;

private:
    IWindowHost& m_host;
};

// Opens a news list window on the page (the "News" command); null, and the user told, when the
// page holds as many as it opens (RoomForPageWindow).
CNewsFrame* OpenNewsList(IWindowHost& host);

} // namespace kh
