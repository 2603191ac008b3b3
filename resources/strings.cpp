// The built-in English string table.

#include "resources/resources.h"

#include "platform/langmodule.h"
#include "platform/threadsafety.h"
#include "resources/resource.h"
#include "resources/strings_internal.h"

#include <QDebug>

#include <mutex>
#include <unordered_map>

namespace kh::res {

namespace {

// The first built-in table String() searches, so an id repeated in a later table would still be
// answered from here. Plain string ids are keys as they stand, while dialog texts pack the dialog
// number above the control id: Login's "Save password" is DialogText(213, 1002) = 213 * 65536 +
// 1002 = 13960170.
const std::unordered_map<uint32_t, const char16_t*>& BuiltIn()
{
    // Built once, on the first call, with C++ making threads that arrive together wait for it; it
    // never changes afterwards, so lookups need no lock. If a key is listed twice, the map
    // silently keeps the first entry. Texts are stored raw: %d and %s are left for the user of the
    // text to fill, in the order written, %% becomes one percent sign in printf-style formatting,
    // and blanks at the ends belong to the text.
    static const std::unordered_map<uint32_t, const char16_t*> table = {
        {IDS_PANE_TRAFFIC, u"In: 00000 Kb/Out: 00000 Kb"},
        {IDS_PANE_CONNECTION, u"Disconnected/00000 ms"},
        {IDS_PANE_CONNECTION_ICON, u"-"},
        {IDS_PANE_UTC_CLOCK, u"00/00/0000 00:00:00 UTC"},
        {IDS_PANE_LOCAL_CLOCK, u"00/00/0000 00:00:00 Local"},
        {IDS_APP_CAPTION, u"Halvora"},
        {IDS_MAINFRAME_TITLE, u"Kavel Halvora - "},
        {IDS_PANE_MESSAGES, u"No new message(s)              "},
        {IDS_PANE_RENDERER, u"  Direct2D  "},
        {IDS_READY, u"Ready"},
        {IDS_HELP_FILE, u"khh.chm"},
        {IDS_MESSAGE_COUNT, u"%d message(s)"},
        {IDS_NEWS, u"News"},
        // Login (213)
        {DialogText(IDD_LOGIN, 0), u"Login"},
        {DialogText(IDD_LOGIN, IDC_LABEL + 0), u"Login:"},
        {DialogText(IDD_LOGIN, IDC_LABEL + 1), u"Password:"},
        {DialogText(IDD_LOGIN, 1002), u"Save password"},
        {DialogText(IDD_LOGIN, 1), u"OK"},
        {DialogText(IDD_LOGIN, 2), u"Cancel"},
        {DialogText(IDD_LOGIN, 1003), u"Request New Demo Account"},
        // Registration Form (262)
        {DialogText(IDD_REGISTRATION, 0), u"Registration Form"},
        {DialogText(IDD_REGISTRATION, IDC_LABEL + 0), u"Attention: Demo Account will access limited Ticker's number\n"
                                                      u"If You want to have more Tickers your need open Live account\n"
                                                      u"To open Live Account - please visit our Site: www.kavel.example"},
        {DialogText(IDD_REGISTRATION, IDC_LABEL + 1), u"Demo account information will sent to your EMail"},
        {DialogText(IDD_REGISTRATION, IDC_LABEL + 2), u"Name:"},
        {DialogText(IDD_REGISTRATION, IDC_LABEL + 3), u"Company:"},
        {DialogText(IDD_REGISTRATION, IDC_LABEL + 4), u"Address:"},
        {DialogText(IDD_REGISTRATION, IDC_LABEL + 5), u"EMail:"},
        {DialogText(IDD_REGISTRATION, IDC_LABEL + 6), u"Phone:"},
        {DialogText(IDD_REGISTRATION, IDC_LABEL + 7), u"Country:"},
        {DialogText(IDD_REGISTRATION, IDC_LABEL + 8), u"Zip Code:"},
        {DialogText(IDD_REGISTRATION, IDC_LABEL + 9), u"Notes:"},
        {DialogText(IDD_REGISTRATION, 1), u"Submit"},
        {DialogText(IDD_REGISTRATION, 2), u"Cancel"},
        // Demo Account Registration Completed (263)
        {DialogText(IDD_DEMO_ACCOUNT_INFO, 0), u"Demo Account Registration Completed"},
        {DialogText(IDD_DEMO_ACCOUNT_INFO, IDC_LABEL + 0), u"Your demo account's information was sent to EMail"},
        {DialogText(IDD_DEMO_ACCOUNT_INFO, 1152), u"Demo Account created\nLogin: %s\nPassword: %s"},
        {DialogText(IDD_DEMO_ACCOUNT_INFO, 1), u"Close"},
        // Update Information (264)
        {DialogText(IDD_UPDATE_INFO, 0), u"Update Information"},
        {DialogText(IDD_UPDATE_INFO, 1), u"Update Now"},
        {DialogText(IDD_UPDATE_INFO, 2), u"Cancel"},
        // Update Progress (265): the list's column titles under 0xFF00 + column
        {DialogText(IDD_UPDATE_PROGRESS, 0), u"Update Progress"},
        {DialogText(IDD_UPDATE_PROGRESS, IDC_LABEL + 0), u"File"},
        {DialogText(IDD_UPDATE_PROGRESS, IDC_LABEL + 1), u"Size"},
        {DialogText(IDD_UPDATE_PROGRESS, 1360), u"Start Download"},
        {DialogText(IDD_UPDATE_PROGRESS, 2), u"Cancel"},
        {IDS_UPDATE_LOADED, u"Total: Loaded %d %% (%d bytes of %d bytes)"},
        // EMail Settings (438)
        {DialogText(IDD_MAIL, 0), u"EMail Settings"},
        {DialogText(IDD_MAIL, IDC_LABEL + 0), u"SMTP server:"},
        {DialogText(IDD_MAIL, IDC_LABEL + 1), u"Port:"},
        {DialogText(IDD_MAIL, IDC_LABEL + 2), u"Login:"},
        {DialogText(IDD_MAIL, IDC_LABEL + 3), u"Password:"},
        {DialogText(IDD_MAIL, IDC_LABEL + 4), u"From:"},
        {DialogText(IDD_MAIL, IDC_LABEL + 5), u"To:"},
        {DialogText(IDD_MAIL, IDC_LABEL + 6), u"Subject:"},
        {DialogText(IDD_MAIL, 1292), u"Use SSL"},
        {DialogText(IDD_MAIL, 1043), u"Save as Default"},
        {DialogText(IDD_MAIL, 1051), u"Send Test Message"},
        {DialogText(IDD_MAIL, 1), u"OK"},
        {DialogText(IDD_MAIL, 2), u"Cancel"},
        // Send Test EMail (471)
        {DialogText(IDD_SEND_TEST_EMAIL, 0), u"Send Test EMail"},
        {DialogText(IDD_SEND_TEST_EMAIL, IDC_LABEL + 0), u"Send test EMail to:"},
        {DialogText(IDD_SEND_TEST_EMAIL, 1), u"OK"},
        {DialogText(IDD_SEND_TEST_EMAIL, 2), u"Cancel"},
        // Synthetic Symbols Manager (274)
        {DialogText(IDD_SYNT_MANAGER, 0), u"Synthetic Symbols Manager"},
        {DialogText(IDD_SYNT_MANAGER, IDC_LABEL + 0), u"Symbol"},
        {DialogText(IDD_SYNT_MANAGER, IDC_LABEL + 1), u"Description"},
        {DialogText(IDD_SYNT_MANAGER, 1), u"Close"},
        {DialogText(IDD_SYNT_MANAGER, 1067), u"Add"},
        {DialogText(IDD_SYNT_MANAGER, 1380), u"Modify"},
        {DialogText(IDD_SYNT_MANAGER, 1385), u"Delete"},
        {DialogText(IDD_SYNT_MANAGER, 1365), u"Help"},
        // Synthetic Symbol's Details (276)
        {DialogText(IDD_SYNT_DETAILS, 0), u"Synthetic Symbol's Details"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 0), u"Symbol's name:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 1), u"Digits:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 2), u"Description:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 3), u"Calculation:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 4), u"Value 1:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 5), u"Action:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 6), u"Symbol:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 7), u"Value 2:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 8), u"First symbol"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 9), u"Second symbol"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 10), u"Action between symbols:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 11), u"Constant:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_LABEL + 12), u"Spread:"},
        {DialogText(IDD_SYNT_DETAILS, IDC_SYNT_OPERATION + 0), u"+ (Plus)"},
        {DialogText(IDD_SYNT_DETAILS, IDC_SYNT_OPERATION + 1), u"- (Minus)"},
        {DialogText(IDD_SYNT_DETAILS, IDC_SYNT_OPERATION + 2), u"* (Multiply)"},
        {DialogText(IDD_SYNT_DETAILS, IDC_SYNT_OPERATION + 3), u"/ Divide"},
        {DialogText(IDD_SYNT_DETAILS, 1156), u"Use 1-st symbol"},
        {DialogText(IDD_SYNT_DETAILS, 1158), u"Use 2-nd symbol"},
        {DialogText(IDD_SYNT_DETAILS, 1071), u">>> Select"},
        {DialogText(IDD_SYNT_DETAILS, 1079), u">>> Select"},
        {DialogText(IDD_SYNT_DETAILS, 1), u"OK"},
        {DialogText(IDD_SYNT_DETAILS, 2), u"Cancel"},
        {DialogText(IDD_SYNT_DETAILS, 1365), u"Help"},
        {IDS_TOAST_AUTHORIZED, u"Authorized"},
        {IDS_TOAST_SERVER, u"Server: "},
        {IDS_TOAST_DISCONNECTED, u"Disconnected"},
        {IDS_FEED_TRAFFIC, u"In: %d Kb/Out: %d Kb"},
        {IDS_FEED_CONNECTED, u"Connected"},
        {IDS_FEED_NOT_LOGGED_IN, u"Not logged in"},
        {IDS_FEED_DISCONNECTED, u"Disconnected"},
    };
    return table;
}

