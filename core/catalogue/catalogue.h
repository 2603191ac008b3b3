#pragma once
// The refresh rule both catalogue banks follow. The first message of a server list clears
// every entry's confirmed flag; each record updates the entry with its id or appends a new
// one, confirmed; the list's end deletes the entries no message confirmed. The banks add the
// stamps and their file around it.

#include <cstdint>

#include <QSaveFile>
#include <QString>

#include "core/kit/ptrlist.h"
#include "platform/atomicfile.h"
#include "platform/record.h"

namespace kh {

// A catalogue file in `folder` (with or without a trailing '/').
QString CatalogueFilePath(const QString& folder, const char* name);

template <class T>
class CCatalogueList;

// Rewrites a catalogue file atomically: the stamps, then every entry's record.
template <class T>
bool SaveCatalogueFile(const QString& path, const void* stamps, size_t stampBytes, const CCatalogueList<T>& list)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool ok = WriteExact(file, stamps, stampBytes);
    for (int i = 0, n = list.GetCount(); ok && i < n; ++i)
        ok = list.GetAt(i)->Write(file);
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return CommitWhole(file);
}

// T needs Id(), IsConfirmed() and SetConfirmed(bool). The list owns its entries.
template <class T>
class CCatalogueList {
public:
    CCatalogueList() = default;
    CCatalogueList(const CCatalogueList&) = delete;
    CCatalogueList& operator=(const CCatalogueList&) = delete;
    ~CCatalogueList() { DeleteAll(); }

    int GetCount() const { return m_items.GetCount(); }
    T* GetAt(int index) const { return static_cast<T*>(m_items.GetAt(index)); }
    // Takes ownership; false (and the entry deleted) when memory ran out.
    bool Append(T* entry)
    {
        if (m_items.Add(entry))
            return true;
        delete entry;
        return false;
    }

    // The first entry with that id, from `from` on.
    T* FindById(uint32_t id, int from = 0) const
    {
        for (int i = from, n = GetCount(); i < n; ++i)
            if (T* e = GetAt(i); e && e->Id() == id)
                return e;
        return nullptr;
    }

    // Start of a server list: entries before `from` (fixed entries) keep their flag.
    void BeginRefresh(int from = 0)
    {
        for (int i = from, n = GetCount(); i < n; ++i)
            if (T* e = GetAt(i))
                e->SetConfirmed(false);
    }

    // End of a server list: deletes unconfirmed entries from the last to `from`; the rest keep
    // their order. Returns how many went.
    int RemoveUnconfirmed(int from = 0)
    {
        int removed = 0;
        for (int i = GetCount() - 1; i >= from; --i) {
            T* e = GetAt(i);
            if (e && !e->IsConfirmed()) {
                m_items.Remove(e);
                delete e;
                ++removed;
            }
        }
        return removed;
    }

    void DeleteAll()
    {
        for (int i = GetCount() - 1; i >= 0; --i)
            delete GetAt(i);
        m_items.RemoveAll();
    }

private:
    CPtrList m_items;
};

} // namespace kh
