/*
 * Looks for a session bus through two environment variables and a stat call, without connecting to
 * one.
 */
#include "platform/sessionbus.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace kh {

bool HasSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A set but empty variable counts as unset.
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace kh