// Held for each read or swap of g_module; the built-in tables are constant and are read without
// it.
kh::Mutex g_lock;
// Null means built-in texts only. The module is owned here, so a swap frees the one before it.
std::unique_ptr<LanguageModule> g_module KH_GUARDED_BY(g_lock);

} // namespace

// Asks only the module and never the built-in tables, so the id needs no entry in them: the
// caller's own text is the fallback.
QString Localised(uint32_t id, const QString& builtIn)
{
    // Kept through the module's String() call; otherwise another thread could swap the module and
    // free it in the middle of the lookup.
    std::lock_guard g(g_lock);
    if (g_module) {
        QString s = g_module->String(id);
        // Null stands for "no such text in the module"; an empty but non-null string counts as a
        // translation and is returned as it is.
        if (!s.isNull())
            return s;
    }
    return builtIn;
}

// Asks the module first, then seven built-in tables in a fixed order, and the first hit wins. With
// no module loaded, DialogText(IDD_ABOUT, 1) = 101 * 65536 + 1 = 6619137 misses BuiltIn() and is
// found in FrameStrings() as "OK".
QString String(uint32_t id)
{
    {
        // The inner block releases the lock before the table searches, which read nothing that
        // SetLanguageModule() can change.
        std::lock_guard g(g_lock);
        if (g_module) {
            QString s = g_module->String(id);
            if (!s.isNull())
                return s;
        }
    }
    // A miss in the module is no error: a partly translated module gets the English text for each
    // id it lacks.
    auto it = BuiltIn().find(id);
    // Without a length, fromUtf16 reads up to the terminating zero and copies the characters, so
    // the result does not point into the table.
    if (it != BuiltIn().end())
        return QString::fromUtf16(it->second);
    auto frame = FrameStrings().find(id);
    if (frame != FrameStrings().end())
        return QString::fromUtf16(frame->second);
    auto chart = ChartDialogStrings().find(id);
    if (chart != ChartDialogStrings().end())
        return QString::fromUtf16(chart->second);
    auto ind = IndicatorStrings().find(id);
    if (ind != IndicatorStrings().end())
        return QString::fromUtf16(ind->second);
    auto settings = SettingsStrings().find(id);
    if (settings != SettingsStrings().end())
        return QString::fromUtf16(settings->second);
    auto sheets = SheetStrings().find(id);
    if (sheets != SheetStrings().end())
        return QString::fromUtf16(sheets->second);
    // The last table: an id found nowhere gives a null QString, which a caller can tell from an
    // empty text with isNull(). A new table needs its own step in this chain, or its texts are
    // never found.
    auto quotes = QuoteWindowStrings().find(id);
    return quotes != QuoteWindowStrings().end() ? QString::fromUtf16(quotes->second) : QString();
}

