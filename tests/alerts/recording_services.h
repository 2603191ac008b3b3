#pragma once
// The alerts' services as a test sees them: a clock it sets, a time zone it chooses, symbols it
// makes, and every effect recorded in the order it came.

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>
#include <QTimeZone>

#include "alerts/actioncontext.h"
#include "core/symbols/symbol.h"
#include "platform/filetime.h"
#include "platform/threadsafety.h"

namespace kh::alerts::test {

class RecordingServices : public IAlertServices {
public:
    RecordingServices() : zone(QTimeZone(QByteArrayLiteral("Europe/Berlin"))) {}

    bool DefaultMail(sMailSettings& mail) override
    {
        if (!defaultMail)
            return false;
        mail = *defaultMail;
        return true;
    }
    QString TradePortfolio() override { return portfolio; }
    FILETIME NowUtc() override { return now; }
    const LocalTimeZone& TimeZone() override { return zone; }
    CSymbol* FindOrCreateSymbol(const QString& name) override
    {
        auto& s = symbols[name];
        if (!s)
            s = std::make_unique<CSymbol>(name);
        return s.get();
    }
    QString SymbolOfScale(uint16_t) override { return scaleSymbol; }
    bool EditAlertSettings(CBaseAlert&) override { return confirm; }
    int ShowActionSheet(AlertActionContext&) override { return 1; }

    void BringToFront() override { Log(QStringLiteral("front")); }
    void PlaySound(const QString& path, bool loop, uint32_t stopAfterSec) override
    {
        Log(QStringLiteral("sound %1 loop=%2 stop=%3").arg(path).arg(loop).arg(stopAfterSec));
    }
    void ShowNotification(const QString& text) override { Log(QStringLiteral("popup ") + text); }
    void StartMail(sMailJob job) override
    {
        std::lock_guard g(lock);
        mails.push_back(job);
        effects.push_back(QStringLiteral("mail"));
    }
    void PlaceOrder(const OrderRecord& order) override
    {
        std::lock_guard g(lock);
        orders.push_back(order);
        effects.push_back(QStringLiteral("order"));
    }
    void RedrawAlertsWindow() override { Log(QStringLiteral("redraw")); }

    void Log(const QString& s)
    {
        std::lock_guard g(lock);
        effects.push_back(s);
    }
    // Sets the clock to a local wall time of the zone.
    void SetLocal(int y, int mo, int d, int h, int mi, int s)
    {
        now = FileTimeFromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), zone.Zone()));
    }

    kh::Mutex lock;
    std::vector<QString> effects;
    std::vector<sMailJob> mails;
    std::vector<OrderRecord> orders;
    std::map<QString, std::unique_ptr<CSymbol>> symbols;
    std::unique_ptr<sMailSettings> defaultMail;
    QString portfolio;
    FILETIME now = FileTimeFromDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()));
    LocalTimeZone zone;
    bool confirm = true;
    // The symbol of every price scale (tool alerts bind it).
    QString scaleSymbol;
};

} // namespace kh::alerts::test
