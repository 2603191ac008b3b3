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

AlertsWindowMaker SetAlertsWindowMaker(AlertsWindowMaker maker)
{
    AlertsWindowMaker previous = Maker();
    Maker() = maker;
    return previous;
}

} // namespace kh
