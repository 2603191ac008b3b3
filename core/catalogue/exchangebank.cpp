#include "core/catalogue/exchangebank.h"

#include <QFile>

#include "platform/record.h"

namespace kh {

namespace {

QString FromWide(const std::u16string& s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

std::u16string_view ToWide(const QString& s)
{
    return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())};
}

} // namespace

CExchange::CExchange(uint32_t id) : m_id(id)
{
    m_kind = kExchange;
}

CExchange::~CExchange()
{
    RemoveAllGroups();
}

CExcGroup* CExchange::FindOrAddGroup(const QString& name, bool* created)
{
    for (int i = 0, n = m_groups.GetCount(); i < n; ++i) {
        auto* g = static_cast<CExcGroup*>(m_groups.GetAt(i));
        if (g && g->GetName() == name) {
            if (created)
                *created = false;
            return g;
        }
    }
    auto* g = new CExcGroup(name);
    if (!m_groups.Add(g)) {
        delete g;
        if (created)
            *created = false;
        return nullptr;
    }
    if (created)
        *created = true;
    return g;
}

void CExchange::RemoveAllGroups()
{
    for (int i = m_groups.GetCount() - 1; i >= 0; --i)
        delete static_cast<CExcGroup*>(m_groups.GetAt(i));
    m_groups.RemoveAll();
}

bool CExchange::Read(QIODevice& file)
{
    uint8_t buf[sizeof(sExchangeFileRecord)];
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
    auto* synthetic = new CExchange(CExchange::kSyntheticId);
    synthetic->SetShortName(QStringLiteral("Synthetic"));
    synthetic->SetName(QStringLiteral("Synthetic (Custom) symbols"));
    m_list.Append(synthetic);
}

QString CExchangeBank::FilePath() const
{
    return CatalogueFilePath(m_folder, kFileName);
}

bool CExchangeBank::Load()
{
    m_loadWarning.clear();
    QFile file(FilePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    int32_t stamp = 0;
    if (ReadExact(file, &stamp, sizeof stamp))
        m_stamp = stamp;
    else if (file.size() > 0)
        m_loadWarning = QStringLiteral("%1: the stamp is cut short").arg(FilePath());
    for (;;) {
        const qint64 at = file.pos();
        auto* e = new CExchange(0);
        if (!e->Read(file)) {
            delete e;
            if (file.pos() != at)
                m_loadWarning = QStringLiteral("%1: short record at offset %2; the rest is ignored")
                                    .arg(FilePath())
                                    .arg(at);
            break;
        }
        // Entry 0 already stands for the synthetic exchange.
        if (e->Id() == CExchange::kSyntheticId || !m_list.Append(e))
            delete e;
    }
    if (!m_loadWarning.isEmpty())
        qWarning("%s", qPrintable(m_loadWarning));
    return true;
}

bool CExchangeBank::Save() const
{
    return SaveCatalogueFile(FilePath(), &m_stamp, sizeof m_stamp, m_list);
}

void CExchangeBank::UpdateExchange(const sExchangeServerRecord& exchange, const sExchangeParentRecord& parent)
{
    if (CExchange* e = m_list.FindById(exchange.id)) {
        e->Update(exchange, parent);
        return;
    }
    auto* e = new CExchange(exchange.id);
    e->Update(exchange, parent);
    m_list.Append(e);
}

} // namespace kh
