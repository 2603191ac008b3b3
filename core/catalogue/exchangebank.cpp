/*
 * Keeps the exchange list in memory and moves it between server records and the catalogue file.
 * Load fills the bank from fixed-size records, UpdateExchange overwrites or appends entries by id
 * during a refresh, and Save writes the stamp and the whole list back. The synthetic exchange sits
 * at index 0, outside the refresh.
 */
#include "core/catalogue/exchangebank.h"
#include "platform/codepage.h"

#include <QFile>

#include "platform/record.h"

namespace kh {

namespace {

QString FromWide(const std::u16string& s)
{
    return cp::Utf16Units(s);
}

std::u16string_view ToWide(const QString& s)
{
    // The view borrows the string's buffer, so the string must outlive it and stay unchanged;
    // Write passes members for that reason.
    return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())};
}

} // namespace

CExchange::CExchange(uint32_t id) : m_id(id)
{
    m_kind = kExchange;
}

CExcGroup* CExchange::FindOrAddGroup(const QString& name, bool* created)
{
    if (created)
        *created = false;
    for (const auto& g : m_groups)
        if (g->GetName() == name)
            return g.get();
    try {
        m_groups.push_back(std::make_unique<CExcGroup>(name));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (created)
        *created = true;
    return m_groups.back().get();
}

void CExchange::RemoveAllGroups()
{
    m_groups.clear();
}

bool CExchange::Read(QIODevice& file)
{
    uint8_t buf[sizeof(sExchangeFileRecord)];
    // The whole record is read into a buffer first, so a short file leaves this exchange's fields
    // untouched.
    if (!ReadExact(file, buf, sizeof buf))
        return false;
    RecordReader r(buf, sizeof buf);
    m_id = r.U32();
    m_shortName = FromWide(r.WideField(32));
    m_name = FromWide(r.WideField(256));
    m_parentId = r.U32();
    m_parentName = FromWide(r.WideField(32));
    return r.Ok();
}

bool CExchange::Write(QIODevice& file) const
{
    RecordWriter w;
    w.U32(m_id).WideField(ToWide(m_shortName), 32).WideField(ToWide(m_name), 256);
    w.U32(m_parentId).WideField(ToWide(m_parentName), 32);
    // The size check ties the fields written above to the file layout: 4 + 64 + 512 + 4 + 64 = 648
    // bytes.
    return w.Size() == sizeof(sExchangeFileRecord) && WriteExact(file, w.Data().data(), w.Size());
}

void CExchange::Update(const sExchangeServerRecord& exchange, const sExchangeParentRecord& parent)
{
    m_shortName = FieldText(cp::CodePage::Cp1251, exchange.shortName);
    m_name = FieldText(cp::CodePage::Cp1251, exchange.name);
    m_confirmed = true;
    m_parentId = parent.parentId;
    m_parentName = FieldText(cp::Ansi, parent.parentName);
}

CExchangeBank::CExchangeBank()
{
    // Must be the first entry appended: the refresh and the removal both start at index 1 and so
    // pass over it.
    auto synthetic = std::make_unique<CExchange>(CExchange::kSyntheticId);
    synthetic->SetShortName(QStringLiteral("Synthetic"));
    synthetic->SetName(QStringLiteral("Synthetic (Custom) symbols"));
    m_list.Append(std::move(synthetic));
}

QString CExchangeBank::FilePath() const
{
    return CatalogueFilePath(m_folder, kFileName);
}

bool CExchangeBank::Load()
{
    // Entry 0 already stands for the synthetic exchange.
    const bool opened = LoadCatalogueFile<CExchange>(FilePath(), &m_stamp, sizeof m_stamp, [this](std::unique_ptr<CExchange> e) {
        // Save writes entry 0 along with the rest, so the file carries a synthetic record too;
        // without this test each load would add a duplicate.
        if (e->Id() != CExchange::kSyntheticId)
            m_list.Append(std::move(e));
    }, m_loadWarning);
    // A damaged file lost records its stamp still vouches for: the next login fetches the list.
    if (!m_loadWarning.isEmpty())
        m_stamp = kNoStamp;
    return opened;
}

bool CExchangeBank::Save() const
{
    return SaveCatalogue(FilePath(), &m_stamp, sizeof m_stamp, m_list);
}

void CExchangeBank::UpdateExchange(const sExchangeServerRecord& exchange, const sExchangeParentRecord& parent)
{
    if (CExchange* e = m_list.FindById(exchange.id)) {
        e->Update(exchange, parent);
        return;
    }
    auto e = std::make_unique<CExchange>(exchange.id);
    e->Update(exchange, parent);
    m_list.Append(std::move(e));
}

} // namespace kh