// Works for lookups made from now on. Strings already handed out keep their old language, so a
// window has to ask again to change its texts.
void SetLanguageModule(std::unique_ptr<LanguageModule> module)
{
    std::lock_guard g(g_lock);
    // The assignment destroys the previous module while the lock is still held, so no lookup can
    // be inside it at that moment.
    g_module = std::move(module);
}

bool HasLanguageModule()
{
    std::lock_guard g(g_lock);
    // Only a snapshot: another thread may swap the module as soon as the lock is released.
    return g_module != nullptr;
}

// Each failure returns before SetLanguageModule(), so whatever was in use stays, including a
// module taken earlier. SetLanguageModule(nullptr) is the way back to the built-in texts.
bool UseLanguage(const QString& language, const QString& folder)
{
    QString file = LanguageModuleFile(language);
    // No file name for this language means there is nothing to load; unlike a failed load, this
    // exit logs nothing.
    if (file.isEmpty())
        return false;
    QString why;
    // Loaded without holding g_lock, so other threads can go on looking up texts meanwhile. The
    // build number goes along because a module is matched to the program by resource numbers,
    // which another build may use differently.
    auto module = LanguageModule::Load(folder + u'/' + file, KH_BUILD_NUMBER, &why);
    if (!module) {
        qInfo("language module not used: %s", qPrintable(why));
        return false;
    }
    // Takes g_lock itself, so this function must not hold it here.
    SetLanguageModule(std::move(module));
    return true;
}

} // namespace kh::res
