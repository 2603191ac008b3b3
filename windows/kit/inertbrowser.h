#pragma once
// A text browser for HTML from outside (news bodies, the tour's pages): no script runs (a text
// browser has none), no link is followed, and no resource is loaded, local or remote. Refusing
// in QTextBrowser::loadResource is not enough: the document then reads local files itself, so
// the browser's document refuses every resource.

#include <QTextBrowser>

namespace kh {

class CInertBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit CInertBrowser(QWidget* parent = nullptr);
};

} // namespace kh
