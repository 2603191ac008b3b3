/*
 * Reads and writes the user's synthetic symbols and keeps them in a bank that gives out ids and
 * answers look-ups. Loading goes from the whole file in memory to a record-by-record parse, whose
 * status and error text the bank takes over; a damaged or foreign status makes the next save set
 * the old file aside first. Symbols that leave the list move to a second list instead of being
 * destroyed, so pointers given out earlier stay good. When a real symbol is quoted, the bank
 * recomputes its symbols and passes new prices to the host as trades.
 */
#include "core/synthetic/syntbank.h"

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include "platform/atomicfile.h"
#include "platform/record.h"
#include "platform/storefile.h"

namespace kh {

sSyntFileContents ReadSyntSymbols(QIODevice& file, const QString& name)
{
    sSyntFileContents out;
    out.status = sSyntFileContents::Status::Read;
    uint32_t version = 0;
    if (!ReadExact(file, &version, sizeof version)) {
        out.status = sSyntFileContents::Status::Damaged;
        out.error = QStringLiteral("%1 is too short to hold its version; no synthetic symbol was read from it.").arg(name);
        return out;
    }
    out.version = version;
    // A record size of 0 marks an unknown version, such as 3: without a size the records cannot be
    // told apart, so parsing stops before the first.
    if (SyntRecordSize(version) == 0) {
        out.status = sSyntFileContents::Status::Foreign;
        out.error = QStringLiteral("%1 is of version %2, which this program cannot read; no synthetic symbol was read from it.")
                        .arg(name)
                        .arg(version);
        return out;
    }
    // Only an end exactly between records counts as complete. In version 2, 1516 bytes (4 + 2 *
    // 756) give two symbols; with 1600 bytes the third read fails and is reported as record 3 at
    // offset 1516, the first two being kept.
    for (uint32_t i = 0; !file.atEnd(); ++i) {
        const qint64 at = file.pos();
        auto symbol = std::make_unique<CSyntSymbol>();
        if (!symbol->Read(file, version)) {
            out.status = sSyntFileContents::Status::Damaged;
            out.error = QStringLiteral("%1 is cut short in record %2 (offset %3); the synthetic symbols after it were not read.")
                            .arg(name)
                            .arg(i + 1)
                            .arg(at);
            break;
        }
        symbol->SetId(CSyntSymbolsBank::kFirstId + i);
        out.symbols.push_back(std::move(symbol));
    }
    return out;
}

sSyntFileContents ReadSyntSymbolsFile(const QString& path)
{
    QByteArray bytes;
    QString why;
    switch (ReadStoreFile(path, kMaxSyntFileBytes, bytes, &why)) {
    case StoreFileOpen::Missing:
        // Default contents already have the status Missing and no error, so an absent file is not
        // reported as damage.
        return {};
    case StoreFileOpen::Refused: {
        sSyntFileContents out;
        out.status = sSyntFileContents::Status::Damaged;
        out.error = QStringLiteral("%1 cannot be read (%2); no synthetic symbol was read from it.").arg(path, why);
        return out;
    }
    case StoreFileOpen::Opened:
        break;
    }
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    return ReadSyntSymbols(file, path);
}

CSyntSymbolsBank::CSyntSymbolsBank(QString dataFolder, ISyntSymbolsHost* host)
    : m_folder(std::move(dataFolder)), m_host(host)
{
}

CSyntSymbolsBank::~CSyntSymbolsBank() = default;

CSyntSymbol* CSyntSymbolsBank::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_symbols[size_t(index)].get() : nullptr;
}

uint32_t CSyntSymbolsBank::TakeId()
{
    return m_nextId++;
}

CSyntSymbol* CSyntSymbolsBank::Add(std::unique_ptr<CSyntSymbol> symbol)
{
    if (!symbol)
        return nullptr;
    // At once: trades of a new symbol find it by this id, and an id is never given twice.
    symbol->SetId(TakeId());
    m_symbols.push_back(std::move(symbol));
    return m_symbols.back().get();
}

void CSyntSymbolsBank::Update(CSyntSymbol& symbol, const sSyntFields& fields)
{
    // The fields are set before the host is told, so its callback sees the new definition.
    symbol.SetFields(fields);
    if (m_host)
        m_host->OnSyntheticChanged(symbol);
}

