#include "windows/metastock/metastock.h"

#include <algorithm>
#include <cstring>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/storefile.h"

namespace kh {

namespace metastock {

namespace {

constexpr char kNotice[] = "Data by Kavel Halvora (C)2026";
static_assert(sizeof(kNotice) == 30, "the EMASTER notice is 29 characters and a zero");

void PutU16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

uint32_t GetU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

std::string Ansi(const QString& text) { return cp::FromQString(cp::Ansi, text); }

// `width` bytes of text, padded with `pad`.
void PutText(uint8_t* p, const std::string& text, size_t width, uint8_t pad)
{
    std::memset(p, pad, width);
    std::memcpy(p, text.data(), std::min(width, text.size()));
}

// The name as the directory holds it: cut to 16 bytes, trailing spaces gone.
std::string StoredName(const std::string& name)
{
    std::string s = name.substr(0, 16);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// True when a link stands at the path (whatever it points to).
bool IsLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The path without a trailing slash.
QString Unslashed(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool IsWithin(const QString& path, const QString& folder)
{
    const QString f = Unslashed(QDir::cleanPath(folder));
    return !f.isEmpty() && (path == f || path.startsWith(f == QLatin1String("/") ? f : f + QLatin1Char('/')));
}

// Where an absolute, clean path leads: its longest part that exists with every link resolved,
// and the rest as written (what does not exist yet holds no link).
QString Resolved(const QString& path)
{
    QString head = path, rest;
    while (!head.isEmpty()) {
        char real[PATH_MAX];
        if (::realpath(QFile::encodeName(head).constData(), real)) {
            const QString r = QFile::decodeName(real);
            return rest.isEmpty() ? r : QDir::cleanPath(r + QLatin1Char('/') + rest);
        }
        if (head == QLatin1String("/"))
            break;
        const qsizetype cut = head.lastIndexOf(QLatin1Char('/'));
        rest = rest.isEmpty() ? head.mid(cut + 1) : head.mid(cut + 1) + QLatin1Char('/') + rest;
        head = cut > 0 ? head.left(cut) : QStringLiteral("/");
    }
    return path;
}

// Whether `folder` (absolute, clean) lies in `base` once every link is resolved, with no link on
// the way but those that lead to the base or above it (a home folder under a linked "/home"):
// a link below it could be pointed anywhere. A base that is the root holds everything and so is
// no base. `link` is the link that stood in the way.
bool InFolderWithoutLinks(const QString& folder, const QString& base, QString& link)
{
    const QString b = Unslashed(QDir::cleanPath(base));
    const QString realBase = Resolved(b);
    if (b.isEmpty() || realBase == QLatin1String("/"))
        return false;
    QString prefix;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        prefix += QLatin1Char('/') + part;
        if (IsLink(prefix) && !IsWithin(realBase, Resolved(prefix))) {
            link = prefix;
            return false;
        }
    }
    return IsWithin(Resolved(folder), realBase);
}

bool IsWindowsStyle(const QString& s)
{
    const bool drive = s.size() >= 2 && s[1] == u':' &&
                       ((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z'));
    return drive || s.contains(QLatin1Char('\\'));
}

} // namespace

bool PeriodLetter(int period, char& letter, uint8_t& interval)
{
    interval = 0;
    if (period >= 1 && period < 1440) {
        letter = 'I';
        interval = uint8_t(std::min(period, 60));
        return true;
    }
    switch (period) {
    case 1440: letter = 'D'; return true;
    case 10080: letter = 'W'; return true;
    case 40320: letter = 'M'; return true;
    default: return false;
    }
}

QString SeriesName(const QString& symbol, int period)
{
    return period < 1440 ? QStringLiteral("%1_%2").arg(symbol).arg(period) : symbol;
}

QString DirectoryName(const QString& name)
{
    const std::string ansi = Ansi(name);
    if (ansi.size() <= 16 && cp::Represents(cp::Ansi, name) && StoredName(ansi) == ansi)
        return name;
    // Base 36 of the hash's first 32 bits, 6 characters.
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    uint32_t h = 0;
    for (int i = 0; i < 4; ++i)
        h = h << 8 | uint8_t(hash[i]);
    QString tag;
    for (int i = 0; i < 6; ++i, h /= 36)
        tag.prepend(QLatin1Char("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[h % 36]));
    QString prefix;
    for (QChar c : name.left(7))
        prefix += cp::Represents(cp::Ansi, QString(c)) && c != QLatin1Char(' ') ? c : QLatin1Char('_');
    return prefix + QLatin1Char('~') + tag;
}

QString ExportFolder(const QString& setting, const QString& dataFolder, QString* refusal, const QString& homeFolder)
{
    auto refuse = [refusal](const QString& why) {
        if (refusal)
            *refusal = why;
        return QString();
    };
    if (refusal)
        refusal->clear();
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return refuse(QStringLiteral("no folder is set"));
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return refuse(QStringLiteral("it holds a control character"));
    QString rest = text;
    QString base;
    if (IsWindowsStyle(text)) {
        if (rest.size() >= 2 && rest[1] == QLatin1Char(':'))
            rest = rest.mid(2);
        base = dataFolder + QStringLiteral("MetaStock");
    } else if (!text.startsWith(QLatin1Char('/'))) {
        base = dataFolder.endsWith(QLatin1Char('/')) ? dataFolder.chopped(1) : dataFolder;
    }
    QStringList parts;
    for (const QString& part : QString(rest).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return refuse(QStringLiteral("it leads out of its folder with \"..\""));
        if (part != QLatin1String("."))
            parts << part;
    }
    // Paths are compared where they lead, and a link on the way is refused: a link inside the
    // folder's path could take the files anywhere.
    QString link;
    if (!base.isEmpty()) {
        const QString folder = parts.isEmpty() ? base : base + QLatin1Char('/') + parts.join(QLatin1Char('/'));
        if (!InFolderWithoutLinks(QDir::cleanPath(folder), dataFolder, link))
            return refuse(link.isEmpty() ? QStringLiteral("%1 is not in the data folder").arg(folder)
                                         : QStringLiteral("%1 is a link and could lead out of the data folder; "
                                                          "links there are not followed")
                                               .arg(link));
        return folder;
    }
    // An absolute folder: only one of the user's own, the home folder or the data folder.
    const QString folder = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    const QString home = homeFolder.isEmpty() ? QDir::homePath() : homeFolder;
    if (parts.isEmpty())
        return refuse(QStringLiteral("the root folder is no export folder"));
    if (InFolderWithoutLinks(folder, home, link) || InFolderWithoutLinks(folder, dataFolder, link))
        return folder;
    if (!link.isEmpty())
        return refuse(QStringLiteral("%1 is a link and could lead anywhere; links are not followed").arg(link));
    return refuse(QStringLiteral("%1 is neither in the home folder nor in the data folder").arg(folder));
}

QByteArray NotifyBlock(uint8_t fileNumber, const QString& fullName, const QString& name, char letter,
                       uint8_t interval, const QString& folder)
{
    QByteArray block(kNotifyBlockSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(block.data());
    p[0] = 0x94;
    p[4] = fileNumber;
    p[7] = 1;
    PutText(p + 8, Ansi(fullName).substr(0, 45), 46, 0);
    PutText(p + 54, Ansi(name).substr(0, 14), 14, 0);
    p[69] = uint8_t(letter);
    if (letter == 'I')
        p[70] = interval;
    p[144] = letter == 'I' ? 0xBF : 0x3F;
    PutText(p + 148, Ansi(folder).substr(0, 255), 256, 0);
    return block;
}

} // namespace metastock

using namespace metastock;

CMsManager::CMsManager() : m_folder() {}

void CMsManager::SetEnabled(bool on)
{
    m_enabled = on;
    if (on)
        OpenMasterFiles();
}

void CMsManager::SetFolder(const QString& setting, const QString& dataFolder)
{
    m_setting = setting;
    m_dataFolder = dataFolder;
    m_folder = ExportFolder(setting, dataFolder, &m_refusal);
    if (m_enabled)
        OpenMasterFiles();
}

bool CMsManager::FolderStillSafe(QString* error)
{
    // A link may have been put in the folder's path since it was set: checked before each write.
    QString why;
    if (!m_folder.isEmpty() && ExportFolder(m_setting, m_dataFolder, &why) == m_folder)
        return true;
    if (error)
        *error = QStringLiteral("the MetaStock folder %1 is not written: %2").arg(m_folder, why);
    return false;
}

int CMsManager::EntryCount() const
{
    std::lock_guard g(m_exportLock);
    return int(m_master.size());
}

std::set<QString> CMsManager::TakeChanged()
{
    std::set<QString> out;
    out.swap(m_changed);
    return out;
}

void CMsManager::ResetTables()
{
    m_masterHeader.fill(0);
    m_emasterHeader.fill(0);
    m_master.clear();
    m_emaster.clear();
}

bool CMsManager::ReadMasterFiles(const QByteArray& masterBytes, const QByteArray& emasterBytes)
{
    const auto* m = reinterpret_cast<const uint8_t*>(masterBytes.constData());
    const auto* e = reinterpret_cast<const uint8_t*>(emasterBytes.constData());
    if (masterBytes.size() < kMasterHeader || emasterBytes.size() < kEmasterHeader)
        return false;
    const int count = int(std::min<uint32_t>(GetU16(m), kMaxEntries));
    if (masterBytes.size() < qsizetype(kMasterHeader) + qsizetype(count) * kMasterRecord)
        return false;
    std::copy_n(m, kMasterHeader, m_masterHeader.begin());
    std::copy_n(e, kEmasterHeader, m_emasterHeader.begin());
    const int ecount = int(std::min<qsizetype>(std::min<uint32_t>(GetU16(e), kMaxEntries),
                                               (emasterBytes.size() - kEmasterHeader) / kEmasterRecord));
    bool used[256] = {};
    for (int i = 0; i < count; ++i) {
        std::array<uint8_t, kMasterRecord> r{};
        std::copy_n(m + kMasterHeader + i * kMasterRecord, kMasterRecord, r.begin());
        const uint8_t number = r[0];
        if (number == 0)
            break;
        // A number given twice would send two series to one data file.
        if (used[number])
            return false;
        used[number] = true;
        std::array<uint8_t, kEmasterRecord> x{};
        if (i < ecount)
            std::copy_n(e + kEmasterHeader + i * kEmasterRecord, kEmasterRecord, x.begin());
        // An EMASTER record that does not follow its MASTER record is made anew from it.
        if (i >= ecount || x[2] != number) {
            x.fill(0);
            x[0] = x[1] = '6';
            x[2] = number;
            x[6] = r[4];
            x[7] = r[4] == 7 ? 0xBF : 0x3F;
            x[9] = 0x20;
            std::string name(reinterpret_cast<const char*>(&r[36]), 16);
            name = StoredName(name);
            PutText(&x[11], name.substr(0, 14), 14, 0);
            PutText(&x[32], name, 16, 0);
            x[60] = r[33];
            x[62] = r[34];
            std::copy_n(&r[25], 4, &x[64]);
            std::copy_n(&r[29], 4, &x[72]);
            PutU32(&x[126], 18991231);
        }
        m_master.push_back(r);
        m_emaster.push_back(x);
    }
    // The counts say what the table holds: a count past an ending record would be written back.
    PutU16(m_masterHeader.data(), uint32_t(m_master.size()));
    PutU16(m_emasterHeader.data(), uint32_t(m_master.size()));
    return true;
}

void CMsManager::OpenMasterFiles()
{
    if (!m_enabled)
        return;
    std::lock_guard g(m_exportLock);
    ResetTables();
    if (!FolderStillSafe(nullptr))
        return;
    QDir().mkpath(m_folder);
    if (!FolderStillSafe(nullptr))
        return;
    const QString master = m_folder + QStringLiteral("/MASTER");
    const QString emaster = m_folder + QStringLiteral("/EMASTER");
    constexpr qint64 kMasterMax = kMasterHeader + 256 * kMasterRecord;
    constexpr qint64 kEmasterMax = kEmasterHeader + 256 * kEmasterRecord;
    QByteArray m, e;
    // A link in their place is never followed: it is set aside and the files start anew.
    const bool links = IsLink(master) || IsLink(emaster);
    const StoreFileOpen mo = links ? StoreFileOpen::Refused : ReadStoreFile(master, kMasterMax, m);
    const StoreFileOpen eo = links ? StoreFileOpen::Refused : ReadStoreFile(emaster, kEmasterMax, e);
    if (mo == StoreFileOpen::Missing && eo == StoreFileOpen::Missing) {
        WriteMasterFiles(nullptr);
        return;
    }
    if (mo == StoreFileOpen::Opened && eo == StoreFileOpen::Opened && ReadMasterFiles(m, e))
        return;
    // MASTER without EMASTER, or a damaged pair: both start anew, the old ones set aside.
    ResetTables();
    for (const QString& path : {master, emaster})
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            SetFileAside(path);
    WriteMasterFiles(nullptr);
}

bool CMsManager::IsExportDue(FILETIME now)
{
    if (!m_enabled)
        return false;
    constexpr FILETIME kMinute = 600000000;
    if (now > m_lastExport + kMinute || now < m_lastExport) {
        m_lastExport = now;
        return true;
    }
    return false;
}

bool CMsManager::WriteMasterFiles(QString* error)
{
    QByteArray master(reinterpret_cast<const char*>(m_masterHeader.data()), kMasterHeader);
    for (const auto& r : m_master)
        master.append(reinterpret_cast<const char*>(r.data()), kMasterRecord);
    QByteArray emaster(reinterpret_cast<const char*>(m_emasterHeader.data()), kEmasterHeader);
    for (const auto& r : m_emaster)
        emaster.append(reinterpret_cast<const char*>(r.data()), kEmasterRecord);
    // Each replaces whatever stands at its name, a link too, and never writes where a link leads.
    return ReplaceFileAtomically(m_folder + QStringLiteral("/MASTER"), master, error) &&
           ReplaceFileAtomically(m_folder + QStringLiteral("/EMASTER"), emaster, error);
}

bool CMsManager::ExportSeries(const sSeriesExport& series, QString* error)
{
    if (!m_enabled || m_folder.isEmpty())
        return false;
    if (series.letter != 'I' && series.letter != 'D' && series.letter != 'W' && series.letter != 'M')
        return false;
    std::lock_guard g(m_exportLock);
    if (!FolderStillSafe(error))
        return false;
    // The name the directory holds: one of its own for every series, whatever the name.
    const std::string name = Ansi(DirectoryName(series.name));
    const std::string stored = StoredName(name);
    const uint8_t letter = uint8_t(series.letter);
    const int fields = series.Fields();
    size_t at = 0;
    for (; at < m_master.size(); ++at) {
        const auto& r = m_master[at];
        if (StoredName(std::string(reinterpret_cast<const char*>(&r[36]), 16)) == stored && r[33] == letter &&
            r[34] == series.interval)
            break;
    }
    if (at == m_master.size()) {
        if (m_master.size() >= size_t(kMaxEntries)) {
            if (error)
                *error = QStringLiteral("the MetaStock folder holds %1 series already").arg(kMaxEntries);
            return false;
        }
        // The lowest number no entry has: a MASTER written elsewhere may have used the last one.
        bool used[256] = {};
        for (const auto& r : m_master)
            used[r[0]] = true;
        uint8_t number = 1;
        while (used[number])
            ++number;
        std::array<uint8_t, kMasterRecord> r{};
        r[0] = number;
        PutU16(&r[1], 101);
        r[3] = uint8_t(fields * 4);
        r[4] = uint8_t(fields);
        PutText(&r[7], name.substr(0, 16), 16, ' ');
        r[33] = letter;
        r[34] = series.interval;
        PutText(&r[36], name.substr(0, 16), 16, ' ');
        std::array<uint8_t, kEmasterRecord> x{};
        x[0] = x[1] = '6';
        x[2] = number;
        x[6] = uint8_t(fields);
        x[7] = fields == 7 ? 0xBF : 0x3F;
        x[9] = 0x20;
        PutText(&x[11], name.substr(0, 14), 14, 0);
        PutText(&x[32], name.substr(0, 16), 16, 0);
        x[60] = letter;
        x[62] = series.interval;
        PutU32(&x[126], 18991231);
        m_master.push_back(r);
        m_emaster.push_back(x);
        std::memcpy(&m_emasterHeader[53], kNotice, sizeof(kNotice));
        m_emasterHeader[5] = 0;
        PutU16(&m_masterHeader[0], uint32_t(m_master.size()));
        PutU16(&m_emasterHeader[0], uint32_t(m_master.size()));
        PutU16(&m_masterHeader[2], number);
        PutU16(&m_emasterHeader[2], number);
        if (!WriteMasterFiles(error))
            return false;
    }
    auto& r = m_master[at];
    auto& x = m_emaster[at];
    // The newest bars that the header's 16-bit count can number.
    const int bars = std::min(series.Bars(), kMaxBars);
    const size_t first = size_t(series.Bars() - bars) * size_t(fields);
    QByteArray data(fields * 4, '\0');
    PutU16(reinterpret_cast<uint8_t*>(data.data()) + 2, uint32_t(bars + 1));
    data.reserve(qsizetype(bars + 1) * fields * 4);
    for (size_t i = first; i < series.words.size(); ++i) {
        uint8_t w[4];
        PutU32(w, series.words[i]);
        data.append(reinterpret_cast<const char*>(w), 4);
    }
    const QString dataPath = m_folder + QStringLiteral("/F%1.DAT").arg(r[0]);
    const bool written = WriteFileAtomicallyUnsynced(dataPath, data, error);
    if (written) {
        if (bars > 0) {
            uint8_t firstDate[4], lastDate[4];
            PutU32(firstDate, series.words[first]);
            PutU32(lastDate, series.words[series.words.size() - size_t(fields)]);
            std::copy_n(firstDate, 4, &r[25]);
            std::copy_n(lastDate, 4, &r[29]);
            std::copy_n(firstDate, 4, &x[64]);
            std::copy_n(lastDate, 4, &x[72]);
        }
        NotifyReader(NotifyBlock(r[0], series.name, DirectoryName(series.name), series.letter, series.interval, m_folder));
    }
    return WriteMasterFiles(error) && written;
}

} // namespace kh
