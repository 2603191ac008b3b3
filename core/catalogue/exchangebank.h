#pragma once
// The exchanges the quote server offers and how they nest, kept in "XCHNG.DAT".
// Entry 0 is always the synthetic exchange of the user's own symbols.

#include <cstddef>
#include <cstdint>

#include <QString>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/financialobject.h"
#include <memory>
#include <vector>
#include "core/symbols/symbolrecord.h"

class QIODevice;

namespace kh {

// A symbol group inside an exchange, made and filled by the exchanges window.
class CExcGroup : public CFinancialObject {
public:
    explicit CExcGroup(const QString& name = {}) : m_name(name) { m_kind = kGroup; }

    QString GetName() const override { return m_name; }
    void SetName(const QString& name) override { m_name = name; }
    QString GetCaption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    // The window's node for the group; meaningless outside the window.
    void* GetTreeItem() const { return m_treeItem; }
    void SetTreeItem(void* item) { m_treeItem = item; }

private:
    QString m_caption;
    QString m_name;
    void* m_treeItem = nullptr;
};

// One exchange record of "XCHNG.DAT": id, short name[32], name[256], parent id, parent name[32],
// the texts UTF-16LE.
struct KH_PACKED sExchangeFileRecord {
    uint32_t id;
    char16_t shortName[32];
    char16_t name[256];
    uint32_t parentId;
    char16_t parentName[32];
};
static_assert(sizeof(sExchangeFileRecord) == 648);
static_assert(offsetof(sExchangeFileRecord, name) == 68);
static_assert(offsetof(sExchangeFileRecord, parentId) == 580);
static_assert(offsetof(sExchangeFileRecord, parentName) == 584);

class CExchange : public CFinancialObject {
public:
    static constexpr uint32_t kSyntheticId = 99999999;

    explicit CExchange(uint32_t id = 0);

    uint32_t Id() const { return m_id; }
    QString GetName() const override { return m_name; }
    void SetName(const QString& name) override { m_name = name; }
    QString GetShortName() const override { return m_shortName; }
    void SetShortName(const QString& name) override { m_shortName = name; }
    QString GetParentName() const { return m_parentName; }
    uint32_t GetParentId() const { return m_parentId; }
    bool IsConfirmed() const { return m_confirmed; }
    void SetConfirmed(bool c) { m_confirmed = c; }

    // Groups, compared by name exactly.
    CExcGroup* FindOrAddGroup(const QString& name, bool* created = nullptr);
    void RemoveAllGroups();
    int GetGroupCount() const { return int(m_groups.size()); }

    // One file record, whole or nothing.
    bool Read(QIODevice& file);
    bool Write(QIODevice& file) const;

    // Applies a server record: the names from cp1251, the parent name from ANSI.
    void Update(const sExchangeServerRecord& exchange, const sExchangeParentRecord& parent);

private:
    uint32_t m_id;
    QString m_name;
    QString m_shortName;
    QString m_parentName;
    bool m_confirmed = true;
    uint32_t m_parentId = 0;
    std::vector<std::unique_ptr<CExcGroup>> m_groups;
};

class CExchangeBank {
public:
    static constexpr const char* kFileName = "XCHNG.DAT";

    CExchangeBank();
    virtual ~CExchangeBank() = default;
    CExchangeBank(const CExchangeBank&) = delete;
    CExchangeBank& operator=(const CExchangeBank&) = delete;

    // The data folder the file lives in (with or without a trailing '/').
    void SetFolder(const QString& folder) { m_folder = folder; }
    QString FilePath() const;

    // The stamp of a bank that holds no list from the server.
    static constexpr int32_t kNoStamp = -1;

    int32_t GetStamp() const { return m_stamp; }
    void SetStamp(int32_t stamp) { m_stamp = stamp; }

    int GetCount() const { return m_list.GetCount(); }
    CExchange* GetAt(int index) const { return m_list.GetAt(index); }

    // False when the file cannot be opened. A short last record ends the load; the complete
    // records before it are kept, LoadWarning() says where the file broke off and the stamp is
    // forgotten (kNoStamp).
    bool Load();
    QString LoadWarning() const { return m_loadWarning; }
    // Replaces the file atomically: on any failure the old file stays as it was.
    bool Save() const;

    void BeginRefresh() { m_list.BeginRefresh(1); }
    void UpdateExchange(const sExchangeServerRecord& exchange, const sExchangeParentRecord& parent);
    // Returns how many exchanges were deleted with their groups.
    int RemoveUnconfirmed() { return m_list.RemoveUnconfirmed(1); }

private:
    QString m_folder;
    int32_t m_stamp = kNoStamp;
    QString m_loadWarning;
    CCatalogueList<CExchange> m_list;
};

} // namespace kh
