// The built-in English string table.

#include "resources/resources.h"

#include "platform/langmodule.h"
#include "resources/resource.h"

#include <QDebug>

#include <mutex>
#include <unordered_map>

namespace kh::res {

namespace {

const std::unordered_map<uint32_t, const char16_t*>& BuiltIn()
{
    static const std::unordered_map<uint32_t, const char16_t*> table = {
        {IDS_PANE_TRAFFIC, u"In: 00000 Kb/Out: 00000 Kb"},
        {IDS_PANE_CONNECTION, u"Disconnected/00000 ms"},
        {IDS_PANE_CONNECTION_ICON, u"-"},
        {IDS_PANE_UTC_CLOCK, u"00/00/0000 00:00:00 UTC"},
        {IDS_PANE_LOCAL_CLOCK, u"00/00/0000 00:00:00 Local"},
        {IDS_MAINFRAME_TITLE, u"Kavel Halvora - "},
        {IDS_PANE_MESSAGES, u"No new message(s)              "},
        {IDS_PANE_RENDERER, u"  Direct2D  "},
        {IDS_READY, u"Ready"},
    };
    return table;
}

std::mutex g_lock;
std::unique_ptr<LanguageModule> g_module;

} // namespace

QString String(uint32_t id)
{
    {
        std::lock_guard g(g_lock);
        if (g_module) {
            QString s = g_module->String(id);
            if (!s.isNull())
                return s;
        }
    }
    auto it = BuiltIn().find(id);
    return it != BuiltIn().end() ? QString::fromUtf16(it->second) : QString();
}

void SetLanguageModule(std::unique_ptr<LanguageModule> module)
{
    std::lock_guard g(g_lock);
    g_module = std::move(module);
}

bool HasLanguageModule()
{
    std::lock_guard g(g_lock);
    return g_module != nullptr;
}

bool UseLanguage(const QString& language, const QString& folder)
{
    QString file = LanguageModuleFile(language);
    if (file.isEmpty())
        return false;
    QString why;
    auto module = LanguageModule::Load(folder + u'/' + file, KH_BUILD_NUMBER, &why);
    if (!module) {
        qInfo("language module not used: %s", qPrintable(why));
        return false;
    }
    SetLanguageModule(std::move(module));
    return true;
}

} // namespace kh::res
