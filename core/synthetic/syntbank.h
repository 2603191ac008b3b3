#pragma once
// The synthetic symbols of the user, in "SYNTSYMBOLS.DAT" of the data folder: a u32 version,
// then one record per symbol to the end of the file. Files of versions 0, 1 and 2 are read; 2 is
// written. Everything here runs on the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "core/synthetic/syntsymbol.h"

class QIODevice;

namespace kh {

// What a "SYNTSYMBOLS.DAT" holds, read without the rest of the program.
struct sSyntFileContents {
    enum class Status {
        Missing,   // no file
        Read,      // every record read
        Damaged,   // cut short: the records before the damage were read
        Foreign,   // a version this program does not know: nothing was read
    };
    Status status = Status::Missing;
    uint32_t version = 1;  // the file's; 1 when it has none
    // Ids are 1,000,000 + the position in the file.
    std::vector<std::unique_ptr<CSyntSymbol>> symbols;
    QString error;         // what was wrong, for the user
};

// The largest file read: far more synthetic symbols than anyone defines.
inline constexpr qint64 kMaxSyntFileBytes = 4 + 100'000 * qint64(SyntRecordSize(kSyntFileVersion));

// Reads a file of synthetic symbols; never reads past its end. What is not a regular file of
// at most kMaxSyntFileBytes is Damaged, with nothing read.
sSyntFileContents ReadSyntSymbolsFile(const QString& path);
sSyntFileContents ReadSyntSymbols(QIODevice& file, const QString& name);

class CSyntSymbolsBank {
public:
    static constexpr const char* kFileName = "SYNTSYMBOLS.DAT";
    static constexpr uint32_t kFirstId = 1'000'000;

    // `dataFolder` with a trailing '/'. `host` (may be null) finds components and takes the
    // trades of RecalculateFor.
    explicit CSyntSymbolsBank(QString dataFolder, ISyntSymbolsHost* host = nullptr);
    ~CSyntSymbolsBank();
    CSyntSymbolsBank(const CSyntSymbolsBank&) = delete;
    CSyntSymbolsBank& operator=(const CSyntSymbolsBank&) = delete;

    QString FilePath() const { return m_folder + QString::fromLatin1(kFileName); }
    // 1 after construction, the file's after a load, 2 from the first save on.
    uint32_t GetVersion() const { return m_version; }

    int GetCount() const { return int(m_symbols.size()); }
    CSyntSymbol* GetAt(int index) const;
    // Takes the symbol and gives it an id of its own, above every id of the run; the symbol.
    CSyntSymbol* Add(std::unique_ptr<CSyntSymbol> symbol);
    // The user's new fields for a symbol of the bank.
    void Update(CSyntSymbol& symbol, const sSyntFields& fields);
    // Out of the bank and of every look-up. Charts and histories may still hold it, so the
    // object itself lives as long as the bank.
    void Remove(CSyntSymbol* symbol);
    // Id 0 never matches.
    CSyntSymbol* FindById(uint32_t id) const;
    // Exact and case-sensitive.
    CSyntSymbol* FindByName(const QString& name) const;

    // Reads the file in place of the present symbols. False when there is none. A damaged or
    // foreign file leaves what could be read, LoadError says why, and the file stays as it is
    // until the next Save, which keeps its bytes beside it as "SYNTSYMBOLS.DAT.bad".
    bool Load();
    QString LoadError() const { return m_loadError; }
    // Replaces the file whole, in version 2; a failed save leaves the old file.
    bool Save(QString* error = nullptr);

    // A quote or trade of the real symbol `quoted`: every synthetic symbol that uses it is
    // recomputed, and each new price goes to the host as a trade. True when one changed.
    bool RecalculateFor(const CSymbol& quoted, FILETIME utcTime);

private:
    uint32_t TakeId();

    QString m_folder;
    ISyntSymbolsHost* m_host;
    uint32_t m_version = 1;
    uint32_t m_nextId = kFirstId;
    std::vector<std::unique_ptr<CSyntSymbol>> m_symbols;
    // Deleted by the user, kept alive for whoever still points at them.
    std::vector<std::unique_ptr<CSyntSymbol>> m_removed;
    QString m_loadError;
    bool m_keepDamaged = false;
};

} // namespace kh
