/*
 * Keeps a bounded queue of fixed-size headline records and reads their fields straight out of the
 * raw bytes. AddHeadline appends a record and tells the listener; SetBody later finds an item by
 * id and fills in its text. A serial becomes a deque position by taking off m_dropped, the count
 * of items removed from the front, so that count must change with each removal.
 */
#include "core/news/newslist.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

namespace kh {

namespace {

constexpr size_t kIdAt = 0, kFlagAt = 4, kTimeAt = 8, kHeadlineAt = 36, kHeadlineSize = 256;

// Copies the bytes instead of casting the pointer, so a record needs no alignment; the value is
// read in the machine's own byte order.
uint32_t U32At(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

uint32_t sNewsItem::Id() const { return U32At(record.data() + kIdAt); }
bool sNewsItem::BodyLoaded() const { return U32At(record.data() + kFlagAt) != 0; }

FILETIME sNewsItem::Time() const
{
    FILETIME t;
    std::memcpy(&t, record.data() + kTimeAt, sizeof t);
    return t;
}

QString sNewsItem::Headline() const
{
    return cp::FieldToQString(cp::Ansi, reinterpret_cast<const char*>(record.data() + kHeadlineAt), kHeadlineSize);
}

void CNewsList::AddHeadline(const uint8_t* record296)
{
    // With 5000 items kept and none dropped yet, one leaves, m_dropped becomes 1, and the new item
    // gets the serial 1 + 5000 - 1 = 5000.
    if (m_items.size() >= kMostItems) {
        m_items.pop_front();
        ++m_dropped;
    }
    sNewsItem& item = m_items.emplace_back();
    std::memcpy(item.record.data(), record296, item.record.size());
    if (m_listener)
        m_listener->OnNewsHeadline(item, m_dropped + m_items.size() - 1);
}

const sNewsItem* CNewsList::AtSerial(uint64_t serial) const
{
    // The order of the tests matters: the subtraction is unsigned and would wrap for a dropped
    // serial.
    if (serial < m_dropped || serial - m_dropped >= m_items.size())
        return nullptr;
    return &m_items[size_t(serial - m_dropped)];
}

const sNewsItem* CNewsList::SetBody(uint32_t id, uint32_t length, const uint8_t* text)
{
    if (length == 0 || length > kMaxBodyLength)
        return nullptr;
    auto it = std::find_if(m_items.begin(), m_items.end(), [id](const sNewsItem& n) { return n.Id() == id; });
    if (it == m_items.end())
        return nullptr;
    // The text ends at its NUL or after `length` bytes, whichever comes first.
    it->body = cp::FieldToQString(cp::Ansi, reinterpret_cast<const char*>(text), length);
    const uint32_t loaded = 1;
    std::memcpy(it->record.data() + kFlagAt, &loaded, 4);
    return &*it;
}

void CNewsList::MarkRead(uint64_t serial)
{
    if (serial < m_dropped || serial - m_dropped >= m_items.size())
        return;
    const uint32_t read = 1;
    std::memcpy(m_items[size_t(serial - m_dropped)].record.data() + kFlagAt, &read, 4);
}

const sNewsItem* CNewsList::Find(uint32_t id) const
{
    for (const sNewsItem& n : m_items)
        if (n.Id() == id)
            return &n;
    return nullptr;
}

std::vector<const sNewsItem*> CNewsList::FindAll(uint32_t id) const
{
    std::vector<const sNewsItem*> out;
    for (const sNewsItem& n : m_items)
        if (n.Id() == id)
            out.push_back(&n);
    return out;
}

} // namespace kh
