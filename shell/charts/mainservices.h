#pragma once
// Small services of the main frame with decisions of their own: the two helpers that shorten
// futures symbols and descriptions, and the boxes of a failed page load or save.

#include <QString>

namespace kh {

// The description without its contract month: "Brent Crude Oil Jun 2015" -> "Brent Crude Oil",
// "Gold 12-15" -> "Gold". A month counts only as a word of its own, after the first character.
QString StripMonthSuffix(const QString& description);

// The base code of a futures symbol ("F.RTSH15" -> "RTS", "Z.ABC.X" -> "ABC", "RIH5" -> "RI");
// empty when the code is not one.
QString StripFuturesCode(const QString& code);

// "Error on loading the Page, Code = %X" with the thread's last error (errno, read first),
// captioned "General Error", owned by `owner`.
void ReportPageLoadError(void* owner);
// "Error on saving the Page" naming the page, its file and why, captioned "General Error".
void ReportPageSaveError(void* owner, const QString& page, const QString& path, const QString& why);

} // namespace kh
