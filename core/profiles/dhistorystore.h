#pragma once
// The intraday store: for each symbol a footprint chart shows, its tick recorder; for each
// symbol, period, price step and volume filter, a footprint history; for each symbol and step,
// a day profile. Fed with every quote and trade, the server's day profiles (84) and footprint
// bars (85) and the symbol ids of symbol records; it asks the server for them (63, 64) when an
// item is made and again after every accepted login.
//
// Everything is called on the UI thread. Items are never removed before the store goes, so
// the pointers it hands out stay valid for its life.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include <QString>

#include "core/profiles/dayprofile.h"
#include "core/profiles/dhistory.h"
#include "platform/threadsafety.h"

namespace kh {

class CSymbol;
class IFeedRequests;

// What the store needs of the program besides the requests.
class IIntradayHost {
public:
    // The live symbol of that name, made (and subscribed) when new; null when it cannot be.
    virtual CSymbol* FindOrCreateSymbol(const QString& name) = 0;
    // A ".DPD" or ".DHD" file could not be read; it has been kept beside as ".bad" and the
    // item starts empty.
    virtual void ReportDamagedIntradayFile(const QString& text) = 0;

protected:
    ~IIntradayHost() = default;
};

class CDHistoryStore {
public:
    // `dataFolder` ends with '/'.
    CDHistoryStore(const QString& dataFolder, IIntradayHost& host, IFeedRequests& requests);
    // Saves what is not saved yet.
    ~CDHistoryStore();
    CDHistoryStore(const CDHistoryStore&) = delete;
    CDHistoryStore& operator=(const CDHistoryStore&) = delete;

    // Finds or makes the footprint history (with its recorder and day profile), asking the
    // server for what is new. Null when the name cannot be a symbol's, the step is not above 0
    // or the period is negative.
    CDHistory* Open(const QString& name, int32_t period, float step, int32_t filter);

    // Message 2 (side 1 as passed; the recorder decides from the mid price) and 8.
    void OnQuote(uint32_t id, float bid, float ask, int32_t side, FILETIME time);
    void OnTrade(uint32_t id, float price, int32_t volume, int32_t side, FILETIME time);
    // Message 84 and 85, the whole payloads. False when nothing took them.
    bool OnDayProfile(const QString& name, float step, std::span<const uint8_t> payload);
    bool OnRecorderData(const QString& name, uint32_t period, float step, uint32_t filter,
                        std::span<const uint8_t> payload);
    // After an accepted login: request 63 for every profile, then 64 for every history.
    void ResendRequests();
    // From a symbol record: the id of every item of that name.
    void SetSymbolId(const QString& name, uint32_t id);
    // Writes every profile and history file (at shut-down).
    void SaveAll();

    // --- Look-ups (nothing is made) ---
    sSymbolTicks* FindRecorder(const QString& name) const;
    CDayProfile* FindDayProfile(const QString& name, float step) const;
    CDHistory* FindHistory(const QString& name, int32_t period, float step, int32_t filter) const;
    int RecorderCount() const { return int(m_recorders.size()); }
    int DayProfileCount() const { return int(m_profiles.size()); }
    int HistoryCount() const { return int(OwnHistories().size()); }

    // The files, "DayProfiles/%s_%08X.DPD" and "DHistories/%s_%d_%08X_%d.DHD" in the data
    // folder, the name in its checked form; empty when the name cannot be a file's.
    static QString DayProfilePath(const QString& dataFolder, const QString& name, float step);
    static QString DHistoryPath(const QString& dataFolder, const QString& name, int32_t period, float step,
                                int32_t filter);

private:
    sSymbolTicks* FindOrCreateRecorder(const QString& name, CSymbol* symbol);
    CDayProfile* FindOrCreateDayProfile(const QString& name, float step, CSymbol* symbol);
    void OnTick(uint32_t id, float price, int32_t volume, int32_t side, FILETIME time, bool quote);
    void Damaged(const QString& path, const QString& why);
    // The UI thread, the only one that adds histories, reads the list without the lock.
    const std::vector<std::unique_ptr<CDHistory>>& OwnHistories() const KH_NO_THREAD_SAFETY_ANALYSIS
    {
        return m_histories;
    }

    const QString m_folder;
    IIntradayHost& m_host;
    IFeedRequests& m_requests;
    // Held while Open searches the histories (a leaf).
    mutable kh::Mutex m_lock;
    std::vector<std::unique_ptr<CDHistory>> m_histories KH_GUARDED_BY(m_lock);
    std::vector<std::unique_ptr<sSymbolTicks>> m_recorders;
    std::vector<std::unique_ptr<CDayProfile>> m_profiles;
    bool m_saved = false;
};

} // namespace kh
