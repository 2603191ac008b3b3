#pragma once
// The refresh rule both catalogue banks follow. The first message of a server list clears
// every entry's confirmed flag; each record updates the entry with its id or appends a new
// one, confirmed; the list's end deletes the entries no message confirmed. The banks add the
// stamps and their file around it.

#include <cstdint>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QString>

#include "platform/atomicfile.h"
#include "platform/record.h"
#include "platform/storefile.h"

namespace kh {

// A catalogue file in `folder` (with or without a trailing '/').
QString CatalogueFilePath(const QString& folder, const char* name);

template <class T>
class CCatalogueList;

// Rewrites a catalogue file atomically: the stamps, then every entry's record. On failure the
// old file stays whole (and the save observer hears why).
template <class T>
bool SaveCatalogue(const QString& path, const void* stamps, size_t stampBytes, const CCatalogueList<T>& list)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    bool ok = buffer.open(QIODevice::WriteOnly) && WriteExact(buffer, stamps, stampBytes);
    for (int i = 0, n = list.GetCount(); ok && i < n; ++i)
        ok = list.GetAt(i)->Write(buffer);
    return ok && WriteFileAtomically(path, bytes);
}

// T needs Id(), IsConfirmed() and SetConfirmed(bool); an entry's id never changes once it is in
// the list. The list owns its entries and finds them by id without walking them (a server list
// updates every entry it holds).
template <class T>
class CCatalogueList {
public:
    CCatalogueList() = default;
    CCatalogueList(const CCatalogueList&) = delete;
    CCatalogueList& operator=(const CCatalogueList&) = delete;

    int GetCount() const { return int(m_items.size()); }
    T* GetAt(int index) const { return index >= 0 && index < GetCount() ? m_items[size_t(index)].get() : nullptr; }
    // Takes ownership; the entry, or null (and the entry deleted) when memory ran out.
    T* Append(std::unique_ptr<T> entry)
    {
        T* e = entry.get();
        try {
            m_items.push_back(std::move(entry));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        try {
            m_byId.try_emplace(e->Id(), e);  // the first entry of an id is the one found
        } catch (const std::bad_alloc&) {
            m_items.pop_back();
            return nullptr;
        }
        return e;
    }

    // The first entry with that id.
    T* FindById(uint32_t id) const
    {
        const auto it = m_byId.find(id);
        return it != m_byId.end() ? it->second : nullptr;
    }

    // Start of a server list: entries before `from` (fixed entries) keep their flag.
    void BeginRefresh(int from = 0)
    {
        for (int i = std::max(from, 0), n = GetCount(); i < n; ++i)
            m_items[size_t(i)]->SetConfirmed(false);
    }

    // End of a server list: deletes unconfirmed entries from `from` on; the rest keep their
    // order. Returns how many went.
    int RemoveUnconfirmed(int from = 0)
    {
        const auto first = m_items.begin() + std::min<ptrdiff_t>(std::max(from, 0), ptrdiff_t(m_items.size()));
        const auto kept = std::stable_partition(first, m_items.end(), [](const auto& e) { return e->IsConfirmed(); });
        const int removed = int(m_items.end() - kept);
        m_items.erase(kept, m_items.end());
        if (removed > 0) {
            m_byId.clear();
            for (const auto& e : m_items)
                m_byId.try_emplace(e->Id(), e.get());
        }
        return removed;
    }


private:
    std::vector<std::unique_ptr<T>> m_items;
    std::unordered_map<uint32_t, T*> m_byId;
};

// The largest catalogue file read: far beyond any server's list (some 180,000 symbols).
inline constexpr qint64 kMaxCatalogueFileBytes = 64 << 20;

// Reads a catalogue file: the stamps (`stampBytes` into `stamps`), then records until the end
// the file had when it was opened. `T::Read` takes the file's next record, false at the end or
// at damage; `keep` takes the entry. Returns false when there is no file or it cannot be a
// catalogue (not a regular file, or larger than kMaxCatalogueFileBytes); `warning` says where a
// file broke off or why it was refused. A file with a warning is damaged: its stamps are not to
// be trusted.
template <class T, class Keep>
bool LoadCatalogueFile(const QString& path, void* stamps, size_t stampBytes, Keep keep, QString& warning)
{
    warning.clear();
    QFile file(path);
    QString why;
    switch (OpenStoreFile(file, path, kMaxCatalogueFileBytes, &why)) {
    case StoreFileOpen::Missing:
        return false;
    case StoreFileOpen::Refused:
        warning = QStringLiteral("%1: %2; not read").arg(path, why);
        qWarning("%s", qPrintable(warning));
        return false;
    case StoreFileOpen::Opened:
        break;
    }
    const qint64 size = file.size();
    std::vector<uint8_t> head(stampBytes);
    if (ReadExact(file, head.data(), stampBytes))
        std::memcpy(stamps, head.data(), stampBytes);
    else if (size > 0)
        warning = QStringLiteral("%1: the stamps are cut short").arg(path);
    while (warning.isEmpty() && file.pos() < size) {
        const qint64 at = file.pos();
        auto entry = std::make_unique<T>();
        if (!entry->Read(file)) {
            warning = QStringLiteral("%1: short or damaged record at offset %2; the rest is ignored").arg(path).arg(at);
            break;
        }
        keep(std::move(entry));
    }
    if (!warning.isEmpty())
        qWarning("%s", qPrintable(warning));
    return true;
}

} // namespace kh
