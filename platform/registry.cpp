/*
 * Keeps a tree of typed values in memory and mirrors it to a text file. Keys sit in one flat list,
 * m_keys, and m_keyIndex finds them by case-folded path; m_lock guards both, and methods ending in
 * Locked expect it held. The file is read at the first access or by SetFile. A change is written
 * at once or, with a write delay set, marks the store dirty for the writer thread to flush. Key
 * holds only a path and goes through the single Store instance, which looks the key up again.
 */
#include "platform/registry.h"

#include "platform/atomicfile.h"
#include "platform/storefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <cstring>
#include <sys/stat.h>

namespace kh::reg {

namespace {

// Gives the one form keys are stored and looked up in: "/A/B/" becomes "A\B". Separators alone
// leave an empty path, which CreateKeyLocked refuses.
QString NormalisePath(const QString& path)
{
    QString p = path;
    p.replace(u'/', u'\\');
    while (p.startsWith(u'\\'))
        p.remove(0, 1);
    while (p.endsWith(u'\\'))
        p.chop(1);
    return p;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A key's path as SameName sees it: folded a UTF-16 unit at a time. Code points past the
// BMP are folded whole by the comparison, so a path holding a surrogate has no folded form.
std::optional<QString> FoldedPath(const QString& path)
{
    // The result is the key of m_keyIndex, so "Soft" and "SOFT" share an entry. On nullopt the
    // caller has to scan m_keys instead.
    QString folded = path;
    for (QChar& c : folded) {
        if (c.isSurrogate())
            return std::nullopt;
        c = c.toCaseFolded();
    }
    return folded;
}

QString EscapeText(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

// Parses a quoted, escaped string starting at `pos` (at the opening quote).
std::optional<QString> UnescapeQuoted(const QString& line, int& pos)
{
    // On success pos is left just past the closing quote, so the caller can check what follows. An
    // unknown or cut-off escape or a missing closing quote gives nullopt.
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    ++pos;
    while (pos < line.size()) {
        QChar c = line[pos++];
        if (c == u'"')
            return out;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return std::nullopt;
        QChar e = line[pos++];
        if (e == u'\\' || e == u'"') {
            out += e;
        } else if (e == u'u') {
            // mid would return a shorter piece near the line's end, and that could still parse as
            // a number.
            if (pos + 4 > line.size())
                return std::nullopt;
            bool ok = false;
            uint v = line.mid(pos, 4).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            out += QChar(char16_t(v));
            pos += 4;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A REG_SZ shows as text when it is a whole UTF-16 string ending in exactly one NUL
// with no other NUL; anything else keeps its raw bytes.
bool SzIsPlainText(const std::vector<uint8_t>& d)
{
    if (d.size() < 2 || d.size() % 2 != 0)
        return false;
    size_t n = d.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = char16_t(d[2 * i] | (d[2 * i + 1] << 8));
        // Fails on a NUL before the last unit and on a last unit other than NUL. Bytes 41 00 00 00
        // pass as "A"; 41 00 alone do not.
        if ((c == 0) != (i == n - 1))
            return false;
    }
    return true;
}

QString HexBytes(const std::vector<uint8_t>& d)
{
    QString out;
    out.reserve(int(d.size() * 3));
    for (size_t i = 0; i < d.size(); ++i) {
        if (i)
            out += u',';
        out += QStringLiteral("%1").arg(d[i], 2, 16, QChar(u'0'));
    }
    return out;
}

std::optional<std::vector<uint8_t>> ParseHex(QStringView s)
{
    std::vector<uint8_t> out;
    // A value of no bytes is valid, but split would yield one empty part that fails to parse.
    if (s.trimmed().isEmpty())
        return out;
    for (QStringView part : s.split(u',')) {
        bool ok = false;
        uint v = part.trimmed().toUInt(&ok, 16);
        if (!ok || v > 0xFF || part.trimmed().size() > 2)
            return std::nullopt;
        out.push_back(uint8_t(v));
    }
    return out;
}

} // namespace

Store::Store() = default;

// The writer returns on m_stop without writing, so the Flush after the join saves what is still
// pending.
Store::~Store()
{
    {
        std::lock_guard g(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    Flush();
}

void Store::SetWriteDelay(int ms)
{
    {
        std::lock_guard g(m_lock);
        m_writeDelayMs = std::max(ms, 0);
        if (m_writeDelayMs > 0 && !m_writer.joinable())
            m_writer = std::thread([this] { WriterThread(); });
    }
    // Saves what was still waiting for the delay. Flush takes m_lock itself, so the block above
    // must have released it.
    if (ms <= 0)
        Flush();
}

bool Store::Flush()
{
    // The write lock first and across the write: a later flush always writes later values.
    std::lock_guard w(m_writeLock);
    QString path;
    QByteArray bytes;
    {
        std::lock_guard g(m_lock);
        if (!m_dirty)
            return true;
        // Cleared in the same locked step as the snapshot: a change made during the write sets it
        // again and is not lost.
        m_dirty = false;
        path = m_file;
        bytes = SerializeLocked();
    }
    if (WriteFile(path, bytes))
        return true;
    std::lock_guard g(m_lock);
    // SetFile may have switched files meanwhile; the values in memory then belong to the new file.
    if (m_file == path)
        m_dirty = true;  // tried again at the next change or flush
    return false;
}

// Runs after a change, with m_lock held. Without a delay the result tells whether the file was
// written; with one it is true before anything reaches the disk.
bool Store::ChangedLocked()
{
    if (m_writeDelayMs <= 0)
        return SaveLocked();
    ++m_changes;
    m_dirty = true;
    m_wake.notify_all();
    return true;
}

void Store::WriterThread()
{
    std::unique_lock g(m_lock);
    // After a failed write the writer waits for the next change (or a flush): a full or
    // read-only disk is neither tried again and again nor reported each time.
    std::optional<uint64_t> failedAt;
    for (;;) {
        // An empty failedAt differs from every count, so a dirty store wakes the writer. After a
        // failed write at change 7 it sleeps on, though the store is dirty, until m_changes moves
        // to 8.
        m_wake.wait(g, [this, &failedAt]() KH_REQUIRES(m_lock) { return m_stop || (m_dirty && failedAt != m_changes); });
        if (m_stop)
            return;
        // Gathers the changes of the next moments into the same write.
        m_wake.wait_for(g, std::chrono::milliseconds(m_writeDelayMs), [this]() KH_REQUIRES(m_lock) { return m_stop; });
        // Later changes notify the wait above but do not end it; only m_stop does. With a delay of
        // 500 ms, changes at 0, 100 and 400 ms share one write.
        if (m_stop)
            return;
        // Read before unlocking: a change made during the write gets a higher number, so if the
        // write fails, that change prompts another try. Flush and File take m_lock, hence the
        // unlock.
        const uint64_t at = m_changes;
        g.unlock();
        const bool written = Flush();
        // Only the first failure in a row is reported; a successful write empties failedAt and so
        // allows the next warning.
        if (!written && !failedAt)
            qWarning("registry: %s could not be written; tried again at the next change", qPrintable(File()));
        g.lock();
        failedAt = written ? std::nullopt : std::optional<uint64_t>(at);
    }
}

// Built at the first call and destroyed at program exit, where the destructor writes pending
// changes.
Store& Store::Instance()
{
    static Store store;
    return store;
}

QString Store::DefaultFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/KavelHalvora/registry.reg");
}

void Store::SetFile(const QString& path)
{
    // Pending changes go to the old file before m_file changes. This runs outside m_lock because
    // Flush takes it.
    Flush();
    std::lock_guard g(m_lock);
    m_file = path;
    m_loaded = false;
    // The index holds positions in m_keys, so the two must be cleared together.
    m_keys.clear();
    m_keyIndex.clear();
    m_warnings.clear();
    LoadLocked();
}

QString Store::File() const
{
    std::lock_guard g(m_lock);
    return m_file;
}

QStringList Store::LoadWarnings() const
{
    std::lock_guard g(m_lock);
    return m_warnings;
}

void Store::EnsureLoadedLocked()
{
    // Lookups and changes call this first, so the file is read on demand; the default path applies
    // only if SetFile gave none.
    if (m_loaded)
        return;
    if (m_file.isEmpty())
        m_file = DefaultFile();
    LoadLocked();
}

void Store::LoadLocked()
{
    // Set before opening, so a missing or refused file leaves an empty store instead of a new try
    // at every access.
    m_loaded = true;
    QFile f(m_file);
    QString why;
    switch (OpenStoreFile(f, m_file, kMaxFileBytes, &why)) {
    case StoreFileOpen::Missing:
        return;
    case StoreFileOpen::Refused:
        m_warnings << QStringLiteral("%1: %2; the settings start empty").arg(m_file, why);
        qWarning("registry: %s", qPrintable(m_warnings.back()));
        return;
    case StoreFileOpen::Opened:
        break;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    // The key that value lines go into. It is null before the first key line and after a bad one,
    // so stray values are reported instead of landing in the previous key.
    Key* current = nullptr;
    int lineNo = 0;
    auto warn = [&](const QString& why) KH_REQUIRES(m_lock) {
        m_warnings << QStringLiteral("%1:%2: %3").arg(m_file).arg(lineNo).arg(why);
    };
    while (!in.atEnd()) {
        QString line = in.readLine();
        ++lineNo;
        QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[')) {
            if (!t.endsWith(u']')) {
                warn(QStringLiteral("bad key line"));
                current = nullptr;
                continue;
            }
            // Repeated lines for one path lead to the same key, and their values merge. An empty
            // path gives null, as a bad line does.
            current = CreateKeyLocked(t.mid(1, t.size() - 2));
            continue;
        }
        if (!current) {
            warn(QStringLiteral("value outside a key"));
            continue;
        }
        // A line reads "name"=tag:body. Parsing the quoted name first keeps an = or : inside it
        // from being taken for a separator.
        int pos = 0;
        auto name = UnescapeQuoted(t, pos);
        if (!name || pos >= t.size() || t[pos] != u'=') {
            warn(QStringLiteral("bad value name"));
            continue;
        }
        ++pos;
        int colon = t.indexOf(u':', pos);
        if (colon < 0) {
            warn(QStringLiteral("missing value type of \"%1\"").arg(*name));
            continue;
        }
        QString tag = t.mid(pos, colon - pos);
        QStringView body = QStringView(t).mid(colon + 1);
        Value v;
        v.name = *name;
        bool ok = false;
        if (tag == u"dword") {
            uint32_t x = body.toUInt(&ok, 16);
            // The number is stored low byte first: 0000000a becomes 0a 00 00 00. toUInt already
            // fails on overflow; the length test also refuses extra leading zeros.
            if (ok && body.size() <= 8) {
                v.type = Type::Dword;
                v.data.resize(4);
                for (int i = 0; i < 4; ++i)
                    v.data[i] = uint8_t(x >> (8 * i));
            } else {
                ok = false;
            }
        } else if (tag == u"qword") {
            uint64_t x = body.toULongLong(&ok, 16);
            if (ok && body.size() <= 16) {
                v.type = Type::Qword;
                v.data.resize(8);
                for (int i = 0; i < 8; ++i)
                    v.data[i] = uint8_t(x >> (8 * i));
            } else {
                ok = false;
            }
        } else if (tag == u"sz") {
            QString bodyStr = body.toString();
            int p = 0;
            auto s = UnescapeQuoted(bodyStr, p);
            if (s && p == bodyStr.size()) {
                ok = true;
                v.type = Type::Sz;
                // The extra unit is the closing NUL, zeroed by resize: "AB" takes 6 bytes.
                v.data.resize(size_t(s->size() + 1) * 2);
                for (int i = 0; i < s->size(); ++i) {
                    v.data[2 * i] = uint8_t(s->at(i).unicode());
                    v.data[2 * i + 1] = uint8_t(s->at(i).unicode() >> 8);
                }
            }
        } else if (tag.startsWith(u"hex")) {
            // "hex" is REG_BINARY; "hex(N)" keeps raw bytes of another type N.
            Type type = Type::Binary;
            ok = true;
            if (tag.size() > 3) {
                // The tag hex(7) has 6 characters, and the single one from index 4 is N, read as
                // decimal.
                if (tag.size() < 6 || tag[3] != u'(' || !tag.endsWith(u')'))
                    ok = false;
                else
                    type = Type(tag.mid(4, tag.size() - 5).toUInt(&ok));
            }
            auto bytes = ok ? ParseHex(body) : std::nullopt;
            if (bytes) {
                v.type = type;
                v.data = std::move(*bytes);
            } else {
                ok = false;
            }
        }
        // An unknown tag ends here too, since ok starts false. A bad line costs only its own
        // value.
        if (!ok) {
            warn(QStringLiteral("bad value of \"%1\"").arg(*name));
            continue;
        }
        // A repeated name, in whatever case, replaces the earlier value in place, so the last line
        // wins.
        auto it = std::find_if(current->values.begin(), current->values.end(),
                               [&](const Value& x) { return SameName(x.name, v.name); });
        if (it != current->values.end())
            *it = std::move(v);
        else
            current->values.push_back(std::move(v));
    }
    for (const QString& w : m_warnings)
        qWarning("registry: %s", qPrintable(w));
}

bool Store::SaveLocked()
{
    // Without a write delay: written under the store's lock, before the change returns.
    m_dirty = false;
    return WriteFile(m_file, SerializeLocked());
}

// Works from its arguments alone, which lets Flush call it without m_lock and keep readers from
// waiting on the disk.
bool Store::WriteFile(const QString& path, const QByteArray& bytes)
{
    QFileInfo fi(path);
    QDir().mkpath(fi.absolutePath());
    // Private from the first byte: values may be account data.
    if (!WriteFileAtomically(path, bytes, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    ::chmod(QFile::encodeName(path).constData(), 0600);
    return true;
}

// Writes the form LoadLocked reads. Value lines start with a quote, so a name beginning with ; or
// [ is not taken for a comment or a key.
QByteArray Store::SerializeLocked() const
{
    QByteArray out;
    out += "; Kavel Halvora settings\n";
    for (const Key& k : m_keys) {
        out += "\n[" + k.path.toUtf8() + "]\n";
        for (const Value& v : k.values) {
            QString line = u'"' + EscapeText(v.name) + QStringLiteral("\"=");
            // A readable form is used only when the bytes fit it. A Dword of 3 bytes falls through
            // to hex(N) with its type number, which loads back byte for byte.
            if (v.type == Type::Dword && v.data.size() == 4) {
                uint32_t x = uint32_t(v.data[0]) | uint32_t(v.data[1]) << 8 | uint32_t(v.data[2]) << 16 |
                             uint32_t(v.data[3]) << 24;
                line += QStringLiteral("dword:%1").arg(x, 8, 16, QChar(u'0'));
            } else if (v.type == Type::Qword && v.data.size() == 8) {
                uint64_t x = 0;
                for (int i = 7; i >= 0; --i)
                    x = x << 8 | v.data[i];
                line += QStringLiteral("qword:%1").arg(x, 16, 16, QChar(u'0'));
            } else if (v.type == Type::Sz && SzIsPlainText(v.data)) {
                QString s;
                // Stops before the last unit, the NUL that loading adds again.
                for (size_t i = 0; i + 2 < v.data.size(); i += 2)
                    s += QChar(char16_t(v.data[i] | (v.data[i + 1] << 8)));
                line += QStringLiteral("sz:\"") + EscapeText(s) + u'"';
            } else if (v.type == Type::Binary) {
                line += QStringLiteral("hex:") + HexBytes(v.data);
            } else {
                line += QStringLiteral("hex(%1):").arg(uint32_t(v.type)) + HexBytes(v.data);
            }
            out += line.toUtf8() + '\n';
        }
    }
    return out;
}

Store::Key* Store::FindKeyLocked(const QString& path)
{
    QString p = NormalisePath(path);
    // The index alone settles a path that has a folded form. Other keys are not in it, so they
    // take the scan below.
    if (const std::optional<QString> folded = FoldedPath(p)) {
        const auto at = m_keyIndex.constFind(*folded);
        return at == m_keyIndex.cend() ? nullptr : &m_keys[*at];
    }
    for (Key& k : m_keys)
        if (SameName(k.path, p))
            return &k;
    return nullptr;
}

Store::Key* Store::CreateKeyLocked(const QString& path)
{
    QString p = NormalisePath(path);
    if (p.isEmpty())
        return nullptr;
    // Parents exist whenever a child does, as in the real registry.
    int cut = p.lastIndexOf(u'\\');
    // The recursion builds the chain from the top: for A\B\C first A, then A\B, then the key
    // itself.
    if (cut > 0 && !FindKeyLocked(p.left(cut)))
        CreateKeyLocked(p.left(cut));
    if (Key* k = FindKeyLocked(p))
        return k;
    // The size before push_back is the new key's position, so this must come first.
    if (const std::optional<QString> folded = FoldedPath(p))
        m_keyIndex.insert(*folded, m_keys.size());
    m_keys.push_back(Key{p, {}});
    return &m_keys.back();
}

bool Store::KeyExists(const QString& path)
{
    std::lock_guard g(m_lock);
    EnsureLoadedLocked();
    return FindKeyLocked(path) != nullptr;
}

bool Store::CreateKey(const QString& path)
{
    std::lock_guard g(m_lock);
    EnsureLoadedLocked();
    // An existing key counts as success and causes no write.
    if (FindKeyLocked(path))
        return true;
    if (!CreateKeyLocked(path))
        return false;
    return ChangedLocked();
}

// Without size, only existence and type are told; with size but no data, the stored length is
// reported as well. On NotFound the outputs stay untouched.
Status Store::Query(const QString& key, const QString& name, Type* type, void* data, uint32_t* size)
{
    std::lock_guard g(m_lock);
    EnsureLoadedLocked();
    Key* k = FindKeyLocked(key);
    if (!k)
        return Status::NotFound;
    for (const Value& v : k->values) {
        if (!SameName(v.name, name))
            continue;
        if (type)
            *type = v.type;
        if (!size)
            return Status::Success;
        uint32_t stored = uint32_t(v.data.size());
        // A 10-byte value and a 4-byte buffer give *size 10 and MoreData with nothing copied, so
        // the caller can retry with enough room.
        if (data && stored > *size) {
            *size = stored;
            return Status::MoreData;
        }
        if (data && stored)
            std::memcpy(data, v.data.data(), stored);
        *size = stored;
        return Status::Success;
    }
    return Status::NotFound;
}

// The key must exist already. Replacing a value also takes over the new spelling of its name. On
// WriteFailed the new value still stays in memory.
Status Store::Set(const QString& key, const QString& name, Type type, const void* data, uint32_t size)
{
    std::lock_guard g(m_lock);
    EnsureLoadedLocked();
    Key* k = FindKeyLocked(key);
    if (!k)
        return Status::NotFound;
    Value v{name, type, std::vector<uint8_t>(size)};
    if (size)
        std::memcpy(v.data.data(), data, size);
    auto it = std::find_if(k->values.begin(), k->values.end(), [&](const Value& x) { return SameName(x.name, name); });
    if (it != k->values.end())
        *it = std::move(v);
    else
        k->values.push_back(std::move(v));
    return ChangedLocked() ? Status::Success : Status::WriteFailed;
}

// The Key returned keeps a path and no pointer into the store, so after SetFile loads a file
// without that key its calls return NotFound.
std::optional<Key> Key::Open(const QString& path)
{
    if (!Store::Instance().KeyExists(path))
        return std::nullopt;
    return Key(NormalisePath(path));
}

std::optional<Key> Key::Create(const QString& path)
{
    if (!Store::Instance().CreateKey(path))
        return std::nullopt;
    return Key(NormalisePath(path));
}

Status Key::Query(const QString& name, Type* type, void* data, uint32_t* size) const
{
    return Store::Instance().Query(m_path, name, type, data, size);
}

Status Key::Set(const QString& name, Type type, const void* data, uint32_t size) const
{
    return Store::Instance().Set(m_path, name, type, data, size);
}

std::optional<uint32_t> Key::QueryDword(const QString& name) const
{
    uint8_t b[4];
    uint32_t size = 4;
    Type t = Type::None;
    // A longer value fails with MoreData and a shorter one by its size, so b is used only when all
    // four bytes are filled.
    if (Query(name, &t, b, &size) != Status::Success || t != Type::Dword || size != 4)
        return std::nullopt;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::optional<uint64_t> Key::QueryQword(const QString& name) const
{
    uint8_t b[8];
    uint32_t size = 8;
    Type t = Type::None;
    if (Query(name, &t, b, &size) != Status::Success || t != Type::Qword || size != 8)
        return std::nullopt;
    uint64_t v = 0;
    // b[7] is the high byte, so joining starts there.
    for (int i = 7; i >= 0; --i)
        v = v << 8 | b[i];
    return v;
}

// The first query fetches type and length, so the limit is checked before the buffer is allocated.
// maxBytes counts the NUL: "AB" needs 6.
std::optional<QString> Key::QueryString(const QString& name, uint32_t maxBytes) const
{
    uint32_t size = 0;
    Type t = Type::None;
    if (Query(name, &t, nullptr, &size) != Status::Success || t != Type::Sz || size > maxBytes)
        return std::nullopt;
    std::vector<uint8_t> buf(size);
    // The lock is free between the two queries. If the value has grown, this one fails with
    // MoreData; if it has shrunk, the buffer's remaining zeros end the text.
    if (Query(name, &t, buf.data(), &size) != Status::Success)
        return std::nullopt;
    QString s;
    for (size_t i = 0; i + 1 < buf.size(); i += 2) {
        char16_t c = char16_t(buf[i] | (buf[i + 1] << 8));
        if (c == 0)
            break;
        s += QChar(c);
    }
    return s;
}

// Returns the stored bytes of a value of any type, not only Binary.
std::optional<std::vector<uint8_t>> Key::QueryBinary(const QString& name) const
{
    uint32_t size = 0;
    Type t = Type::None;
    if (Query(name, &t, nullptr, &size) != Status::Success)
        return std::nullopt;
    std::vector<uint8_t> buf(size);
    if (Query(name, &t, buf.data(), &size) != Status::Success)
        return std::nullopt;
    buf.resize(size);
    return buf;
}

Status Key::SetDword(const QString& name, uint32_t v) const
{
    // Low byte first, as QueryDword and the file's dword form expect: 258 gives 02 01 00 00.
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return Set(name, Type::Dword, b, 4);
}

Status Key::SetQword(const QString& name, uint64_t v) const
{
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(v >> (8 * i));
    return Set(name, Type::Qword, b, 8);
}

Status Key::SetString(const QString& name, const QString& s) const
{
    // Zero-filled with one spare unit, so the NUL is in place: "AB" gives 41 00 42 00 00 00. A NUL
    // inside s is stored too, but QueryString stops at it.
    std::vector<uint8_t> b(size_t(s.size() + 1) * 2, 0);
    for (int i = 0; i < s.size(); ++i) {
        b[2 * i] = uint8_t(s[i].unicode());
        b[2 * i + 1] = uint8_t(s[i].unicode() >> 8);
    }
    return Set(name, Type::Sz, b.data(), uint32_t(b.size()));
}

Status Key::SetBinary(const QString& name, const void* data, uint32_t size) const
{
    return Set(name, Type::Binary, data, size);
}

} // namespace kh::reg