void CSyntSymbolsBank::Remove(CSyntSymbol* symbol)
{
    // Matched by address, so null or a symbol already removed is ignored and the host hears
    // nothing.
    const auto it = std::find_if(m_symbols.begin(), m_symbols.end(), [&](const auto& s) { return s.get() == symbol; });
    if (it == m_symbols.end())
        return;
    const uint32_t id = symbol->GetId();
    // Moved out before the erase, which then destroys only an empty slot and not the symbol.
    m_removed.push_back(std::move(*it));
    m_symbols.erase(it);
    if (m_host)
        m_host->OnSyntheticRemoved(id);
}

CSyntSymbol* CSyntSymbolsBank::FindById(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    for (const auto& s : m_symbols)
        if (s->GetId() == id)
            return s.get();
    return nullptr;
}

CSyntSymbol* CSyntSymbolsBank::FindByName(const QString& name) const
{
    for (const auto& s : m_symbols)
        if (s->GetName() == name)
            return s.get();
    return nullptr;
}

bool CSyntSymbolsBank::Load()
{
    sSyntFileContents contents = ReadSyntSymbolsFile(FilePath());
    m_loadError.clear();
    if (contents.status == sSyntFileContents::Status::Missing)
        return false;
    // The present symbols are kept alive like removed ones, since callers may hold pointers to
    // them. A missing file returns earlier and leaves the list as it was.
    for (auto& s : m_symbols)
        m_removed.push_back(std::move(s));
    m_symbols = std::move(contents.symbols);
    m_version = contents.version;
    // The next id lies above every loaded one and never falls back: three records take 1,000,000
    // to 1,000,002, so it becomes at least 1,000,003.
    m_nextId = std::max<uint32_t>(m_nextId, kFirstId + uint32_t(m_symbols.size()));
    m_loadError = contents.error;
    m_keepDamaged = contents.status == sSyntFileContents::Status::Damaged
                    || contents.status == sSyntFileContents::Status::Foreign;
    if (!m_loadError.isEmpty())
        qWarning("synthetic symbols: %s", qPrintable(m_loadError));
    return true;
}

bool CSyntSymbolsBank::Save(QString* error)
{
    // Set before the buffer is filled, because the header is written from this member.
    m_version = kSyntFileVersion;
    const QString path = FilePath();
    // What could not be read is the user's too: its bytes stay beside the new file, and go back
    // in its place when no new file is written.
    QString aside;
    if (m_keepDamaged && QFileInfo(path).exists()) {
        aside = SetFileAside(path);
        if (aside.isEmpty()) {
            if (error)
                *error = QStringLiteral("%1 could not be kept as .bad").arg(path);
            return false;
        }
    }
    auto putBack = [&] {
        if (!aside.isEmpty())
            QFile::rename(aside, path);
    };
    // All records are built in memory first, so one that fails to write stops the save before a
    // new file is begun.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    bool ok = buffer.open(QIODevice::WriteOnly) && WriteExact(buffer, &m_version, sizeof m_version);
    for (size_t i = 0; ok && i < m_symbols.size(); ++i)
        ok = m_symbols[i]->Write(buffer);
    if (!ok) {
        if (error)
            *error = QStringLiteral("%1: a synthetic symbol cannot be written").arg(path);
        putBack();
        return false;
    }
    if (!WriteFileAtomically(path, bytes, error)) {
        putBack();
        return false;
    }
    // Cleared only after a successful write; after a failed one, the next save must set the unread
    // bytes aside again.
    m_keepDamaged = false;
    return true;
}

bool CSyntSymbolsBank::RecalculateFor(const CSymbol& quoted, FILETIME utcTime)
{
    if (!m_host)
        return false;
    bool changed = false;
    // By index: the trades go out while the walk goes on.
    for (size_t i = 0; i < m_symbols.size(); ++i) {
        // The reference is to the symbol itself, not its slot, so it stays good if the host adds
        // symbols and the vector reallocates.
        CSyntSymbol& s = *m_symbols[i];
        if (!s.Compute(quoted, utcTime, *m_host))
            continue;
        changed = true;
        sTradeRecord trade{};
        trade.id = s.GetId();
        trade.price = s.GetDayState().last1;
        trade.volume = 1;
        trade.time = utcTime;
        m_host->OnSyntheticTrade(trade);
    }
    return changed;
}

} // namespace kh
