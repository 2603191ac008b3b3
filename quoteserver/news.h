#pragma once
// News items the server offers: headlines (message 37) after each login and bodies
// (message 49) on request 39, read from a news file.

#include "quoteserver/wire.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kh::qs {

struct NewsItem {
    uint32_t id = 0;
    FILETIME time = 0;
    std::string headline;  // ANSI bytes, at most 255
    std::string body;      // ANSI bytes, no NUL
};

class News {
public:
    // Reads the news file; returns an error text, empty on success. See HelpText() for the
    // format.
    std::string Load(const std::string& file);
    bool Empty() const { return m_items.empty(); }
    // The items with an id above `lastId`, in ascending id order (items of one id in file
    // order): the headlines a client that has seen `lastId` is sent.
    std::vector<const NewsItem*> After(uint32_t lastId) const;
    // The first item of the id, in file order.
    const NewsItem* Find(uint32_t id) const;

private:
    std::vector<NewsItem> m_items;
};

// UTF-8 text in Windows-1252; false when the text is not UTF-8 or has a character that
// code page lacks.
bool Utf8ToAnsi(std::string_view utf8, std::string& out);

Bytes HeadlineMessage(const NewsItem& item);  // 37
Bytes NewsBodyMessage(const NewsItem& item);  // 49

} // namespace kh::qs
