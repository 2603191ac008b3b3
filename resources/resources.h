#pragma once
// The resource table: strings looked up by number, from the loaded language module when there
// is one, else from the built-in English table.

#include <cstdint>
#include <memory>

#include <QString>

namespace kh {

class LanguageModule;

namespace res {

QString String(uint32_t id);
// The language module's text for `id`, else `builtIn` (texts kept outside the string table).
QString Localised(uint32_t id, const QString& builtIn);

// Loads the module for `language` ("Russian", "Spanish", "Deutsch") from `folder`; when it is
// missing or for another build the built-in resources stay. Returns whether it was taken.
bool UseLanguage(const QString& language, const QString& folder);
// Takes a loaded module (null = built-in resources).
void SetLanguageModule(std::unique_ptr<LanguageModule> module);
bool HasLanguageModule();

} // namespace res
} // namespace kh
