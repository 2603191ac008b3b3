#pragma once
// The news pages: "News/NEWS%d.html" in the data folder, UTF-16LE text after a byte-order mark,
// no line breaks between its parts. The news-body window shows the page of a headline; it is
// written once with the headline alone when the user opens it and again when the body came. The
// window takes the same bytes from the program while it holds the item, so a page the disk
// refused is read all the same.
//
// The page is a local file, so whatever the server sends is made harmless before it is written:
// headlines are escaped, bodies keep their markup but lose scripts, active content and every
// link that is not http, https or mailto (a relative or file: link would reach local files).

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "core/news/newslist.h"
#include "platform/filetime.h"

namespace kh::news {

// The page of an id, in the data folder (which ends with '/').
QString PagePath(const QString& dataFolder, uint32_t id);

// The page before the body: a headline block for each item of the id, in list order.
QByteArray HeadlinePage(const std::vector<const sNewsItem*>& items, const LocalTimeZone& zone);
// The page with the body of `item`.
QByteArray BodyPage(const sNewsItem& item, const LocalTimeZone& zone);
// Replaces the page whole, making the "News" folder first; false when it cannot be written.
bool WritePage(const QString& dataFolder, uint32_t id, const QByteArray& page);

// Text shown as text in a page: &, <, >, " and ' as entities.
QString EscapeHtml(const QString& text);
// Server HTML with only the markup a news text needs: known text and table elements, and of
// their attributes the plain ones and http/https/mailto links. Scripts, styles, frames, embedded
// objects, comments and every other element are dropped (the content of the active ones too);
// a '<' that starts no tag is escaped, and so is the rest of the text after a tag that never
// ends. Takes time in step with the text's length, whatever it holds.
QString SanitizeHtml(const QString& html);

} // namespace kh::news
