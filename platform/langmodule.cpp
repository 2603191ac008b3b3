/*
 * Loads a language library, accepts it only when its version equals the build number, and then
 * looks up strings in the table it exports. The table is read in place, so the module object keeps
 * the library handle beside it.
 */
#include "platform/langmodule.h"

#include <QLibrary>

namespace kh {

std::unique_ptr<LanguageModule> LanguageModule::Load(const QString& path, uint32_t buildNumber, QString* why)
{
    auto lib = std::make_unique<QLibrary>(path);
    if (!lib->load()) {
        if (why)
            *why = lib->errorString();
        return nullptr;
    }
    auto version = reinterpret_cast<KhGetDLLVersionFn>(lib->resolve("GetDLLVersion"));
    if (!version) {
        if (why)
            *why = QStringLiteral("%1 has no GetDLLVersion").arg(path);
        return nullptr;
    }
    uint32_t v = version();
    if (v != buildNumber) {
        if (why)
            *why = QStringLiteral("%1 is for build %2, not %3").arg(path).arg(v).arg(buildNumber);
        // The library stays loaded, just not used: QLibrary's destructor does not unload it.
        return nullptr;
    }
    std::unique_ptr<LanguageModule> m(new LanguageModule);
    // The table is optional: without the export, or when it returns null, the count stays 0 and
    // String() finds nothing.
    if (auto table = reinterpret_cast<KhGetStringTableFn>(lib->resolve("GetStringTable"))) {
        uint32_t count = 0;
        m->m_strings = table(&count);
        m->m_count = m->m_strings ? count : 0;
    }
    m->m_lib = std::move(lib);
    return m;
}

LanguageModule::~LanguageModule() = default;

QString LanguageModule::String(uint32_t id) const
{
    // A linear scan in table order. An entry with null text is passed over, so a later one with
    // the same id can still match.
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_strings[i].id == id && m_strings[i].text)
            return QString::fromUtf16(m_strings[i].text);
    return {};
}

QString LanguageModuleFile(const QString& language)
{
    // Names match exactly, case included; another name gives a null string.
    if (language == u"Russian")
        return QStringLiteral("LNG_RU.so");
    if (language == u"Spanish")
        return QStringLiteral("LNG_SP.so");
    if (language == u"Deutsch")
        return QStringLiteral("LNG_DE.so");
    return {};
}

} // namespace kh
