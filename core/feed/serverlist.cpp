/*
 * Holds the list of quote servers in memory and mirrors it to a file. The list starts with the
 * built-in server; Load() swaps in what the file holds, and Replace() swaps in a received list and
 * writes it back through Save(). Both let only entries that pass WellFormed() in, and neither
 * leaves the list empty. File reading and writing happen outside the lock, which covers just the
 * copying of the list and the current index.
 */
#include "core/feed/serverlist.h"

#include <QLoggingCategory>

#include <cstring>

#include <QFile>

#include "core/feed/feedsettings.h"
#include "core/kit/wirelog.h"
#include "platform/atomicfile.h"
#include "platform/record.h"
#include "platform/storefile.h"

// What the server list does, for whoever switches the category on (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcServers, "kh.feed.servers", QtWarningMsg)

namespace kh {

namespace {

constexpr uint32_t kServersVersion = 1;

// The address must have its terminator inside the field, so that code reading it as a C string
// stops within the record.
bool WellFormed(const sServerRecord& r)
{
    const void* nul = std::memchr(r.address, 0, sizeof r.address);
    return nul && r.address[0] != 0 && r.port >= 1 && r.port <= 65535;
}

} // namespace

CServerList::CServerList(QString dataFolder) : m_path(dataFolder + QLatin1String(kFileName))
{
    m_servers.push_back(BuiltIn());
}

sServerRecord CServerList::BuiltIn()
{
    sServerRecord r{};
    // Copies the 9 characters without a terminator; the zeroed record supplies it.
    std::memcpy(r.address, "127.0.0.1", 9);
    r.port = CFeedSettings::kDefaultPort;
    return r;
}

bool CServerList::Load()
{
    // The file is read into locals and swapped in at the end, so other threads see either the old
    // list or the complete new one.
    std::vector<sServerRecord> list;
    int current = 0;
    bool read = false;
    QFile f(m_path);
    QString why;
    const StoreFileOpen opened = OpenStoreFile(f, m_path, kMaxFileBytes, &why);
    if (opened == StoreFileOpen::Refused)
        qWarning("server list: %s: %s; the built-in server stands in", qPrintable(m_path), qPrintable(why));
    if (opened == StoreFileOpen::Opened) {
        // Set as soon as the file is open: one too short for its header still gives true, with the
        // built-in server in the list.
        read = true;
        uint32_t head[3];
        if (ReadExact(f, head, sizeof head)) {
            const uint32_t count = head[1];
            current = int(head[2]);
            // The count never sizes anything; an entry that could not come from message 52
            // (no address, port 0) is left out like one the server would have been refused.
            sServerRecord r;
            // A damaged count does no harm, as the loop ends at the first record that is not
            // whole: a count of 1000 over two whole records reads two.
            for (uint32_t i = 0; i < count && ReadExact(f, &r, sizeof r); ++i) {
                if (WellFormed(r))
                    list.push_back(r);
                else
                    qWarning("server list: entry %u of %s is malformed; left out", i, qPrintable(m_path));
            }
        }
    }
    // Checked against the entries kept, not the count in the file. An index of 5 with three
    // entries becomes 0, as does a stored value that turns negative as an int.
    if (current < 0 || size_t(current) >= list.size())
        current = 0;
    // An empty list would leave nothing to connect to, ever.
    if (list.empty())
        list.push_back(BuiltIn());
    std::lock_guard g(m_lock);
    m_servers = std::move(list);
    m_current = current;
    return read;
}

bool CServerList::Save() const
{
    RecordWriter w;
    {
        std::lock_guard g(m_lock);
        // The same three words in the same order as Load() reads them into head.
        w.U32(kServersVersion).U32(uint32_t(m_servers.size())).U32(uint32_t(m_current));
        for (const auto& r : m_servers)
            w.Raw(r);
    }
    return WriteFileAtomically(m_path, w.ToByteArray());
}

std::vector<sServerRecord> CServerList::Servers() const
{
    std::lock_guard g(m_lock);
    return m_servers;
}

int CServerList::Current() const
{
    std::lock_guard g(m_lock);
    return m_current;
}

void CServerList::SetCurrent(int index)
{
    std::lock_guard g(m_lock);
    m_current = index;
}

std::optional<sServerRecord> CServerList::Select(int& index) const
{
    std::lock_guard g(m_lock);
    // Corrects the caller's own index; m_current stays as it is. Stepping past the end thus starts
    // over: with three servers, index 3 gives server 0.
    if (index < 0 || size_t(index) >= m_servers.size())
        index = 0;
    if (m_servers.empty())
        return std::nullopt;
    return m_servers[size_t(index)];
}

bool CServerList::Replace(const std::vector<sServerRecord>& servers, uint32_t current)
{
    // All entries are checked before anything changes, so one bad entry leaves the old list and
    // index in place.
    for (size_t i = 0; i < servers.size(); ++i) {
        if (!WellFormed(servers[i])) {
            static CWireWarning malformed("server list");
            malformed.Note(QStringLiteral("%1 entries refused: entry %2 is malformed").arg(servers.size()).arg(i));
            return false;
        }
    }
    if (servers.empty()) {
        static CWireWarning empty("server list");
        empty.Note(QStringLiteral("an empty list refused"));
        return false;
    }
    {
        // The block gives up the lock before Save(), which takes it itself.
        std::lock_guard g(m_lock);
        m_servers = servers;
        m_current = int(current);
    }
    qCInfo(lcServers, "server list replaced: %zu entries, current %u", servers.size(), current);
    // The list is in use from here on whether or not the file could be written; true means that it
    // was accepted.
    Save();
    return true;
}

} // namespace kh
