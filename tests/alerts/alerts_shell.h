/*
 * Plays the program around the alerts window: Shell() hands out callbacks that read a test's
 * inputs from ShellRecorder and record what the window asks for. The callbacks hold a pointer to
 * the recorder, so it must outlive every shell it gave out. The helpers below find open pop-ups
 * and answer modal dialogs from a timer; a DialogAnswer has to exist before the call that opens
 * its dialog, because a modal call returns only once the dialog is closed.
 */
#pragma once
// The shell the alerts window is given, as a test gives it: its own clock, symbols it makes,
// and orders, mails, chart refreshes and opened charts recorded.

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QDialog>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>

#include <functional>

#include "alerts/services.h"
#include "core/symbols/symbol.h"
#include "core/symbols/symbolrecord.h"
#include "platform/threadsafety.h"

namespace kh::alerts::test {

struct ShellRecorder {
    ShellRecorder() : zone(QTimeZone(QByteArrayLiteral("Europe/Berlin"))) {}

    sAlertsShell Shell()
    {
        sAlertsShell s;
        s.zone = zone;
        s.nowUtc = [this] { return now.load(); };
        s.findOrCreateSymbol = [this](const QString& name) { return Symbol(name); };
        // Orders and mails are recorded under the lock; the other callbacks take none and must not
        // run at the same time as each other.
        s.placeOrder = [this](const OrderRecord& o) {
            std::lock_guard g(lock);
            orders.push_back(o);
        };
        // Sending always succeeds and leaves the error text untouched.
        s.sendEMail = [this](const QString& body, QString&, const sMailSettings&) {
            std::lock_guard g(lock);
            mails.push_back(body);
            return true;
        };
        // An unknown name gives an empty vector, and the lookup adds that empty entry to the map.
        s.readDefault = [this](const QString& name) { return defaults[name]; };
        s.writeDefault = [this](const QString& name, const void* data, size_t size) {
            const auto* b = static_cast<const uint8_t*>(data);
            defaults[name] = std::vector<uint8_t>(b, b + size);
        };
        // An empty `picked` acts as a cancelled choice and leaves the symbol alone.
        s.selectSymbol = [this](QString& symbol, QWidget*) {
            if (picked.isEmpty())
                return false;
            symbol = picked;
            return true;
        };
        s.openChartDialog = [this](const QString& symbol) { openedCharts.push_back(symbol); };
        s.refreshSymbolCharts = [this](const QString& symbol) { refreshed.push_back(symbol); };
        return s;
    }

    // Creates the symbol on first use and returns the same one afterwards. The map owns it through
    // a unique_ptr, so the pointer stays valid while more symbols are added.
    CSymbol* Symbol(const QString& name)
    {
        auto& s = symbols[name];
        if (!s) {
            s = std::make_unique<CSymbol>(name);
            sSymbolInfoHead h{};
            // Starts from the symbol's own record, so that only the decimals and the quote kind
            // change.
            h.record = s->GetRecord();
            h.record.decimals = 4;
            h.record.quoteKind = 1;
            s->SetFromFeed(h);
        }
        return s.get();
    }
    // The second price lies two units of the fourth decimal above the bid: 1.2500 goes with
    // 1.2502.
    void Quote(const QString& name, float bid) { Symbol(name)->OnQuote(bid, bid + 0.0002f, now.load()); }

    kh::Mutex lock;
    // Starts at 09:00 UTC, which is 10:00 in the Berlin zone on that winter date.
    std::atomic<FILETIME> now{FileTimeFromDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()))};
    LocalTimeZone zone;
    std::map<QString, std::unique_ptr<CSymbol>> symbols;
    std::vector<OrderRecord> orders;
    std::vector<QString> mails;
    std::map<QString, std::vector<uint8_t>> defaults;
    QString picked;
    std::vector<QString> openedCharts;
    std::vector<QString> refreshed;
};

// The alert pop-ups open now.
inline std::vector<QMessageBox*> Popups()
{
    std::vector<QMessageBox*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->objectName() == QStringLiteral("AlertNotification")
                                                           && box->isVisible())
            out.push_back(box);
    return out;
}

// Popups() returns a finished list, so closing boxes does not disturb the loop.
inline void CloseAllPopups()
{
    for (QMessageBox* box : Popups())
        box->done(QMessageBox::Ok);
}

// Answers the next modal dialog that opens (a dialog already answered is passed over): the
// action runs on it once. Keep the object alive while the dialog may open.
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(QDialog*)> action) : m_action(std::move(action)) { Schedule(); }
    bool Answered() const { return m_answered; }
    QString SeenId() const { return m_seen; }

private:
    void Schedule()
    {
        // The timer also fires inside a modal dialog's own event loop, which is how the answer
        // gets in while the opener waits. Tied to m_context, a pending tick is dropped when this
        // object goes.
        QTimer::singleShot(5, &m_context, [this] { Tick(); });
    }
    void Tick()
    {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // With no visible modal dialog yet, it looks again in 5 ms; once answered, the polling
        // ends.
        if (!dlg || !dlg->isVisible() || m_answered) {
            if (!m_answered)
                Schedule();
            return;
        }
        // Flag and id are stored before the action, which may close the dialog or run another
        // event loop.
        m_answered = true;
        m_seen = dlg->objectName();
        m_action(dlg);
    }
    QObject m_context;
    std::function<void(QDialog*)> m_action;
    bool m_answered = false;
    QString m_seen;
};

template <class W>
W* Control(QWidget* dlg, int id)
{
    // Controls carry their id as object name in decimal; the result is null if none of type W
    // matches.
    return dlg->findChild<W*>(QString::number(id));
}

} // namespace kh::alerts::test
