#pragma once
// What the "System Settings" command reads before the sheet opens and applies after it closed:
// the data feed's login, server and proxy values, the server list, the main frame's settings,
// the MetaStock export's values and the keyboard LCD's lines.

#include "shell/system/settingsdlg.h"

namespace kh {

class CAppCore;
struct sMainSettings;

sSystemSettings CollectSystemSettings(CAppCore& core, const sMainSettings& settings, const sLcdSettings& lcd,
                                      int processorCount);

struct sSettingsApplied {
    bool feedSaved = false;   // the feed's settings changed and were saved
    bool reconnected = false; // the route or the login changed: the connection starts again
    bool lcdSaved = false;    // "LCD.DAT" was written
};

// Applies what differs between `before` (as collected) and `after` (as the sheet left it):
// the feed's values, saved by the feed at once; the main frame's settings in memory (written
// when the program closes); the LCD's lines. A changed server, proxy or login ends the current
// connection, so the next one uses them.
sSettingsApplied ApplySystemSettings(const sSystemSettings& before, const sSystemSettings& after, CAppCore& core,
                                     sMainSettings& settings);

} // namespace kh
