/*
 * Keeps one process-wide maker in a function-local static, so registrations made during static
 * initialization find it already set up.
 */
#include "shell/alertshook.h"

namespace kh {

namespace {

AlertsWindowMaker& Maker()
{
    static AlertsWindowMaker maker = nullptr;
    return maker;
}

} // namespace

AlertsWindowMaker RegisteredAlertsWindow()
{
    return Maker();
}

bool RegisterAlertsWindow(AlertsWindowMaker maker)
{
    if (Maker())
        return false;
    Maker() = maker;
    return true;
}

} // namespace kh
