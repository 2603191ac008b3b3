#pragma once
// Interface-language modules: shared libraries "LNG_RU.so", "LNG_SP.so", "LNG_DE.so" beside the
// program. A module is used only when its GetDLLVersion returns the program's build number;
// otherwise it is ignored and the built-in resources stay in use.

#include <cstdint>
#include <memory>

#include <QString>

extern "C" {
// One entry of a module's resource table; `text` is UTF-16 with a terminating NUL.
struct KhResourceString {
    uint32_t id;
    const char16_t* text;
};
// Exports of a module.
using KhGetDLLVersionFn = uint32_t (*)();
using KhGetStringTableFn = const KhResourceString* (*)(uint32_t* count);
}

class QLibrary;

namespace kh {

class LanguageModule {
public:
    // Loads `path`; null when it is missing, lacks GetDLLVersion or reports another build.
    // `why` receives the reason for the log.
    static std::unique_ptr<LanguageModule> Load(const QString& path, uint32_t buildNumber, QString* why = nullptr);
    ~LanguageModule();

    // The module's string with this id, or a null string when it has none.
    QString String(uint32_t id) const;

private:
    LanguageModule() = default;
    std::unique_ptr<QLibrary> m_lib;
    const KhResourceString* m_strings = nullptr;
    uint32_t m_count = 0;
};

// The module file for an interface language name ("Russian", "Spanish", "Deutsch"), or empty.
QString LanguageModuleFile(const QString& language);

} // namespace kh
