/*
 * Owns the recorders, day profiles and footprint histories and routes ticks, server messages and
 * symbol ids to them. Open makes the recorder and the profile before the history that points to
 * both, loads what the files hold and then asks the server for the rest. Ticks are matched by
 * symbol id and go to the recorder, then to the profiles, then to the histories, which pull their
 * points from the recorder. Server replies are matched by name and the item's settings instead, so
 * an item must be in its list before its request goes out.
 */
#include "core/profiles/dhistorystore.h"

#include <QFile>

#include "core/feed/feedrequests.h"
#include "core/history/historybank.h"
#include "core/kit/wirelog.h"
#include "core/symbols/symbol.h"
#include "platform/storefile.h"

namespace kh {

CDHistoryStore::CDHistoryStore(const QString& dataFolder, IIntradayHost& host, IFeedRequests& requests)
    : m_folder(dataFolder), m_host(host), m_requests(requests)
{
}

CDHistoryStore::~CDHistoryStore()
{
    // SaveAll sets the flag, so a store already saved at shut-down is not written a second time.
    if (!m_saved)
        SaveAll();
}

QString CDHistoryStore::DayProfilePath(const QString& dataFolder, const QString& name, float step)
{
    const QString component = HistoryFileComponent(name);
    if (component.isEmpty())
        return {};
    // One pass: a '%' of the checked name is not a place holder.
    return dataFolder + QStringLiteral("DayProfiles/") + QStringLiteral("%1_%2.DPD").arg(component, StepPattern(step));
}

// The step goes in as its exact bits while Matches allows a small difference, so the step first
// opened names the file. A component of EURUSD with period 60, step 0.5 and filter 0 gives
// EURUSD_60_3F000000_0.DHD.
QString CDHistoryStore::DHistoryPath(const QString& dataFolder, const QString& name, int32_t period, float step,
                                     int32_t filter)
{
    const QString component = HistoryFileComponent(name);
    if (component.isEmpty())
        return {};
    return dataFolder + QStringLiteral("DHistories/") +
           QStringLiteral("%1_%2_%3_%4.DHD").arg(component, QString::number(period), StepPattern(step), QString::number(filter));
}

void CDHistoryStore::Damaged(const QString& path, const QString& why)
{
    // Set aside first, because the item keeps this path and its next save would write over the old
    // data.
    SetFileAside(path);
    const QString text = QStringLiteral("%1: %2; kept as .bad, it starts empty").arg(path, why);
    qWarning("intraday: %s", qPrintable(text));
    m_host.ReportDamagedIntradayFile(text);
}

sSymbolTicks* CDHistoryStore::FindRecorder(const QString& name) const
{
    for (const auto& r : m_recorders)
        if (r->name == name)
            return r.get();
    return nullptr;
}

CDayProfile* CDHistoryStore::FindDayProfile(const QString& name, float step) const
{
    for (const auto& p : m_profiles)
        if (p->Matches(name, step))
            return p.get();
    return nullptr;
}

CDHistory* CDHistoryStore::FindHistory(const QString& name, int32_t period, float step, int32_t filter) const
{
    // The lock covers the search only. The returned pointer outlives it because the vector holds
    // unique_ptrs: when the list grows, the pointers move and the histories stay where they are.
    std::lock_guard lock(m_lock);
    for (const auto& h : m_histories)
        if (h->Matches(name, period, step, filter))
            return h.get();
    return nullptr;
}

sSymbolTicks* CDHistoryStore::FindOrCreateRecorder(const QString& name, CSymbol* symbol)
{
    if (sSymbolTicks* r = FindRecorder(name))
        return r;
    auto r = std::make_unique<sSymbolTicks>(name);
    // Id 0 keeps ticks away from the recorder until SetSymbolId brings the real one.
    r->id = symbol ? symbol->GetId() : 0;
    m_recorders.push_back(std::move(r));
    return m_recorders.back().get();
}

CDayProfile* CDHistoryStore::FindOrCreateDayProfile(const QString& name, float step, CSymbol* symbol)
{
    if (CDayProfile* p = FindDayProfile(name, step))
        return p;
    auto p = std::make_unique<CDayProfile>(name, step);
    p->SetFilePath(DayProfilePath(m_folder, name, step));
    QString why;
    // A missing file is normal for a new item and goes unreported.
    if (p->Load(&why) == CDayProfile::LoadResult::Damaged)
        Damaged(p->FilePath(), why);
    p->SetSymbol(symbol);
    p->SetSymbolId(symbol ? symbol->GetId() : 0);
    m_profiles.push_back(std::move(p));
    // Sent once the profile is in the list, since OnDayProfile looks for the receiver there.
    m_requests.SendRecorderSubscribe(name, step);
    return m_profiles.back().get();
}

CDHistory* CDHistoryStore::Open(const QString& name, int32_t period, float step, int32_t filter)
{
    // These refusals come before anything is made, so a rejected call leaves no recorder, profile
    // or request behind.
    if (period < 0 || !IsUsableStep(step) || HistoryFileComponent(name).isEmpty())
        return nullptr;
    // Clamped before the search: a history stores period 0 as 1, and Matches compares with the
    // stored value.
    period = std::max(period, 1);
    CSymbol* symbol = m_host.FindOrCreateSymbol(name);
    const uint32_t id = symbol ? symbol->GetId() : 0;
    // Histories of one name share the recorder, and those of one name and step share the day
    // profile, so both are looked up before they are made.
    sSymbolTicks* recorder = FindOrCreateRecorder(name, symbol);
    CDayProfile* profile = FindOrCreateDayProfile(name, step, symbol);
    if (CDHistory* h = FindHistory(name, period, step, filter))
        return h;

    auto h = std::make_unique<CDHistory>(name, period, step, filter);
    h->SetFilePath(DHistoryPath(m_folder, name, period, step, filter));
    QString why;
    // Loaded before the request is sent, because the request carries the time of the last bar
    // held. With no bars that time is 0.
    if (h->Load(&why) == CDHistory::LoadResult::Damaged)
        Damaged(h->FilePath(), why);
    h->SetSymbolId(id);
    h->SetRecorder(recorder);
    h->SetDayProfile(profile);
    CDHistory* history = h.get();
    {
        std::lock_guard lock(m_lock);
        m_histories.push_back(std::move(h));
    }
    m_requests.SendRecorderRequest(name, uint32_t(period), step, history->GetLastBarTime(), uint32_t(filter));
    return history;
}

void CDHistoryStore::OnQuote(uint32_t id, float bid, float ask, int32_t side, FILETIME time)
{
    // A quote counts as volume 1 at the mid price: 10.0 and 10.5 become 10.25. Histories with a
    // filter above 1 therefore skip quotes.
    OnTick(id, (bid + ask) * 0.5f, 1, side, time, true);
}

void CDHistoryStore::OnTrade(uint32_t id, float price, int32_t volume, int32_t side, FILETIME time)
{
    OnTick(id, price, volume, side, time, false);
}

void CDHistoryStore::OnTick(uint32_t id, float price, int32_t volume, int32_t side, FILETIME time, bool quote)
{
    // Id 0 is every symbol whose record has not come yet.
    if (id == 0 || m_recorders.empty())
        return;
    // The recorder comes first: the histories read their points from it, so the tick has to be
    // stored before they build.
    for (const auto& r : m_recorders) {
        if (r->id == id) {
            // A quote's side is whether the mid rose.
            if (quote)
                side = price > r->LastPrice() ? 1 : 0;
            // The side is settled before this call, which replaces the price it was compared with.
            // Mids of 10.0, 10.5 and 10.5 on a new recorder give sides 1, 1 and 0, the first
            // against a last price of 0. The profiles below get the same side.
            r->AddTick(price, volume, side, time);
            break;
        }
    }
    for (const auto& p : m_profiles)
        if (p->SymbolId() == id)
            p->AddTick(price, volume, side, time);
    // Each history keeps its own read position, so different periods and filters consume the same
    // points independently.
    for (const auto& h : OwnHistories())
        if (h->SymbolId() == id)
            h->Build();
}

bool CDHistoryStore::OnDayProfile(const QString& name, float step, std::span<const uint8_t> payload)
{
    // A message for an item that was not opened is turned away without a warning; a payload the
    // profile refuses is noted.
    CDayProfile* p = FindDayProfile(name, step);
    if (!p)
        return false;
    QString why;
    if (!p->ApplyServerProfile(payload, &why)) {
        static CWireWarning dropped("intraday");
        dropped.Note(QStringLiteral("day profile of %1 dropped: %2").arg(WireText(name), why));
        return false;
    }
    return true;
}

bool CDHistoryStore::OnRecorderData(const QString& name, uint32_t period, float step, uint32_t filter,
                                    std::span<const uint8_t> payload)
{
    // The request carried them as 32-bit words; they come back the same.
    CDHistory* h = FindHistory(name, int32_t(period), step, int32_t(filter));
    if (!h)
        return false;
    QString why;
    if (!h->MergeServerBars(payload, &why)) {
        static CWireWarning dropped("intraday");
        dropped.Note(QStringLiteral("footprint bars of %1 dropped: %2").arg(WireText(name), why));
        return false;
    }
    return true;
}

void CDHistoryStore::ResendRequests()
{
    for (const auto& p : m_profiles)
        m_requests.SendRecorderSubscribe(p->Name(), p->Step());
    // The last bar's time is read anew here, so after a break the server is asked from the bar
    // held now and not from the one held at opening.
    for (const auto& h : OwnHistories())
        m_requests.SendRecorderRequest(h->Name(), uint32_t(h->Period()), h->PriceStep(), h->GetLastBarTime(),
                                       uint32_t(h->Filter()));
}

void CDHistoryStore::SetSymbolId(const QString& name, uint32_t id)
{
    // OnTick compares the id of recorder, profiles and histories separately, so all items of a
    // name must change together. A history left at 0 would not build although its recorder fills.
    if (sSymbolTicks* r = FindRecorder(name))
        r->id = id;
    for (const auto& p : m_profiles)
        if (p->Name() == name)
            p->SetSymbolId(id);
    for (const auto& h : OwnHistories())
        if (h->Name() == name)
            h->SetSymbolId(id);
}

void CDHistoryStore::SaveAll()
{
    // Set before the writing, so the destructor does not try again even when a file fails. A
    // failed item is logged and the others are still written.
    m_saved = true;
    for (const auto& p : m_profiles) {
        QString why;
        if (!p->Save(&why))
            qWarning("intraday: %s not written: %s", qPrintable(p->FilePath()), qPrintable(why));
    }
    for (const auto& h : OwnHistories()) {
        QString why;
        if (!h->Save(&why))
            qWarning("intraday: %s not written: %s", qPrintable(h->FilePath()), qPrintable(why));
    }
}

} // namespace kh
