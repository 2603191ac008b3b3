#pragma once
// Alert services that do nothing on screen: for tools that read and write alerts without a
// program around them (the store's fuzz target and seeds, the benchmarks). Symbols are made
// by name and kept here.

#include <map>
#include <memory>

#include <QTimeZone>

#include "alerts/actioncontext.h"
#include "core/symbols/symbol.h"
#include "platform/filetime.h"

namespace kh::alerts {

class CQuietAlertServices : public IAlertServices {
public:
    bool DefaultMail(sMailSettings&) override { return false; }
    QString TradePortfolio() override { return {}; }
    FILETIME NowUtc() override { return now; }
    const LocalTimeZone& TimeZone() override { return m_zone; }
    CSymbol* FindOrCreateSymbol(const QString& name) override
    {
        auto& s = m_symbols[name];
        if (!s)
            s = std::make_unique<CSymbol>(name);
        return s.get();
    }
    bool EditAlertSettings(CBaseAlert&) override { return false; }
    int ShowActionSheet(AlertActionContext&) override { return 2; }
    void BringToFront() override {}
    void PlaySound(const QString&, bool, uint32_t) override {}
    void ShowNotification(const QString&) override { ++notifications; }
    void StartMail(sMailJob) override {}
    void PlaceOrder(const OrderRecord&) override {}
    void RedrawAlertsWindow() override {}

    FILETIME now = 0;
    int notifications = 0;

private:
    LocalTimeZone m_zone{QTimeZone::utc()};
    std::map<QString, std::unique_ptr<CSymbol>> m_symbols;
};

} // namespace kh::alerts
