#include "shell/charts/availableindicators.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include <QFile>

#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/storefile.h"

namespace kh {

namespace {

// The categories in the order the dialog, the toolbar's sheet and the file list them; a
// category not named here follows them by number.
constexpr uint32_t kCategoryOrder[] = {kCatalogueTrend,   kCatalogueOscillators, kCatalogueGeneral,
                                       kCatalogueBillWilliams, kCatalogueNamed, kCatalogueElliott,
                                       kCatalogueBrisko,  kCataloguePatterns,    kCataloguePit};

size_t CategoryRank(uint32_t category)
{
    const auto* it = std::find(std::begin(kCategoryOrder), std::end(kCategoryOrder), category);
    return it != std::end(kCategoryOrder) ? size_t(it - std::begin(kCategoryOrder))
                                          : std::size(kCategoryOrder) + category;
}

constexpr size_t kRecordSize = sizeof(sIndicatorUsage);
constexpr size_t kHeaderSize = 8;
// Far more records than the program ever writes; a larger file is not read.
constexpr qint64 kMaxRecords = 100000;

} // namespace

QString sIndicatorUsage::Name() const
{
    // The record is packed: the name is copied out before it is read as text.
    char16_t text[kNameChars];
    std::memcpy(text, reinterpret_cast<const char*>(this) + offsetof(sIndicatorUsage, name), sizeof text);
    size_t n = 0;
    while (n < kNameChars && text[n])
        ++n;
    return cp::Utf16Units(std::u16string_view(text, n));
}

AvailableIndicators::Load AvailableIndicators::Build(const QString& dataFolder, const CChartObjectKinds& kinds)
{
    const QString folder = dataFolder.endsWith(QLatin1Char('/')) ? dataFolder : dataFolder + QLatin1Char('/');
    m_path = folder + QLatin1String(kFileName);
    struct sListed {
        uint32_t kind;
        sCatalogueEntry entry;
    };
    std::vector<sListed> listed;
    for (uint32_t kind : kinds.Ids()) {
        const sCatalogueEntry entry = kinds.IdentityOf(kind).catalogue;
        if (entry.category != 0 && entry.category <= kMaxCategory && entry.name)
            listed.push_back({kind, entry});
    }
    std::sort(listed.begin(), listed.end(), [](const sListed& a, const sListed& b) {
        return std::tuple(CategoryRank(a.entry.category), a.entry.position, a.kind) <
               std::tuple(CategoryRank(b.entry.category), b.entry.position, b.kind);
    });
    for (const sListed& l : listed)
        Add((l.entry.category << 20) | l.kind, l.entry.name, l.entry.shortNames, l.entry.aliases);
    return LoadUsage();
}

void AvailableIndicators::Add(uint32_t id, const char16_t* format, const char16_t* shortNames,
                              std::span<const sCatalogueAlias> aliases)
{
    if (shortNames)
        m_shortNames[id & 0xFFFFF] = QString::fromUtf16(shortNames).split(u' ', Qt::SkipEmptyParts);
    if (!aliases.empty())
        m_aliases[id & 0xFFFFF] = aliases;
    auto entry = std::make_unique<sIndicatorUsage>();
    entry->id = id;
    // Formatting a literal without arguments: only "%%" changes.
    size_t out = 0;
    for (const char16_t* p = format; *p && out + 1 < sIndicatorUsage::kNameChars; ++p) {
        if (p[0] == u'%' && p[1] == u'%')
            ++p;
        entry->name[out++] = *p;
    }
    m_entries.push_back(std::move(entry));
}

QStringList AvailableIndicators::ShortNames(uint32_t kind) const
{
    const auto it = m_shortNames.find(kind & 0xFFFFF);
    return it != m_shortNames.end() ? it->second : QStringList();
}

std::span<const sCatalogueAlias> AvailableIndicators::Aliases(uint32_t kind) const
{
    const auto it = m_aliases.find(kind & 0xFFFFF);
    return it != m_aliases.end() ? it->second : std::span<const sCatalogueAlias>();
}

const sIndicatorUsage* AvailableIndicators::FindById(uint32_t kind) const
{
    kind &= 0xFFFFF;
    for (const auto& e : m_entries)
        if (e->Kind() == kind)
            return e.get();
    return nullptr;
}

void AvailableIndicators::CountUse(uint32_t kind) { CountUse(kind, FileTimeNow()); }

void AvailableIndicators::CountUse(uint32_t kind, FILETIME when)
{
    auto* e = const_cast<sIndicatorUsage*>(FindById(kind));
    if (!e)
        return;
    // A count read from a file may already stand at the top of the range.
    if (e->uses < std::numeric_limits<int32_t>::max())
        ++e->uses;
    e->lastUse = when;
}

void AvailableIndicators::PlaceInTop(const sIndicatorUsage& record)
{
    for (int j = 0; j < kTopCount; ++j) {
        if (m_top[size_t(j)].uses < record.uses) {
            std::move_backward(m_top.begin() + j, m_top.end() - 1, m_top.end());
            m_top[size_t(j)] = record;
            // The name comes from the file: it ends inside its field whatever the file held.
            m_top[size_t(j)].name[sIndicatorUsage::kNameChars - 1] = 0;
            return;
        }
    }
}

AvailableIndicators::Load AvailableIndicators::LoadUsage()
{
    QByteArray bytes;
    switch (ReadStoreFile(m_path, qint64(kHeaderSize) + kMaxRecords * qint64(kRecordSize), bytes)) {
    case StoreFileOpen::Missing:
        return Load::Missing;
    case StoreFileOpen::Refused:
        return Load::Damaged;
    case StoreFileOpen::Opened:
        break;
    }
    RecordReader r(bytes);
    r.U32();  // the format word is not looked at
    const uint32_t count = r.U32();
    if (!r.Ok())
        return Load::Damaged;
    // A count that disagrees with the size marks the file damaged, but the whole records read
    // before the disagreement still count.
    const uint64_t whole = r.Remaining() / kRecordSize;
    const bool agrees = uint64_t(count) * kRecordSize == r.Remaining();
    for (uint64_t i = 0; i < std::min<uint64_t>(count, whole); ++i) {
        sIndicatorUsage record;
        r.Raw(record);
        auto* entry = const_cast<sIndicatorUsage*>(FindById(record.Kind()));
        if (!entry)
            continue;
        entry->uses = record.uses;
        entry->lastUse = record.lastUse;
        if (record.uses > 0)
            PlaceInTop(record);
    }
    return agrees ? Load::Read : Load::Damaged;
}

bool AvailableIndicators::SaveUsage() const
{
    RecordWriter w;
    w.U32(1).U32(uint32_t(m_entries.size()));
    for (const auto& e : m_entries)
        w.Raw(*e);
    return WriteFileAtomically(m_path, w.ToByteArray());
}

} // namespace kh
