/*
 * Moves values between the running program and the settings sheet's block. CollectSystemSettings
 * gathers the feed, the server list, the main settings and the LCD lines into one block;
 * ApplySystemSettings compares that block with the edited copy and calls the feed's setters only
 * for groups that differ. The setters run first, then one save, then the test for a disconnect, so
 * that both the save and the next connection see every new value. Most of the main settings are
 * written back without a comparison.
 */
#include "shell/system/systemsettings.h"

#include "core/app/appcore.h"
#include "platform/codepage.h"
#include "platform/atomicfile.h"
#include "platform/msgbox.h"
#include "shell/settings/settings.h"

#include <algorithm>
#include <tuple>

namespace kh {

namespace {

// Where a connection goes: the manual server without a proxy, else the selected list entry;
// through the proxy when one is used.
auto Route(const sSystemSettings& v)
{
    // Values that do not matter for the chosen path are blanked, so editing them leaves the route
    // equal. With a manual server and no proxy, moving the list selection from 2 to 5 gives -1
    // both times. With a proxy in use the manual address and port drop out instead, even if
    // manualServer is set.
    const bool direct = v.manualServer && !v.useProxy;
    return std::make_tuple(direct, direct ? v.serverAddress : QString(), direct ? v.serverPort : uint16_t(0),
                           direct ? -1 : v.currentServer, v.useProxy, v.useProxy ? v.proxyAddress : QString(),
                           v.useProxy ? v.proxyPort : uint16_t(0), v.useProxy ? v.proxyType : 0u);
}

} // namespace

// Needs a core that already has its data feed, since the pointer is dereferenced at once.
sSystemSettings CollectSystemSettings(CAppCore& core, const sMainSettings& s, const sLcdSettings& lcd, int processorCount)
{
    const CDataFeed& feed = *core.DataFeed();
    sSystemSettings v;
    v.login = feed.GetLogin();
    v.manualServer = feed.IsManual();
    v.serverAddress = feed.ManualAddress();
    v.serverPort = feed.ManualPort();
    // The rows must keep the list's order: currentServer is an index into them and goes back to
    // the core as a number.
    for (const sServerRecord& r : core.Servers().Servers())
        v.servers << QStringLiteral("%1 : %2")
                         .arg(cp::FieldToQString(cp::Ansi, r.address, sizeof r.address))
                         .arg(int32_t(r.port));
    v.currentServer = feed.ServerIndex();
    v.savePassword = feed.SavePassword();
    v.useProxy = feed.UsesProxy();
    v.proxyAddress = feed.ProxyAddress();
    v.proxyPort = feed.ProxyPort();
    // Any type other than Socks4 shows as 2. Both blocks hold the mapped number, so the mapping
    // alone never counts as a change.
    v.proxyType = feed.ProxyType() == CFeedSettings::kProxySocks4 ? 1 : 2;
    v.showToasts = s.ShowToasts != 0;

    v.processorCount = processorCount;
    v.useProcessors = s.UseProcessors;
    v.maxBars = s.ChartMaxBars;
    v.magnet = s.Magnet != 0;
    v.syncCrossHairs = s.SyncCrossHairs != 0;
    v.msExport = s.EnableExport != 0;
    v.msEachQuote = s.EachQuotes != 0;
    v.msFolder = s.MSFolder.value_or(QString());

    v.lcd = lcd;

    v.enableTrade = s.EnableTrade != 0;
    v.tradeCompany = s.TradeCompany;
    v.tradeFolder = s.TradeFolder;
    return v;
}

sSettingsApplied ApplySystemSettings(const sSystemSettings& before, const sSystemSettings& after, CAppCore& core,
                                     sMainSettings& s)
{
    sSettingsApplied done;
    CDataFeed& feed = *core.DataFeed();

    bool feedChanged = false;
    if (after.manualServer != before.manualServer || after.serverAddress != before.serverAddress
        || after.serverPort != before.serverPort) {
        feed.SetManualServer(after.manualServer, after.serverAddress, after.serverPort);
        feedChanged = true;
    }
    if (after.currentServer != before.currentServer) {
        // The choice holds for this run; the list's file changes only with a new list.
        int index = after.currentServer;
        core.SelectServer(index);
        core.Servers().SetCurrent(index);
        feedChanged = true;
    }
    if (after.useProxy != before.useProxy || after.proxyAddress != before.proxyAddress
        || after.proxyPort != before.proxyPort || after.proxyType != before.proxyType) {
        feed.SetProxy(after.useProxy, after.proxyAddress, after.proxyPort, after.proxyType);
        feedChanged = true;
    }
    const bool loginChanged = after.login != before.login;
    if (loginChanged || after.savePassword != before.savePassword) {
        // The sheet has no password field: the password the feed holds goes with the login.
        // SetLogin saves every feed setting, the ones above too.
        feed.LoginFlow().Settings().savePassword = after.savePassword;
        feed.SetLogin(after.login, feed.GetURLInfo());
        done.feedSaved = true;
    } else if (feedChanged) {
        // Neither login nor savePassword changed, so nothing has saved the values set above yet.
        // Without an application key they stay in the feed unsaved, and feedSaved remains false.
        const QString appKey = feed.Settings().AppKey();
        if (!appKey.isEmpty()) {
            feed.SaveSettings(appKey);
            done.feedSaved = true;
        }
    }
    // A saved change alone does not end the connection: a new proxy port with the proxy off is
    // stored, but the route stays equal.
    if ((Route(after) != Route(before) || loginChanged) && feed.IsRunning()) {
        feed.Disconnect();
        done.reconnected = true;
    }

    s.ShowToasts = after.showToasts ? 1 : 0;
    s.UseProcessors = after.useProcessors;
    // A count outside the limits becomes the nearest limit, and that clamped count is also what
    // the core gets.
    s.ChartMaxBars = std::clamp(after.maxBars, CSettingsStore::kMinChartBars, CSettingsStore::kMaxChartBars);
    // History requests of this run ask for the new count.
    core.ChartMaxBars = s.ChartMaxBars;
    s.Magnet = after.magnet ? 1 : 0;
    s.SyncCrossHairs = after.syncCrossHairs ? 1 : 0;
    s.EnableExport = after.msExport ? 1 : 0;
    s.EachQuotes = after.msEachQuote ? 1 : 0;
    // The comparison keeps an untouched setting exactly as it was: a stored empty string would
    // otherwise turn into an unset one.
    if (after.msFolder != before.msFolder)
        s.MSFolder = after.msFolder.isEmpty() ? std::nullopt : std::optional<QString>(after.msFolder);
    s.EnableTrade = after.enableTrade ? 1 : 0;
    s.TradeCompany = after.tradeCompany;
    s.TradeFolder = after.tradeFolder;

    // The file is written only when the lines differ. A failed save is reported here and leaves
    // lcdSaved false; everything applied above stays applied.
    if (after.lcd != before.lcd) {
        QString error;
        CCallerTellsSaveFailure tells;
        done.lcdSaved = SaveLcdSettings(core.DataFolder(), after.lcd, &error);
        if (!done.lcdSaved)
            MessageBox(core.MessageBoxOwner(),
                       QStringLiteral("Cannot save the LCD keyboard's symbols (%1):\n%2")
                           .arg(QString::fromLatin1(sLcdSettings::kFileName), error),
                       QStringLiteral("Kavel Halvora"), MB_OK | MB_ICONWARNING);
    }
    return done;
}

} // namespace kh
