/*
 * Gives the browser a document that answers every resource request with an empty value.
 */
#include "windows/kit/inertbrowser.h"

#include <QTextDocument>

namespace kh {

namespace {

class CInertDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

CInertBrowser::CInertBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setDocument(new CInertDocument(this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Acts on the current document, so it comes after setDocument.
    setUndoRedoEnabled(false);
}

} // namespace kh
