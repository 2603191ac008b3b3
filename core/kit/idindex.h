#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kh {

// Items by a nonzero id, the items of one id in the order they were added. A lookup is one
// hashed probe: a feed cycling through a thousand ids would mispredict most steps of a binary
// search, and that cost grew with the number of symbols.
template <class T>
class CIdIndex
{
public:
    using Entry = std::pair<uint32_t, T*>;

    void Clear()
    {
        m_entries.clear();
        m_slots.clear();
    }
    // Id 0 is no id and is never indexed.
    void Add(uint32_t id, T* item)
    {
        if (id != 0)
            m_entries.emplace_back(id, item);
    }
    // Call after the last Add.
    void Build()
    {
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
        const size_t size = std::bit_ceil(std::max<size_t>(8, m_entries.size() * 2));
        m_shift = 64 - std::countr_zero(size);
        m_slots.assign(size, sSlot{});
        for (size_t i = 0; i < m_entries.size();) {
            size_t end = i + 1;
            while (end < m_entries.size() && m_entries[end].first == m_entries[i].first)
                ++end;
            size_t s = Home(m_entries[i].first);
            while (m_slots[s].id != 0)
                s = (s + 1) & (size - 1);
            m_slots[s] = {m_entries[i].first, uint32_t(i), uint32_t(end - i)};
            i = end;
        }
    }
    std::span<const Entry> Of(uint32_t id) const
    {
        if (id == 0 || m_slots.empty())
            return {};
        for (size_t s = Home(id);; s = (s + 1) & (m_slots.size() - 1)) {
            const sSlot& slot = m_slots[s];
            if (slot.id == id)
                return {m_entries.data() + slot.first, slot.count};
            if (slot.id == 0)
                return {};
        }
    }
    // The first item added with `id`, or nullptr.
    T* First(uint32_t id) const
    {
        const auto items = Of(id);
        return items.empty() ? nullptr : items.front().second;
    }

private:
    struct sSlot {
        uint32_t id = 0;  // 0: empty
        uint32_t first = 0;
        uint32_t count = 0;
    };
    size_t Home(uint32_t id) const { return size_t((id * 0x9E3779B97F4A7C15ull) >> m_shift); }

    std::vector<Entry> m_entries;  // sorted by id, stable
    std::vector<sSlot> m_slots;    // at most half full, so a probe ends soon
    int m_shift = 61;
};

} // namespace kh
