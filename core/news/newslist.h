#pragma once
// The news the server sent this run: headlines (message 37) in the order they came and, once
// asked for, their bodies (message 49); the newest kMostItems of them, as many as a news window
// lists. Each item has a serial number, its place in the run's order, which stays while it is
// kept. UI thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include <QString>

#include "core/feed/feedrecords.h"
#include "platform/filetime.h"

namespace kh {

struct sNewsItem {
    std::array<uint8_t, kNewsHeadlineSize> record{};  // the headline record as received
    QString body;                                      // empty until the body came

    uint32_t Id() const;
    bool BodyLoaded() const;  // the record's flag word, set when the body came
    FILETIME Time() const;    // UTC
    QString Headline() const;
};

// Where the list tells what changed: the news windows plug in here.
class INewsListener {
public:
    virtual void OnNewsHeadline(const sNewsItem& item, uint64_t serial) = 0;
    // The page of `id` was written again with its body.
    virtual void OnNewsBody(uint32_t id) = 0;

protected:
    ~INewsListener() = default;
};

class CNewsList {
public:
    // The longest body taken, in characters.
    static constexpr uint32_t kMaxBodyLength = 0x4000;
    // The most items kept: a new one beyond them drops the oldest.
    static constexpr size_t kMostItems = 5000;

    void SetListener(INewsListener* listener) { m_listener = listener; }

    // Message 37.
    void AddHeadline(const uint8_t* record296);
    // Message 49: `length` characters as the message gives them, `text` with at least that many
    // bytes. Fills the first item of the id and returns it; null when the message is dropped
    // (unknown id, length 0 or above kMaxBodyLength).
    const sNewsItem* SetBody(uint32_t id, uint32_t length, const uint8_t* text);

    // Oldest first; the first has the serial FirstSerial().
    const std::deque<sNewsItem>& Items() const { return m_items; }
    uint64_t FirstSerial() const { return m_dropped; }
    // The item of that serial while it is kept; null after it was dropped.
    const sNewsItem* AtSerial(uint64_t serial) const;
    // The news windows: the user opened the item of `serial` (its record's flag word becomes 1).
    void MarkRead(uint64_t serial);
    const sNewsItem* Find(uint32_t id) const;
    // Every item of the id, in list order.
    std::vector<const sNewsItem*> FindAll(uint32_t id) const;
    INewsListener* Listener() const { return m_listener; }

private:
    std::deque<sNewsItem> m_items;
    uint64_t m_dropped = 0;
    INewsListener* m_listener = nullptr;
};

} // namespace kh
